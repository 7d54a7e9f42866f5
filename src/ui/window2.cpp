// SPDX-License-Identifier: MIT
#include "ui/window2.h"

#include "ui/designfont.h"
#include "ui/icon.h"
#include "ui/widgets/colours.h"

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QStringList>

namespace zirvo {

// The lines are translated when this is called, in Window2's context, so the result follows the
// translators installed at that moment.
QString helpText()
{
    // Each line is indented by 5 or 10 spaces or not at all; the indents are the layout's, the
    // words the translation's. Every non-empty line ends with a space.
    const auto line = [](int indent, const QString &text) { return QString(indent, u' ') + text; };
    // The blank lines are bare empty strings and bypass the indenting helper, so they hold no
    // spaces.
    const QStringList lines{
        line(5, Window2::tr("Zirvo is a nice little application who's main purpose is to calculate Pi. ")),
        QString(),
        line(5, Window2::tr("I added some features to the core functionallity just to have some fun. "
                            "Here are some of the features and actions: ")),
        line(5, Window2::tr("The Options: ")),
        line(10, Window2::tr("Speed slider: Adjusts the speed of the calculation. "
                             "Minimum=1/1000 of a second. Maximum=1 second. ")),
        line(10, Window2::tr("Fastest performance: Makes your computer calculate pi at its "
                             "fastest pssible rate. ")),
        line(10, Window2::tr("Display frequency: Displays the calculation after this many "
                             "calculations have gone by. ")),
        line(5, Window2::tr("Calculate: Starts/resumes calculating pi. ")),
        line(5, Window2::tr("Pause: Pauses the calculation. ")),
        line(5, Window2::tr("Start Over: Starts the calculation from the beggining. ")),
        line(5, Window2::tr("Save: Saves your current pi calculation into a .pi file. ")),
        line(5, Window2::tr("Open: Opens a saved pi file. ")),
        line(5, Window2::tr("Time: Elapsed time calculating the current pi. ")),
        line(5, Window2::tr("Accuracy: This is the last calculation that was computed. ")),
        line(5, Window2::tr("Calculation #: How many calculations have been done. ")),
        QString(),
        line(0, Window2::tr("I used the formula 4(1-1/3+1/5-1/7...+1/(4n-3)-1/(4n-1)) to calculate pi. ")),
        QString(),
        line(0, Window2::tr("Thank you for using Zirvo! ")),
    };
    // Whoever shows the text in a label has to turn the carriage returns into line feeds first, as
    // CreateControls does.
    return lines.join(QLatin1Char('\r'));
}

Window2::Window2()
{
    Layout();
    CreateControls();
}

void Window2::Layout()
{
    // Closing the window deletes the object, so it must be created with new, and a plain pointer
    // to it dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Zirvo Help"));
    setWindowIcon(programIcon());
    // The help text's label ends at 5 + 290 = 295 across and 37 + 405 = 442 down, which leaves a
    // margin of 5 at the right and the bottom.
    resize(300, 447);
    setMinimumSize(64, 64);
    // The controls have fixed geometry and no layout manager, so resizing the window shows more or
    // less of them but does not move them or wrap the text anew.
    setMaximumSize(32000, 32000);
}

void Window2::CreateControls()
{
    // The window is the parent of the controls made here and deletes them with itself.
    auto *text = new QLabel(this);
    text->setObjectName(QStringLiteral("StaticText1"));
    text->setGeometry(5, 37, 290, 405);
    text->setTextFormat(Qt::PlainText);
    // A label breaks lines at line feeds only; plain text keeps every space.
    text->setText(helpText().replace(QLatin1Char('\r'), QLatin1Char('\n')));
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setWordWrap(true);
    setDesignFont(text, 11, DesignFace::Inherited);

    auto *heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("StaticText2"));
    heading->setGeometry(5, 5, 290, 20);
    heading->setTextFormat(Qt::PlainText);
    heading->setText(tr("Zirvo Help"));
    heading->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setDesignFont(heading, 16, DesignFace::Inherited);
    // The pointer has to be set before showHeadingColour runs, which uses it without a check.
    m_heading = heading;
    showHeadingColour();

    auto *separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("Separator1"));
    separator->setGeometry(5, 23, 290, 12);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
}

void Window2::showHeadingColour()
{
    // The heading's grey was chosen for a light window; this one has the desktop's background,
    // on which a dark grey may all but vanish. There it takes the desktop's own text colour.
    const QColor design(0x33, 0x33, 0x33);
    // The background and the fallback text colour come from the window's palette, not the
    // heading's. The heading's own text colour was set by an earlier call and would carry the old
    // choice into the new one.
    const QColor background = palette().color(QPalette::Window);
    const QColor colour = contrastRatio(design, background) >= kTextContrast
                              ? design
                              : standingOut(palette().color(QPalette::WindowText), background, kTextContrast);
    // Only WindowText is set in this fresh palette, so the heading goes on inheriting its other
    // colours from the window.
    QPalette p;
    p.setColor(QPalette::WindowText, colour);
    m_heading->setPalette(p);
}

// Chooses the heading's colour again when the desktop's palette changes while the window is open.
// The null check covers a palette change that arrives before CreateControls has made the heading.
// Setting the heading's palette sends the change event to the label and not to this window, so the
// handler does not set itself off.
void Window2::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_heading)
        showHeadingColour();
}

} // namespace zirvo
