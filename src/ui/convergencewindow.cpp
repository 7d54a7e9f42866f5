#include "ui/convergencewindow.h"

#include "core/convergencecsv.h"
#include "core/exactsum.h"
#include "core/numtext.h"
#include "files/dialogs.h"
#include "files/openfailures.h"
#include "format/durablefile.h"
#include "ui/icon.h"
#include "ui/openwindow.h"
#include "ui/widgets/colours.h"
#include "ui/window1.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStyle>
#include <QSvgGenerator>
#include <QVBoxLayout>

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace zirvo {

namespace {

// Budgets of labelled ticks: the x axis has less room for its labels than the y axis.
constexpr int kMostXLabels = 7;
constexpr int kMostYLabels = 10;
constexpr int kChartMargin = 4;

// The chart plots log10 of its numbers on linear axes and labels them where the numbers are,
// so that every axis has ticks to read whatever its span (a log axis labels powers of its base
// only, none at all within a decade).
void setLogAxis(QCategoryAxis *axis, const LogAxis &log)
{
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
    const double from = std::log10(log.from);
    const double to = std::log10(log.to);
    axis->setRange(from, to);
    // Below the first tick, so that the first category ends on it.
    axis->setStartValue(from - 1);
    for (const LogAxisTick &t : log.ticks)
        axis->append(t.label, std::log10(t.value));
}

bool sameAxis(const LogAxis &a, const LogAxis &b)
{
    if (a.from != b.from || a.to != b.to || a.ticks.size() != b.ticks.size())
        return false;
    for (std::size_t i = 0; i < a.ticks.size(); ++i) {
        if (a.ticks[i].value != b.ticks[i].value || a.ticks[i].label != b.ticks[i].label)
            return false;
    }
    return true;
}

// The chart in the window's colours, now and whenever the desktop's change: its background, texts
// and grid from the palette, its lines in their hues, made lighter on a dark chart until they
// stand out (3:1) from it.
void followPalette(QWidget *window, QChart *chart)
{
    const auto colour = [window, chart = QPointer<QChart>(chart)] {
        if (!chart)
            return;
        const QPalette p = window->palette();
        const QColor back = p.color(QPalette::Base), text = p.color(QPalette::Text);
        chart->setBackgroundBrush(back);
        chart->setBackgroundPen(Qt::NoPen);
        chart->legend()->setLabelColor(text);
        const bool dark = isDark(back);
        // A fifth of the way from the background to the text.
        const QColor grid = QColor::fromRgbF(back.redF() + (text.redF() - back.redF()) * 0.2f,
                                             back.greenF() + (text.greenF() - back.greenF()) * 0.2f,
                                             back.blueF() + (text.blueF() - back.blueF()) * 0.2f);
        for (QAbstractAxis *a : chart->axes()) {
            a->setLabelsColor(text);
            a->setTitleBrush(text);
            a->setLinePenColor(text);
            a->setGridLineColor(dark ? grid : QColor(0xe4, 0xe4, 0xe4));
        }
        for (QAbstractSeries *s : chart->series()) {
            auto *line = qobject_cast<QLineSeries *>(s);
            if (!line)
                continue;
            if (!line->property("designColour").isValid())
                line->setProperty("designColour", line->pen().color());
            const QColor design = line->property("designColour").value<QColor>();
            QPen pen = line->pen();
            pen.setColor(dark ? standingOut(design, back, kGraphicContrast) : design);
            line->setPen(pen);
        }
    };
    colour();
    struct Follower : QObject {
        Follower(QObject *parent, std::function<void()> f) : QObject(parent), apply(std::move(f)) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::PaletteChange)
                apply();
            return false;
        }
        std::function<void()> apply;
    };
    window->installEventFilter(new Follower(window, colour));
}

// Pi's decimals, more than the exact sums' texts have.
constexpr char kPiDecimals[] = "14159265358979323846264338327950288419716939937510";

// How many digits after the point of a decimal text agree with pi's; none for a text that is no
// number near pi's form.
std::optional<int> matchingDecimalsOfText(const std::string &text)
{
    if (text.empty() || text[0] == '-')
        return std::nullopt;
    if (text.compare(0, 2, "3.") != 0)
        return 0;
    int n = 0;
    for (std::size_t i = 2; i < text.size() && n < int(sizeof kPiDecimals) - 1 && text[i] == kPiDecimals[n]; ++i)
        ++n;
    return n;
}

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

// The window manager's frame around a top-level window, as far as Qt knows it.
QMargins frameMargins(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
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

ConvergenceWindow::ConvergenceWindow(Window1 *main) : m_main(main)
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

    m_sampler.setObjectName(QStringLiteral("ConvergenceTimer"));
    m_sampler.setInterval(16);
    connect(&m_sampler, &QTimer::timeout, this, &ConvergenceWindow::refresh);
    if (m_main) {
        connect(m_main, &Window1::calculationReset, this, &ConvergenceWindow::reset);
        // It watches one calculation; without its window it has nothing to show.
        connect(m_main, &Window1::closed, this, &QWidget::close);
        // The run command is still in its handler: look at the state once it is done.
        connect(m_main, &Window1::runningChanged, this, &ConvergenceWindow::updateSampling, Qt::QueuedConnection);
        connect(m_main, &Window1::displayRefreshed, this, &ConvergenceWindow::followDisplay);
        // The run's samples come whether or not this window is open; it draws them as they come.
        connect(&m_main->controller(), &Controller::samplesChanged, this, &ConvergenceWindow::scheduleRedraw);
        // The run commands and Fastest answer their keys while this window is in front too.
        addActions({m_main->menuItems().CalculateCalculate, m_main->menuItems().CalculatePause,
                    m_main->menuItems().CalculateStartOver, m_main->menuItems().SpeedFastest});
        placeBesideMainWindow();
    }
}

void ConvergenceWindow::CreateControls()
{
    auto *panel = new QWidget(this);
    auto *form = new QFormLayout(panel);
    form->setLabelAlignment(Qt::AlignRight);
    m_terms = readout(panel, "TermsSummed");
    m_value = readout(panel, "Approximation");
    m_error = readout(panel, "Error");
    m_decimals = readout(panel, "MatchingDecimals");
    m_rateLabel = readout(panel, "StepsPerSecond");
    m_corrected = readout(panel, "CorrectedEstimate");
    m_correctedDecimals = readout(panel, "CorrectedDecimals");
    m_exactSum = readout(panel, "ExactPartialSum");
    m_seriesError = readout(panel, "SeriesError");
    m_drift = readout(panel, "RoundingDrift");
    m_exactCorrected = readout(panel, "ExactCorrectedEstimate");
    m_exactCorrectedDecimals = readout(panel, "ExactCorrectedDecimals");
    m_readouts = {m_terms,
                  m_value,
                  m_error,
                  m_decimals,
                  m_rateLabel,
                  m_corrected,
                  m_correctedDecimals,
                  m_exactSum,
                  m_seriesError,
                  m_drift,
                  m_exactCorrected,
                  m_exactCorrectedDecimals};
    form->addRow(tr("Terms summed:"), m_terms);
    form->addRow(tr("Approximation:"), m_value);
    form->addRow(tr("Error:"), m_error);
    form->addRow(tr("Matching decimals:"), m_decimals);
    form->addRow(tr("Steps per second:"), m_rateLabel);
    form->addRow(tr("Corrected estimate:"), m_corrected);
    form->addRow(tr("Its matching decimals:"), m_correctedDecimals);
    form->addRow(tr("Exact partial sum:"), m_exactSum);
    form->addRow(tr("Series error:"), m_seriesError);
    form->addRow(tr("Rounding drift:"), m_drift);
    form->addRow(tr("Corrected exact sum:"), m_exactCorrected);
    form->addRow(tr("Its matching decimals:"), m_exactCorrectedDecimals);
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
        groupedText(std::int64_t(1) << 40), // steps per second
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
    auto *note = new QLabel(tr("The corrected estimate adds the first four terms of the\n"
                               // Two literals: lupdate would read \u2013B as one escape.
                               "Euler\u2013"
                               "Boole expansion of the sum's remainder."),
                            panel);
    note->setObjectName(QStringLiteral("CorrectionNote"));
    note->setTextFormat(Qt::PlainText);
    QFont small = note->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    note->setFont(small);
    form->addRow(note);
    m_exportButton = new QPushButton(tr("Export\u2026"), panel);
    m_exportButton->setObjectName(QStringLiteral("ExportButton"));
    form->addRow(m_exportButton);

    // Narrow, a label goes over its value rather than cut it.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setVerticalSpacing(3);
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
    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    // A little smaller, as the axes' labels are: all four entries fit under the smallest chart.
    QFont legendFont = m_chart->legend()->font();
    legendFont.setPointSizeF(legendFont.pointSizeF() * 0.85);
    m_chart->legend()->setFont(legendFont);
    m_chart->setMargins(QMargins(kChartMargin, kChartMargin, kChartMargin, kChartMargin));
    m_errorLine = new QLineSeries;
    // The lines are named as the readouts that give their last values, short enough for all four
    // to fit under the smallest chart.
    m_errorLine->setName(tr("error"));
    QPen errorPen(QColor(0x1f, 0x5f, 0xbf));
    errorPen.setWidthF(3.5);
    m_errorLine->setPen(errorPen);
    m_seriesErrorLine = new QLineSeries;
    m_seriesErrorLine->setName(tr("series error"));
    // Drawn over the error line, which it follows until the drift shows: a thin line inside it.
    QPen seriesPen(QColor(0x7c, 0xe0, 0x8c));
    seriesPen.setWidthF(1.2);
    m_seriesErrorLine->setPen(seriesPen);
    m_driftLine = new QLineSeries;
    m_driftLine->setName(tr("drift"));
    QPen driftPen(QColor(0x8e, 0x3c, 0xb0));
    driftPen.setWidthF(1.8);
    m_driftLine->setPen(driftPen);
    m_reference = new QLineSeries;
    m_reference->setName(tr("1/terms"));
    QPen referencePen(QColor(0xd0, 0x50, 0x20));
    referencePen.setWidthF(1.2);
    referencePen.setStyle(Qt::DashLine);
    m_reference->setPen(referencePen);
    m_chart->addSeries(m_reference);
    m_chart->addSeries(m_errorLine);
    m_chart->addSeries(m_seriesErrorLine);
    m_chart->addSeries(m_driftLine);
    m_x = new QCategoryAxis;
    m_x->setTitleText(tr("terms summed"));
    m_y = new QCategoryAxis;
    m_y->setTitleText(tr("distance"));
    for (QCategoryAxis *a : {m_x, m_y}) {
        a->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // Qt sizes a category axis's labels by the room between its categories, which on a
        // vertical axis is their height: every label would be cut to an ellipsis.
        a->setTruncateLabels(false);
        a->setGridLinePen(QPen(QColor(0xe4, 0xe4, 0xe4), 1));
    }
    m_chart->addAxis(m_x, Qt::AlignBottom);
    m_chart->addAxis(m_y, Qt::AlignLeft);
    for (QLineSeries *s : {m_errorLine, m_seriesErrorLine, m_driftLine, m_reference}) {
        s->attachAxis(m_x);
        s->attachAxis(m_y);
    }
    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("ConvergenceChart"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setAccessibleName(tr("Error of the approximation against the terms summed, both scales logarithmic"));
    // At least as wide as the legend whole, in whatever language it is: each entry a marker as
    // high as its text and its text, with Qt's spacing around (the legend has no size of its own
    // until it is laid out).
    const QFontMetrics legendMetrics(m_chart->legend()->font());
    int legend = 2 * kChartMargin + 40;
    for (const QAbstractSeries *series : m_chart->series())
        legend += legendMetrics.horizontalAdvance(series->name()) + legendMetrics.height() + 24;
    m_smallestChart = kSmallestChart.expandedTo(QSize(legend, 0));
    m_view->setMinimumSize(m_smallestChart);
    m_row->addWidget(m_view, 1);
    m_row->addWidget(m_side);
    followPalette(this, m_chart);
    redrawChart();
    // Its layout changes with its width; the smallest window is the one with the readouts under
    // the chart.
    setMinimumSize(sizes().minimum);
    arrange(sizes().preferred);
}

int ConvergenceWindow::besideWidth() const
{
    const QMargins m = m_row->contentsMargins();
    return m.left() + m_smallestChart.width() + m_row->spacing() + m_panel->sizeHint().width() + m.right();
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
        QSize(m.left() + std::max(m_smallestChart.width(), m_panel->minimumSizeHint().width() + scrollBar) + m.right(),
              m.top() + m_smallestChart.height() + m_row->spacing() + kSmallestReadoutsHeight + m.bottom());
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
            std::min(width, size.width() - m.left() - m.right() - m_smallestChart.width() - m_row->spacing()));
    } else {
        m_row->setDirection(QBoxLayout::TopToBottom);
        const int width = size.width() - m.left() - m.right();
        m_side->setMinimumWidth(0);
        m_side->setMaximumWidth(QWIDGETSIZE_MAX);
        // As high as the readouts at that width, as far as the chart's smallest leaves room.
        const int wanted = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(width) : panel.height();
        const int room = innerHeight - m_smallestChart.height() - m_row->spacing();
        m_side->setFixedHeight(wanted <= room ? wanted : std::max(room, kSmallestReadoutsHeight));
    }
}

void ConvergenceWindow::placeBesideMainWindow()
{
    // A Wayland compositor places windows itself: a program sees no global positions there.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        const QScreen *screen = m_main->screen();
        const WindowSizes s = sizes();
        QSize size = s.preferred;
        if (screen)
            size = size.boundedTo(screen->availableGeometry().size()).expandedTo(s.minimum);
        resize(size);
        return;
    }
    // Before it is shown its own frame is unknown: the main window's is the best guess.
    const QMargins frame = frameMargins(m_main);
    placeWithFrame(frame);
    m_guessedFrame = frame;
    m_placedAt.start();
}

void ConvergenceWindow::placeWithFrame(const QMargins &frame)
{
    const QScreen *screen = m_main->screen();
    if (!screen) {
        resize(sizes().preferred);
        return;
    }
    const QRect r = placeBeside(screen->availableGeometry(), m_main->frameGeometry(), frame, sizes());
    resize(r.size());
    // A top-level's position is that of its frame.
    move(r.topLeft() - QPoint(frame.left(), frame.top()));
}

bool ConvergenceWindow::event(QEvent *event)
{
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
            placeWithFrame(frame);
        }
    }
    return handled;
}

int ConvergenceWindow::chartPointCount() const
{
    return int(m_errorLine->count());
}

const std::vector<RunSample> &ConvergenceWindow::samples() const
{
    static const std::vector<RunSample> none;
    return m_main ? m_main->controller().samples().samples() : none;
}

QStringList ConvergenceWindow::axisLabels(Qt::Orientation orientation) const
{
    return (orientation == Qt::Horizontal ? m_x : m_y)->categoriesLabels();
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
    const bool running = m_main && m_main->controller().isRunning();
    if (running != m_running) {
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
    m_clock.start();
    refresh();
}

void ConvergenceWindow::refresh()
{
    if (!m_main)
        return;
    Controller &controller = m_main->controller();
    // Stopped, the state changes only by a command: the run's samples take in what it left.
    // While it runs the controller samples at its own pace.
    if (!m_running)
        controller.sample();
    // A read: the thread's batch stays valid.
    const Controller::Snapshot state = controller.snapshot();
    const qint64 tier = state.tier;
    const double value = state.pi.value;

    const std::optional<qint64> terms = termsSummed(tier);
    const double error = piError(value);
    const std::optional<double> corrected = correctedEstimate(value, tier);

    std::optional<double> rate;
    if (m_running) {
        if (!m_clock.isValid())
            m_clock.start();
        m_rate.add(m_clock.nsecsElapsed() / 1e9, tier);
        rate = m_rate.perSecond();
    }

    m_terms->setText(orNotAvailable(terms, groupedText));
    m_value->setText(shortestText(value));
    m_error->setText(std::isfinite(error) ? scientificText(error, 2) : notAvailable());
    m_decimals->setText(orNotAvailable(matchingDecimals(value), decimalsText));
    if (!m_running)
        m_rateLabel->setText(QStringLiteral("0"));
    else
        m_rateLabel->setText(rate ? groupedText(std::llround(*rate)) : QStringLiteral("\u2013"));
    m_corrected->setText(orNotAvailable(corrected, shortestText));
    const std::optional<int> correctedDecimals = corrected ? matchingDecimals(*corrected) : std::nullopt;
    m_correctedDecimals->setText(orNotAvailable(correctedDecimals, decimalsText));

    // What the series itself gives at this many terms, and how far the double sum is from it.
    const std::optional<ExactSum> exact = exactSumAtTier(tier);
    const bool finite = std::isfinite(value);
    m_exactSum->setText(exact ? QString::fromStdString(exact->decimal) : notAvailable());
    m_seriesError->setText(exact ? scientificText(std::fabs(exact->remainder), 2) : notAvailable());
    std::optional<double> drift;
    if (exact && finite && controller.fromStart())
        drift = roundingDrift(value, *terms);
    m_drift->setText(drift ? (*drift == 0 ? QStringLiteral("0") : scientificText(*drift, 2)) : notAvailable());
    // A loaded value's distance from S_N is no drift of this program's arithmetic.
    m_drift->setToolTip(exact && finite && !controller.fromStart()
                            ? tr("The calculation was loaded from a file at a state that a run from the "
                                 "start does not provably reach, so its distance from the exact sum says "
                                 "nothing about rounding.")
                            : QString());
    // The correction makes of the sum what a double cannot hold; it is of the exact sum, and of a
    // finite approximation only, as the running value's is.
    const bool exactCorrected = exact && finite;
    m_exactCorrected->setText(exactCorrected ? QString::fromStdString(exact->correctedDecimal) : notAvailable());
    const std::optional<int> exactDecimals =
        exactCorrected ? matchingDecimalsOfText(exact->correctedDecimal) : std::nullopt;
    m_exactCorrectedDecimals->setText(orNotAvailable(exactDecimals, decimalsText));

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
    scheduleRedraw();
}

void ConvergenceWindow::scheduleRedraw()
{
    // Placing the points costs time in proportion to their number: do it once for all the
    // samples taken before the event loop turns.
    if (!m_main || m_redrawPending || m_main->controller().samples().revision() == m_drawnRevision)
        return;
    m_redrawPending = true;
    QMetaObject::invokeMethod(this, &ConvergenceWindow::redrawChart, Qt::QueuedConnection);
}

void ConvergenceWindow::redrawChart()
{
    m_redrawPending = false;
    if (!m_main)
        return;
    const RunSamples &run = m_main->controller().samples();
    if (run.revision() == m_drawnRevision)
        return;
    m_drawnRevision = run.revision();
    const std::vector<RunSample> &samples = run.samples();

    // Each line as log10 of its numbers; a zero or non-finite one has no place on a log axis.
    QList<QPointF> error, series, drift;
    error.reserve(qsizetype(samples.size()));
    series.reserve(qsizetype(samples.size()));
    drift.reserve(qsizetype(samples.size()));
    double yLow = HUGE_VAL, yHigh = 0;
    auto add = [&](QList<QPointF> &line, double x, double y) {
        if (!(y > 0) || !std::isfinite(y))
            return;
        line.append(QPointF(std::log10(x), std::log10(y)));
        yLow = std::min(yLow, y);
        yHigh = std::max(yHigh, y);
    };
    for (const RunSample &p : samples) {
        const double x = static_cast<double>(p.terms);
        add(error, x, piError(p.value));
        add(series, x, p.seriesError);
        if (p.drift)
            add(drift, x, std::fabs(*p.drift));
    }
    m_errorLine->replace(error);
    m_seriesErrorLine->replace(series);
    m_driftLine->replace(drift);

    const double xLow = samples.empty() ? 1.0 : static_cast<double>(samples.front().terms);
    const double xHigh = samples.empty() ? 1.0 : static_cast<double>(samples.back().terms);
    const LogAxis x = logAxis(xLow, xHigh, kMostXLabels);
    // The reference line across the whole x axis is part of what there is to see.
    yLow = std::min(yLow, 1.0 / x.to);
    yHigh = std::max(yHigh, 1.0 / x.from);
    const LogAxis y = logAxis(yLow, yHigh, kMostYLabels);
    // New labels lay the chart out again, which costs more than the lines: only when they change.
    if (!sameAxis(x, m_xAxis) || !m_axesSet) {
        setLogAxis(m_x, x);
        // The last label is centred on the axis's end: the chart leaves room for its right half
        // inside its card.
        const QFontMetrics fm(m_x->labelsFont());
        const int half = x.ticks.empty() ? 0 : (fm.horizontalAdvance(x.ticks.back().label) + 1) / 2;
        QMargins margins = m_chart->margins();
        margins.setRight(std::max(kChartMargin, half + kChartMargin));
        m_chart->setMargins(margins);
    }
    if (!sameAxis(y, m_yAxis) || !m_axesSet)
        setLogAxis(m_y, y);
    m_xAxis = x;
    m_yAxis = y;
    m_axesSet = true;

    const double xFrom = std::log10(m_xAxis.from), xTo = std::log10(m_xAxis.to);
    m_reference->replace(QList<QPointF>{QPointF(xFrom, -xFrom), QPointF(xTo, -xTo)});
}

QImage ConvergenceWindow::chartImage() const
{
    QImage image(m_view->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    m_view->scene()->render(&painter, QRectF(image.rect()),
                            m_view->mapToScene(m_view->viewport()->rect()).boundingRect());
    return image;
}

bool ConvergenceWindow::exportRun()
{
    if (!m_main)
        return false;
    FileDialogSettings settings;
    settings.title = tr("Export Convergence");
    settings.suggestedName = tr("Convergence.csv");
    settings.filter = tr("CSV (*.csv);;PNG image (*.png);;SVG image (*.svg)");
    settings.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QPointer<ConvergenceWindow> self(this);
    Dialogs &dialogs = m_main->dialogs();
    const QString path = dialogs.getSaveFileName(this, settings);
    if (!self || path.isEmpty())
        return false;
    // Whatever ran while the dialog was up belongs in it.
    redrawChart();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("png") && suffix != QLatin1String("svg")) {
        dialogs.message(
            this, tr("\u201c%1\u201d was not exported: the name must end in .csv, .png or .svg.").arg(plainPath(path)));
        return false;
    }
    QString error;
    if (!writeExport(path, &error)) {
        dialogs.message(this, tr("Could not export \u201c%1\u201d:\n%2.").arg(plainPath(path), error));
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
        bool made = true;
        if (suffix == QLatin1String("png")) {
            made = chartImage().save(&buffer, "PNG");
        } else {
            QSvgGenerator svg;
            svg.setOutputDevice(&buffer);
            const QSize size = m_view->viewport()->size();
            svg.setSize(size);
            svg.setViewBox(QRect(QPoint(0, 0), size));
            svg.setTitle(windowTitle());
            QPainter painter;
            made = painter.begin(&svg);
            if (made) {
                painter.setRenderHint(QPainter::Antialiasing);
                m_view->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)),
                                        m_view->mapToScene(m_view->viewport()->rect()).boundingRect());
                made = painter.end();
            }
        }
        if (!made || bytes.isEmpty()) {
            *error = tr("the image could not be written");
            return false;
        }
    }
    return writeFileDurably(path, bytes, error);
}

ConvergenceWindow *Window1::convergenceWindow()
{
    return openOrNew(m_convergence, this);
}

bool Window1::CalculateConvergence_Action()
{
    bringForward(convergenceWindow());
    return false;
}

} // namespace zirvo
