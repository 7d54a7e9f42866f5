// SPDX-License-Identifier: MIT
#include "ui/convergence/convergencehelp.h"

#include "ui/icon.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zirvo {

// Builds a separate window that shows one long plain-text explanation. The constructor joins the
// strings from paragraphs() into a single label, puts it in a scroll area and derives two window
// sizes from the label's font. Those sizes stay in m_sizes, from which placeBeside() later has the
// window positioned. Escape closes it through an action, while the question mark goes through
// keyPressEvent() and isQuestionKey().
ConvergenceHelp::ConvergenceHelp(QWidget *convergenceWindow) : QWidget(convergenceWindow, Qt::Window)
{
    // Closing destroys the object, so it must live on the heap, and a plain pointer to it dangles
    // after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ConvergenceHelp"));
    setWindowTitle(tr("About the Convergence Window"));
    setWindowIcon(programIcon());

    // Created without a parent: the scroll area takes ownership in setWidget() below.
    auto *text = new QLabel(paragraphs().join(QStringLiteral("\n\n")));
    text->setObjectName(QStringLiteral("ConvergenceHelpText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setMargin(10);
    // Read out whole: a screen reader gives a label's text as its name.
    text->setAccessibleName(windowTitle());
    // Reads the text back from the label, so it has to follow the label's construction. The name
    // stays the short title and the full text goes into the description.
    text->setAccessibleDescription(text->text());

    // A long text in a small window scrolls up and down; lines wrap to its width.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the scroll area set the label's width to its viewport. Without it the label would keep
    // its own width, and with the horizontal bar off the ends of long lines could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(text);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Escape; Ctrl+W is the program's Close, which closes whatever window is in front.
    auto *close = new QAction(this);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, this, &QWidget::close);
    // The shortcut works only once the action belongs to a widget; being its parent is not enough.
    addAction(close);

    const QFontMetrics fm(text->font());
    m_sizes.preferred = QSize(fm.averageCharWidth() * 64, fm.lineSpacing() * 34);
    m_sizes.minimum = QSize(fm.averageCharWidth() * 30, fm.lineSpacing() * 10);
    resize(m_sizes.preferred);
}

void ConvergenceHelp::placeBeside(const QWidget *convergenceWindow, const QWidget *main)
{
    // Beside the Convergence window, clear of the main window and of it; else over the
    // Convergence window, but never over what is watched and pressed in the main window.
    placeNewWindowClear(this, convergenceWindow, main, m_sizes);
}

void ConvergenceHelp::keyPressEvent(QKeyEvent *event)
{
    // "?" opened it from the Convergence window; here it closes it.
    if (isQuestionKey(event)) {
        // Deletion on close is deferred to the event loop, so returning from this handler
        // afterwards is fine.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ConvergenceHelp::isQuestionKey(const QKeyEvent *event)
{
    // Shift is ignored because many layouts need it to type the character, and the keypad flag
    // likewise. Shift with the question mark leaves no modifier and matches; adding Ctrl leaves
    // Ctrl over and does not.
    return event->key() == Qt::Key_Question &&
           (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
}

QStringList ConvergenceHelp::paragraphs()
{
    // Translated at the time of the call, so an open window keeps the language it was built in.
    // The bullets are ordinary characters because the label shows plain text, and the list order
    // is the reading order.
    return {
        tr("This window shows how the calculation closes in on \u03c0 as it adds the terms of "
           "4(1 \u2212 1/3 + 1/5 \u2212 1/7 + \u2026), and where the error that is left comes from."),
        tr("The chart has logarithmic scales: each labelled step is ten times the one before. "
           "Across is n, the number of terms summed; up is the distance from \u03c0, so the lower a "
           "line, the closer to \u03c0."),
        tr("The lines, one by one:"),
        tr("\u2022 The approximation's error: |approximation \u2212 \u03c0|, how far the value the "
           "main window shows is from \u03c0."),
        tr("\u2022 The series error: |S\u2099 \u2212 \u03c0|. S\u2099 is the exact sum of the first n "
           "terms, worked out without rounding, so this is the error of the series itself. It "
           "lies on the approximation's error for most of a run: both get about ten times smaller "
           "for ten times more terms."),
        tr("\u2022 The rounding drift: the size of approximation \u2212 S\u2099, what the computer's "
           "arithmetic added. It keeps about 16 significant digits, and every step rounds a "
           "little. The drift starts far below the other lines and grows with n."),
        tr("\u2022 1/n, for reference: the series error follows it."),
        tr("Where the drift line meets the series error, more terms stop bringing the "
           "approximation closer to \u03c0: from there on its error follows the drift. Dotted "
           "continuations, where shown, are what this run will reach later."),
        tr("The readouts beside the chart give the same numbers for the state now. The "
           "corrected approximation adds the first four terms of the Euler\u2013"
           "Boole expansion of what the series still lacks after n terms; it is much closer to "
           "\u03c0 than the approximation, until the drift limits it too. The corrected estimate "
           "of S\u2099 is the same correction of the exact sum, with no drift in it. Matching "
           "decimals count the digits after the point that agree with \u03c0's."),
        tr("Rest the pointer on a readout to read what it is. Export (Ctrl+E) writes the run as "
           "CSV for a spreadsheet, or the chart as a PNG or SVG picture with the run's details "
           "over it."),
    };
}

} // namespace zirvo
