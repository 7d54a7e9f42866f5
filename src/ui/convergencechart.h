#pragma once
// The Convergence window's chart: a run's samples on log-log axes against the terms summed, as
// the error of the approximation, the series' own error, the rounding drift of the double sum
// and 1/terms for reference, in the window's colours. It draws whatever samples its source
// gives, once for all the samples that came before the event loop turns.

#include "core/convergence.h"
#include "core/forecast.h"
#include "core/logaxis.h"

#include <QChartView>

#include <cstdint>
#include <functional>

class QCategoryAxis;
class QChart;
class QIODevice;
class QLineSeries;

namespace zirvo {

class ConvergenceChart : public QChartView {
    Q_OBJECT
public:
    // The samples to draw; none when there are none to be had any longer.
    using Source = std::function<const RunSamples *()>;

    static constexpr QSize kSmallest{320, 240};

    ConvergenceChart(Source source, QWidget *parent);

    // Its smallest size: at least kSmallest, and as wide as the legend whole in the language
    // the program speaks.
    QSize smallestSize() const { return m_smallest; }

    // Draws the samples when the event loop next turns, unless they are drawn as they are.
    void scheduleRedraw();
    // Draws them now, unless they are drawn as they are.
    void redraw();

    // What the run will reach later, drawn on from its last sample (the error and the drift
    // lines, dotted); an empty list draws none. The points are in growing order of terms.
    void setFuture(std::vector<FuturePoint> future);
    const std::vector<FuturePoint> &future() const { return m_future; }

    // Points drawn for the error line.
    int pointCount() const;
    // The axes as last drawn, in the data's own numbers (the chart plots their log10).
    const LogAxis &xAxis() const { return m_xAxis; }
    const LogAxis &yAxis() const { return m_yAxis; }
    // The labels it shows along an axis, in order.
    QStringList axisLabels(Qt::Orientation orientation) const;

    // The chart as a picture that stands alone: that title over it, wrapped to its width, the
    // chart at twice its size on screen and its legend whole under it.
    QImage image(const QString &title) const;
    // The same as SVG at its size on screen, each text whole. False when it could not be drawn.
    bool writeSvg(QIODevice *device, const QString &title) const;

private:
    void createLines();
    void createAxes();
    void draw(const RunSamples &run);

    Source m_source;
    QSize m_smallest = kSmallest;
    QChart *m_chart = nullptr;
    QLineSeries *m_errorLine = nullptr;
    QLineSeries *m_seriesErrorLine = nullptr;
    QLineSeries *m_driftLine = nullptr;
    QLineSeries *m_reference = nullptr;
    QCategoryAxis *m_x = nullptr;
    QCategoryAxis *m_y = nullptr;
    LogAxis m_xAxis;
    LogAxis m_yAxis;
    bool m_axesSet = false;
    std::vector<FuturePoint> m_future;
    std::uint64_t m_drawnRevision = ~std::uint64_t(0);
    bool m_redrawPending = false;
};

} // namespace zirvo
