#include "ui/convergencewindow.h"

#include "core/numtext.h"
#include "ui/icon.h"
#include "ui/openwindow.h"
#include "ui/window1.h"

#include <QEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QLogValueAxis>

#include <cmath>

namespace zirvo {

namespace {

// A log axis labels every power of its base: over many decades the base grows (100, 1000, ...)
// so the labels keep room to be read.
constexpr int kMostXLabels = 7;
constexpr int kMostYLabels = 10;

void setDecades(QLogValueAxis *axis, double &from, double &to, int mostLabels)
{
    const int span = int(to - from);
    const int step = std::max(1, (span + mostLabels - 2) / (mostLabels - 1));
    from = std::floor(from / step) * step;
    to = std::max(std::ceil(to / step) * step, from + step);
    to = std::min(to, 308.0); // a loaded value near the largest double: stay finite
    axis->setBase(std::pow(10.0, step));
    axis->setMinorTickCount(step == 1 ? -1 : 0); // its minor ticks would not fall on decades
    axis->setRange(std::pow(10.0, from), std::pow(10.0, to));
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
        // The run commands and Fastest answer their keys while this window is in front too.
        addActions({m_main->CalculateCalculate(), m_main->CalculatePause(), m_main->CalculateStartOver(),
                    m_main->SpeedFastest()});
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
    form->addRow(tr("Terms summed:"), m_terms);
    form->addRow(tr("Approximation:"), m_value);
    form->addRow(tr("Error:"), m_error);
    form->addRow(tr("Matching decimals:"), m_decimals);
    form->addRow(tr("Steps per second:"), m_rateLabel);
    form->addRow(tr("Corrected estimate:"), m_corrected);
    form->addRow(tr("Its matching decimals:"), m_correctedDecimals);
    // Room for the longest texts, so the chart does not shift as the numbers grow.
    const QFontMetrics fm(m_value->font());
    for (QLabel *l : {m_terms, m_value, m_error, m_decimals, m_rateLabel, m_corrected, m_correctedDecimals})
        l->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("3.1415926535897936")));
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

    // On a small screen the window may be made small: the readouts then scroll, the chart keeps
    // the room.
    auto *sideArea = new QScrollArea(this);
    sideArea->setObjectName(QStringLiteral("Readouts"));
    sideArea->setFrameShape(QFrame::NoFrame);
    sideArea->setWidgetResizable(true);
    sideArea->setWidget(panel);
    sideArea->setMinimumWidth(kSmallestReadouts.width());
    sideArea->setMinimumHeight(kSmallestReadouts.height());
    sideArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    panel->setAutoFillBackground(false);
    sideArea->viewport()->setAutoFillBackground(false);

    auto *row = new QHBoxLayout(this);
    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_errorLine = new QLineSeries;
    m_errorLine->setName(tr("|approximation \u2212 \u03c0|"));
    QPen errorPen(QColor(0x1f, 0x5f, 0xbf));
    errorPen.setWidthF(2.5);
    m_errorLine->setPen(errorPen);
    m_reference = new QLineSeries;
    m_reference->setName(tr("1/terms"));
    QPen referencePen(QColor(0xd0, 0x50, 0x20));
    referencePen.setWidthF(1.2);
    referencePen.setStyle(Qt::DashLine);
    m_reference->setPen(referencePen);
    m_chart->addSeries(m_reference);
    m_chart->addSeries(m_errorLine);
    m_x = new QLogValueAxis;
    m_x->setBase(10);
    m_x->setLabelFormat(QStringLiteral("%.0e"));
    m_x->setTitleText(tr("terms summed"));
    m_x->setMinorTickCount(-1);
    m_y = new QLogValueAxis;
    m_y->setBase(10);
    m_y->setLabelFormat(QStringLiteral("%.0e"));
    m_y->setTitleText(tr("|approximation \u2212 \u03c0|"));
    m_y->setMinorTickCount(-1);
    // Solid minor grid lines: dashes cost more to paint than the whole line of points.
    for (QLogValueAxis *a : {m_x, m_y})
        a->setMinorGridLinePen(QPen(QColor(0xee, 0xee, 0xee), 1));
    m_chart->addAxis(m_x, Qt::AlignBottom);
    m_chart->addAxis(m_y, Qt::AlignLeft);
    for (QLineSeries *s : {m_errorLine, m_reference}) {
        s->attachAxis(m_x);
        s->attachAxis(m_y);
    }
    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("ConvergenceChart"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setAccessibleName(tr("Error of the approximation against the terms summed, both scales logarithmic"));
    m_view->setMinimumSize(kPreferredChart);
    row->addWidget(m_view, 1);
    row->addWidget(sideArea);
    redrawChart();
    // The size it opens at where there is room; smaller where there is not.
    m_preferred = sizeHint().expandedTo(QSize(sideArea->widget()->sizeHint().width() + kPreferredChart.width(), 0));
    m_view->setMinimumSize(kSmallestChart);
}

QRect ConvergenceWindow::placement(const QRect &main, const QRect &screen, const QMargins &frame, QSize preferred,
                                    QSize smallest)
{
    constexpr int kGap = 12;
    const QSize framed = preferred.grownBy(frame);
    const QSize framedSmallest = smallest.grownBy(frame);
    // The free room on each side of the main window, in the order they are tried.
    const QRect sides[] = {
        QRect(QPoint(main.right() + 1 + kGap, screen.top()), screen.bottomRight()),
        QRect(screen.topLeft(), QPoint(main.left() - 1 - kGap, screen.bottom())),
        QRect(QPoint(screen.left(), main.bottom() + 1 + kGap), screen.bottomRight()),
        QRect(screen.topLeft(), QPoint(screen.right(), main.top() - 1 - kGap)),
    };
    // Beside the main window, level with its top (or its left edge above and below), moved
    // along the side to stay on the screen.
    auto at = [&](const QRect &side, int index, QSize size) {
        QPoint p = index < 2 ? QPoint(index == 0 ? side.left() : side.right() + 1 - size.width(), main.top())
                             : QPoint(main.left(), index == 2 ? side.top() : side.bottom() + 1 - size.height());
        p.setX(std::clamp(p.x(), side.left(), std::max(side.left(), side.right() + 1 - size.width())));
        p.setY(std::clamp(p.y(), side.top(), std::max(side.top(), side.bottom() + 1 - size.height())));
        return QRect(p, size);
    };
    for (int i = 0; i < 4; ++i) {
        if (sides[i].width() >= framed.width() && sides[i].height() >= framed.height())
            return at(sides[i], i, framed).marginsRemoved(frame);
    }
    // No side has room for it whole: the side where it keeps the most of its size.
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < 4; ++i) {
        const QSize size = framed.boundedTo(sides[i].size());
        const qint64 area = qint64(size.width()) * size.height();
        if (size.width() >= framedSmallest.width() && size.height() >= framedSmallest.height() && area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (best >= 0)
        return at(sides[best], best, framed.boundedTo(sides[best].size())).marginsRemoved(frame);
    // Too small a screen to cover nothing: on the screen, as far right as it goes.
    QRect r(QPoint(main.right() + 1 + kGap, main.top()), framed);
    r.moveRight(std::min(r.right(), screen.right()));
    r.moveLeft(std::max(r.left(), screen.left()));
    r.moveBottom(std::min(r.bottom(), screen.bottom()));
    r.moveTop(std::max(r.top(), screen.top()));
    return r.marginsRemoved(frame);
}

void ConvergenceWindow::placeBesideMainWindow()
{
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
        resize(m_preferred);
        return;
    }
    const QRect r = placement(m_main->frameGeometry(), screen->availableGeometry(), frame, m_preferred,
                              minimumSizeHint());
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
    m_series.clear();
    m_rate.clear();
    m_clock.start();
    refresh();
}

void ConvergenceWindow::refresh()
{
    if (!m_main)
        return;
    // A read: the thread's batch stays valid.
    const Controller::Snapshot state = m_main->controller().snapshot();
    const qint64 tier = state.tier;
    const double value = state.pi.value;

    const std::optional<qint64> terms = termsSummed(tier);
    const double error = piError(value);
    const std::optional<double> corrected = correctedEstimate(value, tier);
    if (terms && std::isfinite(error))
        m_series.add(static_cast<double>(*terms), error);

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
    m_decimals->setText(orNotAvailable(matchingDecimals(value), [](int n) { return QString::number(n); }));
    if (!m_running)
        m_rateLabel->setText(QStringLiteral("0"));
    else
        m_rateLabel->setText(rate ? groupedText(std::llround(*rate)) : QStringLiteral("\u2013"));
    m_corrected->setText(orNotAvailable(corrected, shortestText));
    const std::optional<int> correctedDecimals = corrected ? matchingDecimals(*corrected) : std::nullopt;
    m_correctedDecimals->setText(orNotAvailable(correctedDecimals, [](int n) { return QString::number(n); }));

    // A label's text is its spoken name and each change is announced: sixty a second is noise.
    // With a name of its own a label announces only when the name is set, at most once a
    // second while the calculation runs.
    if (!m_running || !m_spoken.isValid() || m_spoken.hasExpired(kSpokenInterval)) {
        for (QLabel *l : {m_terms, m_value, m_error, m_decimals, m_rateLabel, m_corrected, m_correctedDecimals}) {
            if (l->accessibleName() != l->text())
                l->setAccessibleName(l->text());
        }
        m_spoken.start();
    }

    // Placing the points costs time in proportion to their number: do it once for all the
    // samples taken before the event loop turns.
    if (m_series.revision() != m_drawnRevision && !m_redrawPending) {
        m_redrawPending = true;
        QMetaObject::invokeMethod(this, &ConvergenceWindow::redrawChart, Qt::QueuedConnection);
    }
}

void ConvergenceWindow::redrawChart()
{
    m_redrawPending = false;
    if (m_series.revision() == m_drawnRevision)
        return;
    m_drawnRevision = m_series.revision();
    const auto &points = m_series.points();
    QList<QPointF> line;
    line.reserve(qsizetype(points.size()));
    double yLow = HUGE_VAL, yHigh = 0;
    for (const auto &p : points) {
        line.append(QPointF(p.x, p.y));
        yLow = std::min(yLow, p.y);
        yHigh = std::max(yHigh, p.y);
    }
    m_errorLine->replace(line);

    // Whole decades around what there is to see, the reference line included.
    double xFrom = 0, xTo = 1;
    if (!points.empty()) {
        xFrom = std::floor(std::log10(points.front().x));
        xTo = std::max(std::ceil(std::log10(points.back().x)), xFrom + 1);
    }
    yLow = std::min(yLow, std::pow(10.0, -xTo));
    yHigh = std::max(yHigh, std::pow(10.0, -xFrom));
    double yFrom = std::floor(std::log10(yLow));
    double yTo = std::max(std::ceil(std::log10(yHigh)), yFrom + 1);
    setDecades(m_x, xFrom, xTo, kMostXLabels);
    setDecades(m_y, yFrom, yTo, kMostYLabels);

    QList<QPointF> reference;
    for (double d = xFrom; d <= xTo; ++d)
        reference.append(QPointF(std::pow(10.0, d), std::pow(10.0, -d)));
    m_reference->replace(reference);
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
