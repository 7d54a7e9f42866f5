#include "ui/convergencewindow.h"

#include "control/controller.h"
#include "core/convergencecsv.h"
#include "core/convergencereadouts.h"
#include "core/numtext.h"
#include "files/dialogs.h"
#include "files/openfailures.h"
#include "format/durablefile.h"
#include "ui/convergenceforecast.h"
#include "ui/convergencehelp.h"
#include "ui/icon.h"

#include <QAction>
#include <QBuffer>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace zirvo {

namespace {

QString decimalsText(int n)
{
    return QString::number(n);
}

// What a loaded file makes meaningless.
QString notAvailable()
{
    return ConvergenceWindow::tr("n/a");
}

template <typename T, typename F> QString orNotAvailable(const std::optional<T> &v, F format)
{
    return v ? format(*v) : notAvailable();
}

QString exactText(const std::optional<std::string> &text)
{
    return text ? QString::fromStdString(*text) : notAvailable();
}

// Stopped, the rate is the one the last run had.
QString lastRunRateText(qint64 perSecond)
{
    return ConvergenceWindow::tr("%1 (last run)").arg(groupedText(perSecond));
}

// Signed, and said which way: the chart draws only its size.
QString driftText(double drift)
{
    if (drift == 0)
        return QStringLiteral("0");
    return (drift > 0 ? ConvergenceWindow::tr("%1 (above S\u2099)") : ConvergenceWindow::tr("%1 (below S\u2099)"))
        .arg(scientificText(drift, 2));
}

// F1 is the program's Help everywhere else; in this window it explains this window.
bool isHelpKey(const QKeyEvent *key)
{
    return key->key() == Qt::Key_F1 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

QLabel *readout(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

ConvergenceWindow::ConvergenceWindow(Controller &controller, Dialogs &dialogs)
    : m_controller(&controller), m_dialogs(dialogs)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ConvergenceWindow"));
    setWindowTitle(tr("Convergence"));
    setWindowIcon(programIcon());
    CreateControls();

    m_export = new QAction(tr("Export\u2026"), this);
    m_export->setObjectName(QStringLiteral("ConvergenceExport"));
    m_export->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_export->setShortcutContext(Qt::WindowShortcut);
    connect(m_export, &QAction::triggered, this, &ConvergenceWindow::exportRun);
    addAction(m_export);
    connect(m_exportButton, &QPushButton::clicked, this, &ConvergenceWindow::exportRun);

    m_helpAction = new QAction(tr("What This Window Shows"), this);
    m_helpAction->setObjectName(QStringLiteral("ConvergenceHelpAction"));
    // Shown as its key; the key itself comes by keyPressEvent, ahead of the program's Help.
    m_helpAction->setShortcut(QKeySequence(Qt::Key_F1));
    m_helpAction->setShortcutContext(Qt::WidgetShortcut);
    connect(m_helpAction, &QAction::triggered, this, &ConvergenceWindow::showHelp);
    addAction(m_helpAction);
    connect(m_helpButton, &QToolButton::clicked, this, &ConvergenceWindow::showHelp);

    m_sampler.setObjectName(QStringLiteral("ConvergenceTimer"));
    // Ten times a second: as often as the chart draws, and as often as a changing figure can be read.
    m_sampler.setInterval(100);
    connect(&m_sampler, &QTimer::timeout, this, &ConvergenceWindow::refresh);
    connect(&controller, &Controller::calculationReset, this, &ConvergenceWindow::reset);
    // The run command is still in its handler: look at the state once it is done.
    connect(&controller, &Controller::runningChanged, this, &ConvergenceWindow::updateSampling, Qt::QueuedConnection);
    connect(&controller, &Controller::displayDue, this, &ConvergenceWindow::followDisplay);
    // The run's samples come whether or not this window is open; it draws them as they come.
    connect(&controller, &Controller::samplesChanged, m_chart, &ConvergenceChart::scheduleRedraw);
}

void ConvergenceWindow::CreateControls()
{
    auto *panel = new QWidget(this);
    createReadouts(panel);
    m_panel = panel;

    // On a screen too small for the window whole the readouts scroll, up and down only: the chart
    // keeps its room and no value is cut.
    m_side = new QScrollArea(this);
    m_side->setObjectName(QStringLiteral("Readouts"));
    m_side->setFrameShape(QFrame::NoFrame);
    m_side->setWidgetResizable(true);
    m_side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_side->setWidget(panel);
    m_side->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    panel->setAutoFillBackground(false);
    m_side->viewport()->setAutoFillBackground(false);

    m_row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    const QPointer<Controller> controller = m_controller;
    m_chart = new ConvergenceChart(
        [controller]() -> const RunSamples * { return controller ? &controller->samples() : nullptr; }, this);
    m_row->addWidget(m_chart, 1);
    m_row->addWidget(m_side);
    // What the run will show later, under the readouts, drawn on in the chart.
    if (auto *form = qobject_cast<QFormLayout *>(panel->layout()))
        form->addRow(new ConvergenceForecast(*m_controller, m_chart, panel));
    // Its layout changes with its width; the smallest window is the one with the readouts under
    // the chart.
    setMinimumSize(sizes().minimum);
    arrange(sizes().preferred);
}

void ConvergenceWindow::createReadouts(QWidget *panel)
{
    auto *form = new QFormLayout(panel);
    form->setLabelAlignment(Qt::AlignRight);
    // Each readout's name and what it is, for a student who meets it here first. Those that an
    // export's CSV file holds say under which column.
    struct Readout {
        QLabel *&label;
        const char *objectName;
        QString name;
        QString about;
    };
    const QString column = tr("In an exported CSV file: the column \u201c%1\u201d.");
    const Readout readouts[] = {
        {m_terms, "TermsSummed", tr("Terms summed (n):"),
         tr("n, how many terms of 4(1 \u2212 1/3 + 1/5 \u2212 1/7 + \u2026) the calculation has added. The "
            "main window shows the same number beside \u201c"
            "Calculation #\u201d.") +
             u' ' + column.arg(QStringLiteral("terms"))},
        {m_value, "Approximation", tr("Approximation:"),
         tr("The value the calculation has reached, summed term by term in the computer's double "
            "arithmetic, as the main window shows it.") +
             u' ' + column.arg(QStringLiteral("value"))},
        {m_error, "Error", tr("Approximation's error:"),
         tr("How far the approximation is from \u03c0: |approximation \u2212 \u03c0|.")},
        {m_decimals, "MatchingDecimals", tr("Matching decimals:"),
         tr("How many digits of the approximation after the point agree with \u03c0's.")},
        {m_rateLabel, "StepsPerSecond", tr("Steps per second:"),
         tr("How many steps of two terms each the calculation makes in a second, over the last "
            "second. Paused, the rate its last run had; a dash where this window saw no run.")},
        {m_corrected, "CorrectedEstimate", tr("Corrected approximation:"),
         tr("The approximation plus the first four terms of the Euler\u2013"
            "Boole expansion of what the series still lacks after n terms: an estimate of \u03c0 "
            "much closer than the approximation itself.")},
        {m_correctedDecimals, "CorrectedDecimals", tr("Corrected matching decimals:"),
         tr("How many digits of the corrected approximation after the point agree with \u03c0's.")},
        {m_exactSum, "ExactPartialSum", tr("Exact partial sum S\u2099:"),
         tr("S\u2099, the exact sum of the first n terms, worked out without rounding, to 30 "
            "digits.") +
             u' ' + column.arg(QStringLiteral("exact_partial_sum"))},
        {m_seriesError, "SeriesError", tr("Series error:"),
         tr("How far S\u2099 is from \u03c0: |S\u2099 \u2212 \u03c0|, the error of the series itself after "
            "n terms, with no rounding in it.") +
             u' ' + column.arg(QStringLiteral("series_error"))},
        {m_drift, "RoundingDrift", tr("Rounding drift:"),
         tr("The approximation minus S\u2099: what the double arithmetic added by rounding at every "
            "step. Its sign says whether the approximation lies above or below S\u2099; the chart "
            "draws its size.") +
             u' ' + column.arg(QStringLiteral("rounding_drift"))},
        {m_exactCorrected, "ExactCorrectedEstimate", tr("Corrected estimate of S\u2099:"),
         tr("S\u2099 with the same Euler\u2013"
            "Boole correction, worked out without rounding: what the correction gives with no "
            "drift in it.") +
             u' ' + column.arg(QStringLiteral("corrected_estimate"))},
        {m_exactCorrectedDecimals, "ExactCorrectedDecimals", tr("Corrected S\u2099 matching decimals:"),
         tr("How many digits of the corrected estimate of S\u2099 after the point agree with \u03c0's.")},
    };
    for (const Readout &r : readouts) {
        r.label = readout(panel, r.objectName);
        if (r.label == m_drift)
            m_driftAbout = r.about;
        r.label->setToolTip(r.about);
        r.label->setAccessibleDescription(r.name + u' ' + r.about);
        auto *name = new QLabel(r.name, panel);
        name->setObjectName(QLatin1String(r.objectName) + QStringLiteral("Name"));
        name->setBuddy(r.label);
        name->setToolTip(r.about);
        name->setAccessibleDescription(r.about);
        form->addRow(name, r.label);
        m_readouts.push_back(r.label);
    }
    // The 30-digit sums a little smaller, so that the readouts stay narrow.
    for (QLabel *l : {m_exactSum, m_exactCorrected}) {
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        l->setFont(f);
    }
    // Room for the longest text each can show, so that none is cut and the chart does not shift
    // as the numbers grow.
    const qint64 most = std::numeric_limits<qint64>::max();
    const QStringList longest = {
        groupedText(most),
        shortestText(-std::numeric_limits<double>::max()),
        shortestText(-std::numeric_limits<double>::denorm_min()),
        shortestText(-std::numeric_limits<double>::min()),
        scientificText(std::numeric_limits<double>::max(), 2),
        lastRunRateText(std::int64_t(1) << 40),
        driftText(-std::numeric_limits<double>::max()),
        notAvailable(),
    };
    for (QLabel *l : m_readouts) {
        const QFontMetrics fm(l->font());
        int width = 0;
        for (const QString &t : longest)
            width = std::max(width, fm.horizontalAdvance(t));
        if (l == m_exactSum || l == m_exactCorrected)
            width = std::max(width, fm.horizontalAdvance(QStringLiteral("3.14159265358979323846264338328")));
        l->setMinimumWidth(width);
    }
    auto *note = new QLabel(tr("The corrected values add the first four terms of the\n"
                               // Two literals: lupdate would read \u2013B as one escape.
                               "Euler\u2013"
                               "Boole expansion of what the series still lacks."),
                            panel);
    note->setObjectName(QStringLiteral("CorrectionNote"));
    note->setTextFormat(Qt::PlainText);
    QFont small = note->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    note->setFont(small);
    form->addRow(note);
    m_exportButton = new QPushButton(tr("Export\u2026"), panel);
    m_exportButton->setObjectName(QStringLiteral("ExportButton"));
    m_exportButton->setToolTip(tr("Writes the run to a file: CSV, PNG or SVG (Ctrl+E)."));
    m_helpButton = new QToolButton(panel);
    m_helpButton->setObjectName(QStringLiteral("HelpButton"));
    m_helpButton->setText(QStringLiteral("?"));
    m_helpButton->setAccessibleName(tr("What this window shows"));
    m_helpButton->setToolTip(tr("What this window shows, line by line (F1)"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_exportButton, 1);
    buttons->addWidget(m_helpButton);
    form->addRow(buttons);

    // Narrow, a label goes over its value rather than cut it.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setVerticalSpacing(3);
}

int ConvergenceWindow::besideWidth() const
{
    const QMargins m = m_row->contentsMargins();
    return m.left() + m_chart->smallestSize().width() + m_row->spacing() + m_panel->sizeHint().width() + m.right();
}

int ConvergenceWindow::stackedHeight(int width) const
{
    const QMargins m = m_row->contentsMargins();
    const int inner = width - m.left() - m.right();
    const int panel = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(inner) : m_panel->sizeHint().height();
    return m.top() + kPreferredChart.height() + m_row->spacing() + panel + m.bottom();
}

WindowSizes ConvergenceWindow::sizes() const
{
    const QMargins m = m_row->contentsMargins();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_side);
    WindowSizes s;
    // Under the chart, as narrow as the readouts go with a scroll bar beside them.
    s.minimum =
        QSize(m.left() + std::max(m_chart->smallestSize().width(), m_panel->minimumSizeHint().width() + scrollBar) +
                  m.right(),
              m.top() + m_chart->smallestSize().height() + m_row->spacing() + kSmallestReadoutsHeight + m.bottom());
    // Beside the chart, the chart at its preferred size.
    const QSize panel = m_panel->sizeHint();
    s.preferred = QSize(m.left() + kPreferredChart.width() + m_row->spacing() + panel.width() + m.right(),
                        m.top() + std::max(kPreferredChart.height(), panel.height()) + m.bottom());
    const int beside = besideWidth();
    const int preferredHeight = s.preferred.height();
    s.heightForWidth = [this, beside, preferredHeight](int width) {
        return width >= beside ? preferredHeight : stackedHeight(width);
    };
    return s;
}

QSize ConvergenceWindow::minimumSizeHint() const
{
    return sizes().minimum;
}

bool ConvergenceWindow::readoutsBeside() const
{
    return m_row->direction() == QBoxLayout::LeftToRight;
}

void ConvergenceWindow::keyPressEvent(QKeyEvent *event)
{
    if (isHelpKey(event)) {
        m_helpAction->trigger();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ConvergenceWindow::resizeEvent(QResizeEvent *event)
{
    arrange(event->size());
    QWidget::resizeEvent(event);
}

void ConvergenceWindow::arrange(QSize size)
{
    const QMargins m = m_row->contentsMargins();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_side);
    const int innerHeight = size.height() - m.top() - m.bottom();
    const QSize panel = m_panel->sizeHint();
    if (size.width() >= besideWidth()) {
        m_row->setDirection(QBoxLayout::LeftToRight);
        // Its whole width, and a scroll bar's more where it has to scroll.
        const int width = panel.width() + (panel.height() > innerHeight ? scrollBar : 0);
        m_side->setMinimumHeight(0);
        m_side->setMaximumHeight(QWIDGETSIZE_MAX);
        m_side->setFixedWidth(
            std::min(width, size.width() - m.left() - m.right() - m_chart->smallestSize().width() - m_row->spacing()));
    } else {
        m_row->setDirection(QBoxLayout::TopToBottom);
        const int width = size.width() - m.left() - m.right();
        m_side->setMinimumWidth(0);
        m_side->setMaximumWidth(QWIDGETSIZE_MAX);
        // As high as the readouts at that width, as far as the chart's smallest leaves room.
        const int wanted = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(width) : panel.height();
        const int room = innerHeight - m_chart->smallestSize().height() - m_row->spacing();
        m_side->setFixedHeight(wanted <= room ? wanted : std::max(room, kSmallestReadoutsHeight));
    }
}

void ConvergenceWindow::placeBeside(QWidget *main)
{
    m_beside = main;
    m_guessedFrame = placeNewWindowBeside(this, main, sizes());
    m_placedAt.start();
}

bool ConvergenceWindow::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && isHelpKey(static_cast<QKeyEvent *>(event))) {
        event->accept(); // the key comes to keyPressEvent instead of to the application's shortcut
        return true;
    }
    // Anything else may end with this window deleted (DeferredDelete): nothing of it is touched.
    if (event->type() != QEvent::Move && event->type() != QEvent::Resize)
        return QWidget::event(event);
    const bool handled = QWidget::event(event);
    if (m_guessedFrame && isVisible()) {
        const QMargins frame = frameMargins(this);
        // Only while the window manager is still framing it: later moves are the person's.
        if (m_placedAt.hasExpired(2000)) {
            m_guessedFrame.reset();
        } else if (frame != *m_guessedFrame && !frame.isNull()) {
            m_guessedFrame.reset();
            if (m_beside)
                placeWindowBeside(this, m_beside, frame, sizes());
        }
    }
    return handled;
}

const std::vector<RunSample> &ConvergenceWindow::samples() const
{
    static const std::vector<RunSample> none;
    return m_controller ? m_controller->samples().samples() : none;
}

void ConvergenceWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_rate.clear(); // what ran while it was hidden was not watched
    refresh();
    updateSampling();
}

void ConvergenceWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateSampling();
}

void ConvergenceWindow::updateSampling()
{
    const bool running = m_controller && m_controller->isRunning();
    if (running != m_running) {
        // Paused, it shows the rate the run had until then.
        if (m_running)
            m_lastRate = m_rate.perSecond();
        m_running = running;
        m_rate.clear();
        m_clock.start();
        refresh(); // the state as the run command left it: the frozen end, or the start
    }
    const bool sample = running && isVisible();
    if (sample && !m_sampler.isActive())
        m_sampler.start();
    else if (!sample && m_sampler.isActive())
        m_sampler.stop();
}

void ConvergenceWindow::followDisplay()
{
    // While it runs the sampler follows the state; stopped, the state changes only by a command,
    // and this window shows what the main window shows.
    if (!m_running && isVisible())
        refresh();
}

void ConvergenceWindow::reset()
{
    m_rate.clear();
    m_lastRate.reset(); // the run it was of is gone
    m_clock.start();
    refresh();
}

void ConvergenceWindow::refresh()
{
    if (!m_controller)
        return;
    Controller &controller = *m_controller;
    // Stopped, the state changes only by a command: the run's samples take in what it left.
    // While it runs the controller samples at its own pace.
    if (!m_running)
        controller.sample();
    // A read: the thread's batch stays valid.
    const Controller::Snapshot state = controller.snapshot();
    ReadoutInput input;
    input.tier = state.tier;
    input.value = state.pi.value;
    input.fromStart = controller.fromStart();
    input.running = m_running;
    if (m_running) {
        if (!m_clock.isValid())
            m_clock.start();
        m_rate.add(m_clock.nsecsElapsed() / 1e9, state.tier);
        input.rate = m_rate.perSecond();
    } else {
        input.rate = m_lastRate;
    }
    const ConvergenceReadouts r = convergenceReadouts(input);

    m_terms->setText(orNotAvailable(r.terms, groupedText));
    m_value->setText(shortestText(r.value));
    m_error->setText(orNotAvailable(r.error, [](double e) { return scientificText(e, 2); }));
    m_decimals->setText(orNotAvailable(r.decimals, decimalsText));
    if (!r.stepsPerSecond)
        m_rateLabel->setText(QStringLiteral("\u2013"));
    else
        m_rateLabel->setText(r.rateOfLastRun ? lastRunRateText(*r.stepsPerSecond) : groupedText(*r.stepsPerSecond));
    m_corrected->setText(orNotAvailable(r.corrected, shortestText));
    m_correctedDecimals->setText(orNotAvailable(r.correctedDecimals, decimalsText));
    m_exactSum->setText(exactText(r.exactSum));
    m_seriesError->setText(orNotAvailable(r.seriesError, [](double e) { return scientificText(e, 2); }));
    m_drift->setText(orNotAvailable(r.drift, driftText));
    // Of a loaded value, why there is no drift to read.
    m_drift->setToolTip(r.driftOfALoadedValue
                            ? tr("The calculation was loaded from a file at a state that a run from the "
                                 "start does not provably reach, so its distance from the exact sum says "
                                 "nothing about rounding.")
                            : m_driftAbout);
    m_exactCorrected->setText(exactText(r.exactCorrected));
    m_exactCorrectedDecimals->setText(orNotAvailable(r.exactCorrectedDecimals, decimalsText));

    // A label's text is its spoken name and each change is announced: sixty a second is noise.
    // With a name of its own a label announces only when the name is set, at most once a
    // second while the calculation runs.
    if (!m_running || !m_spoken.isValid() || m_spoken.hasExpired(kSpokenInterval)) {
        for (QLabel *l : m_readouts) {
            if (l->accessibleName() != l->text())
                l->setAccessibleName(l->text());
        }
        m_spoken.start();
    }
    m_chart->scheduleRedraw();
}

void ConvergenceWindow::showHelp()
{
    if (!m_help) {
        m_help = new ConvergenceHelp(this);
        // Beside this window where the screen has room, so that both can be read; else at the
        // screen's edge, whole.
        const QRect frame = frameGeometry();
        const QRect room = screen()->availableGeometry();
        const QSize size = m_help->size().boundedTo(room.size() - QSize(16, 48));
        m_help->resize(size);
        int x = frame.right() + 8;
        if (x + size.width() > room.right())
            x = frame.left() - 8 - size.width();
        if (x < room.left())
            x = room.right() - size.width() - 8;
        const int y = std::clamp(frame.top(), room.top(), room.bottom() - size.height() - 40);
        m_help->move(x, y);
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

bool ConvergenceWindow::hasRun() const
{
    const std::vector<RunSample> &run = samples();
    // The one sample of a fresh start is a single point at the first term: nothing to look at.
    return run.size() > 1 || (run.size() == 1 && run.front().terms > 1);
}

QString ConvergenceWindow::exportTitle() const
{
    QString terms = notAvailable(), value = notAvailable(), error = notAvailable();
    if (!samples().empty()) {
        const RunSample &last = samples().back();
        terms = groupedText(last.terms);
        value = shortestText(last.value);
        if (std::isfinite(last.value))
            error = scientificText(piError(last.value), 2);
    }
    // The date as numbers, the same in every language.
    const QString date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return tr("Convergence to \u03c0 after %1 terms, %2\napproximation %3, its error %4")
        .arg(terms, date, value, error);
}

bool ConvergenceWindow::exportRun()
{
    if (!m_controller)
        return false;
    if (!hasRun()) {
        m_dialogs.message(this, tr("There is nothing to export yet: the run has no samples. Press Calculate "
                                   "to start one."));
        return false;
    }
    FileDialogSettings settings;
    settings.title = tr("Export Convergence");
    settings.suggestedName = tr("Convergence.csv");
    settings.filter = tr("CSV (*.csv);;PNG image (*.png);;SVG image (*.svg)");
    settings.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QPointer<ConvergenceWindow> self(this);
    const QString path = m_dialogs.getSaveFileName(this, settings);
    if (!self || path.isEmpty())
        return false;
    // Whatever ran while the dialog was up belongs in it.
    m_chart->redraw();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("png") && suffix != QLatin1String("svg")) {
        m_dialogs.message(
            this, tr("\u201c%1\u201d was not exported: the name must end in .csv, .png or .svg.").arg(plainPath(path)));
        return false;
    }
    QString error;
    if (!writeExport(path, &error)) {
        m_dialogs.message(this, tr("Could not export \u201c%1\u201d:\n%2.").arg(plainPath(path), error));
        return false;
    }
    return true;
}

bool ConvergenceWindow::writeExport(const QString &path, QString *error) const
{
    // Made whole in memory, then written as a save is: a full disk or another user's link in a
    // shared folder must never cost the file that was there.
    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray bytes;
    if (suffix == QLatin1String("csv")) {
        bytes = convergenceCsv(samples());
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const QString title = exportTitle();
        const bool made = suffix == QLatin1String("png") ? m_chart->image(title).save(&buffer, "PNG")
                                                         : m_chart->writeSvg(&buffer, title);
        if (!made || bytes.isEmpty()) {
            *error = tr("the image could not be written");
            return false;
        }
    }
    return writeFileDurably(path, bytes, error);
}

} // namespace zirvo
