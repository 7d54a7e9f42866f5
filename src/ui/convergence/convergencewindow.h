// SPDX-License-Identifier: MIT
#pragma once
// The Convergence window: how fast a calculation closes in on pi and where its error comes from,
// as a log-log chart of the whole run against the terms summed (ConvergenceChart) and readouts
// beside it (convergenceReadouts). The chart draws the controller's samples of the run, taken
// whether or not the window is open; the readouts follow the state ten times a second while
// the window is shown and the calculation runs, and otherwise when the display is brought up to
// date. The run can be exported as CSV, PNG or SVG.

#include "analysis/convergence.h"
#include "format/background.h"
#include "ui/convergence/convergencechart.h"
#include "ui/placement.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

class QAction;
class QBoxLayout;
class QScrollArea;
class QLabel;
class QPushButton;
class QToolButton;

namespace zirvo {

class Controller;
class ConvergenceWindowProbe;
class Dialogs;

class ConvergenceWindow : public QWidget {
    Q_OBJECT
public:
    // A window following that controller's calculation, asking for files and telling of
    // failures with those dialogs. Showing and placing it are the caller's steps; it deletes
    // itself when closed.
    ConvergenceWindow(Controller &controller, Dialogs &dialogs);

    static constexpr QSize kPreferredChart{560, 420};
    // The readouts scroll under the chart only on a screen with no room for both whole.
    static constexpr int kSmallestReadoutsHeight = 60;
    static constexpr int kSpokenInterval = 1000; // ms between announcements of the readouts
    // ms between two looks at a running calculation, paced and in fastest mode
    static constexpr int kRefreshInterval = 100;
    static constexpr int kFastestRefreshInterval = 250;

    // Puts it beside that window on its screen, before it is shown; once the window manager has
    // framed it, it is placed again with its own frame.
    void placeBeside(QWidget *main);

    // Its smallest and preferred content, and the height it wants when narrower than that (the
    // readouts then go under the chart), for placing it.
    WindowSizes sizes() const;
    // Its smallest: the readouts under the chart, scrolled (sideways too where it is narrower
    // than they are).
    QSize minimumSizeHint() const override;

    // The run's samples the chart draws: the controller's.
    const std::vector<RunSample> &samples() const;
    // Asks for a file and writes the run there, as CSV, PNG or SVG after the name's extension.
    // False when nothing was written (cancelled or failed); true when it was, or is on its way to
    // the disk (a failure then is told when it comes).
    bool exportRun();
    // What an exported picture says of the run over the chart: its terms, value, error, the date.
    QString exportTitle() const;
    // Whether there is a run to export: more than the first term of a fresh start.
    bool hasRun() const;
    // What a readout or an export's title shows where a loaded file makes the value meaningless.
    static QString notAvailable();
    // Why a state of that tier and value has no figures, in a sentence that says what was loaded:
    // the chart's note and the refused export say it. Empty for a state that has its figures.
    static QString noFiguresText(qint64 tier, double value);
    // The widest a tooltip of this window is shown, in pixels: fifty characters of the tooltips'
    // font, a line that reads at a glance.
    static int toolTipWidth();
    // A tooltip's text as this window shows it: its lines wrapped at spaces to at most width
    // pixels of that font. Plain text still: one that Qt would take for markup is escaped.
    static QString wrappedToolTip(const QString &text, const QFont &font, int width);

public slots:
    // Takes one sample of the state and shows it.
    void refresh();
    // Opens the explanation of this window, or brings it up (F1).
    void showHelp();
    // Closes the explanation where it is open, else opens it (the "?" button and key).
    void toggleHelp();

protected:
    bool event(QEvent *event) override;
    // Shows the tooltips of this window's widgets wrapped.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class ConvergenceWindowProbe;

    void CreateControls();
    void createReadouts(QWidget *panel);
    // Lays the chart and the readouts out for a window of that content size.
    void arrange(QSize size);
    int besideWidth() const;
    int stackedHeight(int width) const;
    // The greatest height up to most at which the readouts, laid out that wide, end between two
    // lines rather than across one.
    int wholeLinesHeight(int panelWidth, int most) const;
    // The scroll area's height up to most for a viewport that wide: whole lines above the
    // sideways scroll bar where the readouts are wider than it.
    int scrolledHeight(int viewportWidth, int most) const;
    // Scrolled to there, the readouts go on to the end of a line their lower edge would cut,
    // or back to its start when scrolled up.
    void keepLinesWhole(int value);
    void updateSampling();
    void followDisplay();
    // New samples: drawn at the chart's own pace, unless the sampler is about to draw them.
    void samplesCame();
    // Writes the export, telling the user when it fails, now or when the write comes back.
    Result writeExport(const QString &path);

    QPointer<Controller> m_controller;
    Dialogs &m_dialogs;
    QPointer<QWidget> m_beside; // the window it was placed beside
    // Until the window manager has framed it, its place was worked out with the main window's
    // frame; a resizable window's frame is often larger (a resize grip), so it is placed again
    // once its own is known.
    std::optional<QMargins> m_guessedFrame;
    QElapsedTimer m_placedAt;
    QTimer m_sampler;
    QElapsedTimer m_spoken; // since the readouts' spoken names were last brought up to date
    bool m_running = false;

    QLabel *m_terms = nullptr;
    QLabel *m_value = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_decimals = nullptr;
    QLabel *m_rateLabel = nullptr;
    QLabel *m_corrected = nullptr;
    QLabel *m_correctedDecimals = nullptr;
    QLabel *m_exactSum = nullptr;
    QLabel *m_seriesError = nullptr;
    QLabel *m_drift = nullptr;
    QLabel *m_exactCorrected = nullptr;
    QLabel *m_exactCorrectedDecimals = nullptr;
    QString m_driftAbout; // the drift's tooltip, but for a loaded value
    std::vector<QLabel *> m_readouts;
    QPushButton *m_exportButton = nullptr;
    QWidget *m_panel = nullptr;
    QScrollArea *m_side = nullptr;
    int m_scrolledTo = 0; // where the readouts were last scrolled to
    QBoxLayout *m_row = nullptr;
    QAction *m_export = nullptr;
    QAction *m_helpAction = nullptr;
    QToolButton *m_helpButton = nullptr;
    QPointer<QWidget> m_help;
    ConvergenceChart *m_chart = nullptr;
};

} // namespace zirvo
