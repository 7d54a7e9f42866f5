// SPDX-License-Identifier: MIT
#include "ui/convergence/convergencewindow.h"

#include "control/controller.h"
#include "ui/convergence/convergenceforecast.h"
#include "ui/convergence/convergencehelp.h"
#include "ui/icon.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace zirvo {

namespace {

// F1 is the program's Help everywhere else; in this window it explains this window.
bool isHelpKey(const QKeyEvent *key)
{
    return key->key() == Qt::Key_F1 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// An edge across the readouts at that height, moved down (or up) past the lines it would cut,
// until it cuts none.
int uncutEdge(const QWidget *panel, int edge, bool down)
{
    for (bool moved = true; moved;) {
        moved = false;
        for (const QWidget *w : panel->findChildren<QWidget *>()) {
            if (w->isHidden() || !w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())
                continue;
            const int top = w->mapTo(panel, QPoint(0, 0)).y();
            if (top < edge && top + w->height() > edge) {
                edge = down ? top + w->height() : top;
                moved = true;
            }
        }
    }
    return edge;
}

// Lays the widget's children out now at their present geometry, and theirs in turn: a hidden
// window's layouts wait for it to be shown.
void layOutNow(QWidget *w)
{
    if (QLayout *layout = w->layout())
        layout->setGeometry(w->contentsRect());
    for (QWidget *child : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        layOutNow(child);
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
    connect(m_helpButton, &QToolButton::clicked, this, &ConvergenceWindow::toggleHelp);

    m_sampler.setObjectName(QStringLiteral("ConvergenceTimer"));
    // As often as a changing figure can be read: ten times a second, four in fastest mode, where
    // every figure changes at every look and the calculation may share the main thread's core.
    m_sampler.setInterval(kRefreshInterval);
    connect(&m_sampler, &QTimer::timeout, this, &ConvergenceWindow::refresh);
    // The calculation was replaced (Start Over, a load): the readouts and the chart start over.
    connect(&controller, &Controller::calculationReset, this, &ConvergenceWindow::refresh);
    connect(&controller, &Controller::runningChanged, this, &ConvergenceWindow::updateSampling);
    connect(&controller, &Controller::displayDue, this, &ConvergenceWindow::followDisplay);
    // The run's samples come whether or not this window is open; it draws them as they come.
    connect(&controller, &Controller::samplesChanged, this, &ConvergenceWindow::samplesCame);
    // A tooltip goes to the widget under the pointer, before any filter of this window's own.
    qApp->installEventFilter(this);
}

void ConvergenceWindow::CreateControls()
{
    auto *panel = new QWidget(this);
    createReadouts(panel);
    m_panel = panel;

    // On a screen too small for the window whole the readouts scroll, up and down: the chart keeps
    // its room and no value is cut. Where even their width is more than the screen has beside the
    // main window, they scroll sideways too.
    m_side = new QScrollArea(this);
    m_side->setObjectName(QStringLiteral("Readouts"));
    m_side->setFrameShape(QFrame::NoFrame);
    m_side->setWidgetResizable(true);
    m_side->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_side->setWidget(panel);
    m_side->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(m_side->verticalScrollBar(), &QScrollBar::valueChanged, this, &ConvergenceWindow::keepLinesWhole);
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
    // the chart, scrolled.
    setMinimumSize(sizes().least);
    arrange(sizes().preferred);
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
    int panel = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(inner) : m_panel->sizeHint().height();
    if (inner < m_panel->minimumSizeHint().width())
        panel += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_side); // scrolled sideways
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
    // Narrower still, as narrow as the chart: the readouts scroll sideways as well, the scroll bar
    // within their smallest height.
    s.least =
        QSize(std::min(s.minimum.width(), m.left() + m_chart->smallestSize().width() + m.right()), s.minimum.height());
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
    return sizes().least;
}

void ConvergenceWindow::keyPressEvent(QKeyEvent *event)
{
    if (isHelpKey(event)) {
        m_helpAction->trigger();
        return;
    }
    if (ConvergenceHelp::isQuestionKey(event)) {
        toggleHelp();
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
    // Beside the chart with a scroll bar's more where it has to scroll.
    const bool scrolls = panel.height() > innerHeight;
    if (size.width() >= besideWidth() + (scrolls ? scrollBar : 0)) {
        m_row->setDirection(QBoxLayout::LeftToRight);
        const int width =
            std::min(panel.width() + (scrolls ? scrollBar : 0),
                     size.width() - m.left() - m.right() - m_chart->smallestSize().width() - m_row->spacing());
        // Scrolled, it ends under a whole line, what is left under it blank; else it takes the
        // whole height.
        if (scrolls) {
            m_side->setFixedHeight(scrolledHeight(width - scrollBar, innerHeight));
        } else {
            m_side->setMinimumHeight(0);
            m_side->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        m_row->setAlignment(m_side, scrolls ? Qt::AlignTop : Qt::Alignment());
        m_side->setFixedWidth(width);
    } else {
        m_row->setDirection(QBoxLayout::TopToBottom);
        const int width = size.width() - m.left() - m.right();
        m_side->setMinimumWidth(0);
        m_side->setMaximumWidth(QWIDGETSIZE_MAX);
        m_row->setAlignment(m_side, Qt::Alignment());
        // As high as the readouts at that width, as far as the chart's smallest leaves room.
        int wanted = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(width) : panel.height();
        // Narrower than the readouts, a scroll bar under them.
        if (width < m_panel->minimumSizeHint().width())
            wanted += scrollBar;
        const int room = innerHeight - m_chart->smallestSize().height() - m_row->spacing();
        // Scrolled, it ends under a whole line, and the chart takes what is left.
        m_side->setFixedHeight(
            wanted <= room ? wanted : scrolledHeight(width - scrollBar, std::max(room, kSmallestReadoutsHeight)));
    }
}

int ConvergenceWindow::scrolledHeight(int viewportWidth, int most) const
{
    // Narrower than the readouts, the scroll bar under them takes its height from what they show.
    const int least = m_panel->minimumSizeHint().width();
    if (viewportWidth >= least)
        return wholeLinesHeight(viewportWidth, most);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_side);
    return wholeLinesHeight(least, most - bar) + bar;
}

int ConvergenceWindow::wholeLinesHeight(int panelWidth, int most) const
{
    const int height =
        m_panel->hasHeightForWidth() ? m_panel->heightForWidth(panelWidth) : m_panel->sizeHint().height();
    if (height <= most)
        return most;
    // Laid out as the scroll area will lay it, at the top; then as it was, for the scroll area
    // sizes it only as its own size changes.
    const QRect was = m_panel->geometry();
    m_panel->setGeometry(QRect(QPoint(0, 0), QSize(panelWidth, height)));
    layOutNow(m_panel);
    const int bottom = uncutEdge(m_panel, most, false);
    m_panel->setGeometry(was);
    layOutNow(m_panel);
    return bottom > 0 ? bottom : most;
}

void ConvergenceWindow::keepLinesWhole(int value)
{
    QScrollBar *bar = m_side->verticalScrollBar();
    const int height = m_side->viewport()->height();
    // On in the way it was scrolled: back up it would come down again by the line it left.
    const bool down = value >= m_scrolledTo;
    const int wanted = std::clamp(uncutEdge(m_panel, value + height, down) - height, bar->minimum(), bar->maximum());
    m_scrolledTo = wanted;
    if (wanted != value)
        bar->setValue(wanted);
}

int ConvergenceWindow::toolTipWidth()
{
    return 50 * QFontMetrics(QToolTip::font()).averageCharWidth();
}

QString ConvergenceWindow::wrappedToolTip(const QString &text, const QFont &font, int width)
{
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    for (const QString &paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        const qsizetype before = lines.size();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (!part.isEmpty() && part.back().isSpace())
                part.chop(1);
            lines << part;
        }
        layout.endLayout();
        if (lines.size() == before)
            lines << QString();
    }
    const QString wrapped = lines.join(u'\n');
    if (!Qt::mightBeRichText(wrapped))
        return wrapped;
    QStringList escaped;
    for (const QString &line : lines)
        escaped << line.toHtmlEscaped();
    return QStringLiteral("<p style=\"white-space:pre\">") + escaped.join(QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

bool ConvergenceWindow::eventFilter(QObject *watched, QEvent *event)
{
    // As QWidget shows its tooltip, wrapped: unwrapped, a long one is a line across the screen.
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (w->window() == this && !w->toolTip().isEmpty()) {
            const auto *help = static_cast<QHelpEvent *>(event);
            QToolTip::showText(help->globalPos(), wrappedToolTip(w->toolTip(), QToolTip::font(), toolTipWidth()), w,
                               QRect(), w->toolTipDuration());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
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
    const bool running = m_controller && m_controller->snapshot().running;
    if (running != m_running) {
        m_running = running;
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

void ConvergenceWindow::samplesCame()
{
    // While it samples, the chart is drawn with the readouts, in one repaint of the window.
    if (!m_sampler.isActive())
        m_chart->scheduleRedraw();
}

void ConvergenceWindow::showHelp()
{
    if (!m_help) {
        auto *help = new ConvergenceHelp(this);
        help->placeBeside(this, m_beside);
        m_help = help;
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void ConvergenceWindow::toggleHelp()
{
    if (m_help && m_help->isVisible())
        m_help->close();
    else
        showHelp();
}

} // namespace zirvo
