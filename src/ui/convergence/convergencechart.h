// SPDX-License-Identifier: MIT
#pragma once
// The Convergence window's chart: a run's samples on log-log axes against the terms summed, as
// the error of the approximation, the series' own error, the rounding drift of the double sum
// and 1/terms for reference, in the window's colours, and what the run will reach later dotted
// on. It draws whatever samples its source gives, at most ten times a second and never more
// points than its plot has pixels across: a fastest run must not pay for being watched.

#include "analysis/convergence.h"
#include "analysis/forecast.h"
#include "analysis/logaxis.h"

#include <QChartView>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>
#include <functional>

class QCategoryAxis;
class QChart;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QIODevice;
class QLegendMarker;
class QLineSeries;

namespace zirvo {

class ConvergenceChartProbe;

class ConvergenceChart : public QChartView {
    Q_OBJECT
public:
    // The samples to draw; none when there are none to be had any longer.
    using Source = std::function<const RunSamples *()>;

    static constexpr QSize kSmallest{320, 240};
    // The least time between two drawings while samples keep coming, unless told a longer one.
    static constexpr int kRedrawInterval = 100;

    ConvergenceChart(Source source, QWidget *parent);

    // Its smallest size: at least kSmallest, and as wide as the legend whole in the language
    // the program speaks.
    QSize smallestSize() const { return m_smallest; }

    // Draws the samples when the event loop next turns, or once the redraw interval has passed
    // since the last drawing, unless they are drawn as they are. Hidden, it draws nothing: it
    // draws what there is when it is shown.
    void scheduleRedraw();
    // The least time between two drawings.
    int redrawInterval() const { return m_redrawInterval; }
    // Draws less often than every kRedrawInterval (never more often): as often as what is read
    // beside it changes.
    void setRedrawInterval(int ms);
    // Draws them now, unless they are drawn as they are.
    void redraw();

    // What the run will reach later, drawn on from its last sample (the error and the drift
    // lines, dotted); an empty list draws none. The points are in growing order of terms.
    void setFuture(std::vector<FuturePoint> future);

    // Points drawn for the future of the error and of the drift lines.
    int futurePointCount() const;
    // Columns of pixels across the plot: no line has more points than these.
    int plotColumns() const;
    // The most labels the y axis gets at the plot's height.
    int mostYLabels() const;
    // What the note says while there is nothing to draw, in place of how to start a run: why the
    // state in place has nothing to draw. Empty: how to start one.
    void setEmptyNote(const QString &why);
    // What pointing at that place in the widget shows: the terms there and each line's value;
    // empty away from the plot or where there are no samples.
    QString hoverText(QPointF at) const;
    // What the legend entry of that line says when pointed at: what it is and how it is worked out.
    QString lineToolTip(const QLineSeries *line) const;
    // The run's lines in the order of their legend entries, then the two future lines.
    QList<QLineSeries *> lines() const;

    // The chart as a picture that stands alone: that title over it, wrapped to its width, the
    // chart at twice its size on screen and its legend whole under it.
    QImage image(const QString &title) const;
    // The same as SVG at its size on screen, each text whole. False when it could not be drawn.
    bool writeSvg(QIODevice *device, const QString &title) const;

protected:
    void showEvent(QShowEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class ConvergenceChartProbe;

    void createLines();
    void createAxes();
    void createNote();
    void placeNote();
    void plotAreaChanged();
    void settle();
    // Exact: the lines to their last samples, even where the picture would be the same.
    void draw(const RunSamples &run, bool exact = true);
    void showLineToolTip(bool hovering);
    // The help tag for that place in the viewport, shown at that place on the screen until the
    // pointer moves or leaves; hidden where there is nothing to read.
    void showTip(QPointF at, QPoint global);
    void hideTip();
    // The values under a pointer at rest, as the lines are drawn now.
    void followTip();
    // What the lines as drawn need said: the dotted future's legend entry while there is a future,
    // the note while the series error runs inside the error line. Per is pixels a unit up.
    void nameLines(double perY);

    // The terms, and each line's value at that sample, for pointing at.
    struct Drawn {
        double terms;
        double error;
        double seriesError;
        std::optional<double> drift;
        bool future;
    };

    Source m_source;
    QSize m_smallest = kSmallest;
    QChart *m_chart = nullptr;
    QLineSeries *m_errorLine = nullptr;
    QLineSeries *m_seriesErrorLine = nullptr;
    QLineSeries *m_driftLine = nullptr;
    QLineSeries *m_reference = nullptr;
    QLineSeries *m_futureError = nullptr;
    QLineSeries *m_futureDrift = nullptr;
    // No points of its own: the legend's entry for both dotted lines.
    QLineSeries *m_laterKey = nullptr;
    QGraphicsSimpleTextItem *m_note = nullptr;
    QGraphicsRectItem *m_noteBackground = nullptr; // under the note: the reference line runs behind it
    QString m_about;     // what the chart draws, its accessible description with the note while one shows
    QString m_emptyNote; // why there is nothing to draw; empty: how to start a run
    QGraphicsSimpleTextItem *m_linesNote = nullptr;
    bool m_seriesInside = false; // the series error line runs inside the error line
    QCategoryAxis *m_x = nullptr;
    QCategoryAxis *m_y = nullptr;
    LogAxis m_xAxis;
    LogAxis m_yAxis;
    bool m_axesSet = false;
    std::vector<FuturePoint> m_future;
    std::uint64_t m_drawnRevision = ~std::uint64_t(0);
    QTimer m_redrawTimer;
    QTimer m_settleTimer;
    QElapsedTimer m_lastDrawn;
    int m_drawnColumns = 0;
    int m_drawnYLabels = 0;
    bool m_noRun = false;
    // Each sample as drawn, in growing order of terms, and the future points after them.
    std::vector<Drawn> m_drawn;
    std::size_t m_futureFrom = 0;
    // The line whose legend entry the pointer is on, if any.
    const QLineSeries *m_hoveredLine = nullptr;
    // The help tag shown, and where: empty when none of the chart's is.
    QString m_tipText;
    QPointF m_tipAt;
    QPoint m_tipGlobal;
    bool m_inexact = false; // the lines drawn are a pixel's width from their last samples at most
    int m_drawCount = 0;
    int m_redrawInterval = kRedrawInterval;
};

} // namespace zirvo
