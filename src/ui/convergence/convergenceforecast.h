// SPDX-License-Identifier: MIT
#pragma once
// The Convergence window's look ahead: what this run will show at the next powers of ten of
// terms (the value, its error and matching decimals, bit for bit what stepping gives) and when
// each is reached at the speed it runs, where the rounding drift overtakes the series error and
// the least error the run's arithmetic reaches. The forecast is worked out on a thread of its own
// when the calculation is replaced, paused or first seen; while it runs the same forecast holds
// (the run follows it), and only the times and the points already passed are brought up to date,
// once a second. It hands its points to the chart, which draws them on from the run's samples.

#include "analysis/convergence.h"
#include "analysis/convergencereadouts.h"
#include "analysis/forecast.h"

#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QGridLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace zirvo {

class Controller;
class ConvergenceChart;
class ConvergenceForecastProbe;

// Works out forecasts, one at a time, on the thread it is moved to.
class ForecastWorker : public QObject {
    Q_OBJECT
public slots:
    // The forecast from the state; with wholeRun, the whole run's from the start beside it (the
    // same for every run from the start, worked out once).
    void work(quint64 generation, qint64 tier, double value, int pointsPerDecade, bool wholeRun);
signals:
    void done(quint64 generation, qint64 tier, zirvo::Forecast forecast, zirvo::Forecast wholeRun);
};

class ConvergenceForecast : public QWidget {
    Q_OBJECT
public:
    // Points per decade of terms handed to the chart; the rows are the decades among them.
    static constexpr int kPointsPerDecade = 10;
    // How often the times and the passed points are brought up to date while the run goes on.
    static constexpr int kUpdateInterval = 1000; // ms
    // Rows shown: the next decades; the copied text has every one up to the end.
    static constexpr int kShownRows = 5;

    // Follows that controller's calculation and draws the future on that chart.
    ConvergenceForecast(Controller &controller, ConvergenceChart *chart, QWidget *parent);
    ~ConvergenceForecast() override;

    // A row's texts: terms, value, error, decimals, and when it is reached as last said.
    QStringList rowTexts(const FuturePoint &p) const;
    // The forecast as tab-separated text, a header line first, then the notes below it.
    QString text() const;

    // "about 3 minutes", "about 2 days" for that many seconds, rounded to the nearest rough
    // time; a dash for none (paused, or the speed not known yet).
    static QString whenText(std::optional<double> seconds);
    static QString whenText(const RoughTime &time);
    // Terms about as many as that: "12 345" below a million, "1.6 × 10⁹" above (a decimal comma
    // in German).
    static QString aboutTermsText(std::int64_t terms);
    // A power of ten of terms as "10⁶", "+ 1" after it where the point lies one past.
    static QString decadeText(std::int64_t terms);

public slots:
    // Puts the forecast's text on the clipboard.
    void copy();

signals:
    // A forecast for the calculation in place was shown (tests wait for it).
    void shown();
    // Asks the worker for a forecast.
    void requested(quint64 generation, qint64 tier, double value, int pointsPerDecade, bool wholeRun);

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class ConvergenceForecastProbe;

    void createControls();
    // Asks for a forecast from the state in place; one at a time, the last asked for next.
    void request();
    void received(quint64 generation, qint64 tier, const Forecast &forecast, const Forecast &wholeRun);
    // The calculation was replaced: what was worked out for the old one is dropped.
    void replaced();
    void runningChanged();
    void tick();
    // Shows the forecast against the state in place and the speed.
    void showForecast();
    // Says anew when each row is reached, from the run's speed over its last stretch (none while
    // it is stopped or not known yet).
    void updateReach(std::int64_t tier, std::optional<double> rate);
    void setRows(int count);
    void place(QLabel *&label, const QString &text, const std::function<void(QLabel *)> &add);

    QPointer<Controller> m_controller;
    QPointer<ConvergenceChart> m_chart;
    QThread m_thread;
    ForecastWorker *m_worker = nullptr;
    quint64 m_generation = 0; // bumped when the calculation is replaced
    bool m_working = false;
    bool m_again = false; // asked for again while one was being worked out
    bool m_running = false;
    std::optional<Forecast> m_forecast;
    std::optional<Forecast> m_wholeRun; // from the start, once a run from the start asked for it
    std::vector<FuturePoint> m_rows;
    std::size_t m_handedOn = ~std::size_t(0); // the points the chart was last given, counted from the end
    QTimer m_ticker;
    std::map<qint64, SteadyRoughTime> m_steady; // of each point ahead, by its tier
    std::map<qint64, RoughTime> m_reach;        // as said now: none while paused or not yet known

    struct Row {
        QLabel *cells[5]; // terms, value, error, decimals, when
    };
    QGridLayout *m_grid = nullptr;
    std::vector<Row> m_rowLabels;
    QWidget *m_notesBox = nullptr;
    QVBoxLayout *m_notes = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_overtakes = nullptr;
    QLabel *m_best = nullptr;
    QToolButton *m_copyButton = nullptr;
    QAction *m_copy = nullptr;
};

} // namespace zirvo
