#pragma once
// The Convergence window: how fast the main window's calculation closes in on pi, as a log-log
// chart of its error against the terms summed and a few readouts beside it. It follows the
// state about 60 times a second while it is shown and the calculation runs, and otherwise only
// when the main window's display is brought up to date, so it costs the calculation nothing but
// a short read of the state.

#include "core/convergence.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QChart;
class QChartView;
class QLineSeries;
class QLogValueAxis;

namespace zirvo {

class Window1;

class ConvergenceWindow : public QWidget {
    Q_OBJECT
public:
    // A window following that main window's calculation. Showing it is the caller's step; it
    // deletes itself when closed, and closes when the main window does.
    explicit ConvergenceWindow(Window1 *main);

    static constexpr int kMaxPoints = 2000;
    static constexpr QSize kPreferredChart{560, 420};
    static constexpr QSize kSmallestChart{320, 240};
    static constexpr QSize kSmallestReadouts{150, 80};
    static constexpr int kSpokenInterval = 1000; // ms between announcements of the readouts

    // Where a window of the preferred size goes beside the main window's frame `main` on the
    // screen's free area, as a content rectangle: on the first side (right, left, below, above)
    // with room for it whole; else made smaller on the side where it keeps the most, down to
    // `smallest`; else over the main window as little as the screen allows. `frame` is the
    // window manager's frame around the content.
    static QRect placement(const QRect &main, const QRect &screen, const QMargins &frame, QSize preferred,
                           QSize smallest);

    const ThinnedSeries &series() const { return m_series; }
    // Points the chart draws for the error line (-1 in a build without charts); the chart catches
    // up with the series when the event loop next turns.
    int chartPointCount() const;
    const QTimer &sampler() const { return m_sampler; }
    Window1 *mainWindow() const { return m_main; }

public slots:
    // Takes one sample of the state and shows it.
    void refresh();
    // The calculation was replaced (Start Over, a load): the chart starts over from it.
    void reset();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void CreateControls();
    void placeBesideMainWindow();
    void placeWithFrame(const QMargins &frame);
    void updateSampling();
    void followDisplay();
    void redrawChart();

    QPointer<Window1> m_main;
    QSize m_preferred;
    // Until the window manager has framed it, its place was worked out with the main window's
    // frame; a resizable window's frame is often larger (a resize grip), so it is placed again
    // once its own is known.
    std::optional<QMargins> m_guessedFrame;
    QElapsedTimer m_placedAt;
    QTimer m_sampler;
    QElapsedTimer m_clock;
    QElapsedTimer m_spoken; // since the readouts' spoken names were last brought up to date
    ThinnedSeries m_series{kMaxPoints};
    StepRate m_rate;
    bool m_running = false;

    QLabel *m_terms = nullptr;
    QLabel *m_value = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_decimals = nullptr;
    QLabel *m_rateLabel = nullptr;
    QLabel *m_corrected = nullptr;
    QLabel *m_correctedDecimals = nullptr;

    QChartView *m_view = nullptr;
    QChart *m_chart = nullptr;
    QLineSeries *m_errorLine = nullptr;
    QLineSeries *m_reference = nullptr;
    QLogValueAxis *m_x = nullptr;
    QLogValueAxis *m_y = nullptr;
    std::uint64_t m_drawnRevision = ~std::uint64_t(0);
    bool m_redrawPending = false;
};

} // namespace zirvo
