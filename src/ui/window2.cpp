#include "ui/window2.h"

#include "ui/icon.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QStringList>

namespace zirvo {

namespace {

QPointer<Window2> s_open;

void setPixelSize(QWidget *w, int pixelSize)
{
    QFont font = w->font();
    font.setPixelSize(pixelSize); // the sizes are points of a 72-dpi design
    w->setFont(font);
}

} // namespace

QString helpText()
{
    // Every non-empty line ends with a space; the indents are part of the text.
    static const QString text = QStringList{
        QStringLiteral("     Zirvo is a nice little application who's main purpose is to calculate Pi. "),
        QString(),
        QStringLiteral("     I added some features to the core functionallity just to have some fun. "
                       "Here are some of the features and actions: "),
        QStringLiteral("     The Options: "),
        QStringLiteral("          Speed slider: Adjusts the speed of the calculation. "
                       "Minimum=1/1000 of a second. Maximum=1 second. "),
        QStringLiteral("          Fastest performance: Makes your computer calculate pi at its "
                       "fastest pssible rate. "),
        QStringLiteral("          Display frequency: Displays the calculation after this many "
                       "calculations have gone by. "),
        QStringLiteral("     Calculate: Starts/resumes calculating pi. "),
        QStringLiteral("     Pause: Pauses the calculation. "),
        QStringLiteral("     Start Over: Starts the calculation from the beggining. "),
        QStringLiteral("     Save: Saves your current pi calculation into a .pi file. "),
        QStringLiteral("     Open: Opens a saved pi file. "),
        QStringLiteral("     Time: Elapsed time calculating the current pi. "),
        QStringLiteral("     Accuracy: This is the last calculation that was computed. "),
        QStringLiteral("     Calculation #: How many calculations have been done. "),
        QString(),
        QStringLiteral("I used the formula 4(1-1/3+1/5-1/7...+1/(2n-1)-1/(2n-1)) to calculate pi. "),
        QString(),
        QStringLiteral("Thank you for using Zirvo! "),
    }.join(QLatin1Char('\r'));
    return text;
}

Window2 *Window2::obtain()
{
    if (!s_open)
        s_open = new Window2;
    return s_open;
}

Window2::Window2()
{
    Layout();
    CreateControls();
}

void Window2::Layout()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Zirvo Help"));
    setWindowIcon(programIcon());
    resize(300, 447);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
}

void Window2::CreateControls()
{
    auto *text = new QLabel(this);
    text->setObjectName(QStringLiteral("StaticText1"));
    text->setGeometry(5, 37, 290, 405);
    text->setTextFormat(Qt::PlainText);
    // A label breaks lines at line feeds only; plain text keeps every space.
    text->setText(helpText().replace(QLatin1Char('\r'), QLatin1Char('\n')));
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setWordWrap(true);
    setPixelSize(text, 11);

    auto *heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("StaticText2"));
    heading->setGeometry(5, 5, 290, 20);
    heading->setTextFormat(Qt::PlainText);
    heading->setText(QStringLiteral("Zirvo Help"));
    heading->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setPixelSize(heading, 16);
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, QColor(0x33, 0x33, 0x33));
    heading->setPalette(palette);

    auto *separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("Separator1"));
    separator->setGeometry(5, 23, 290, 12);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
}

} // namespace zirvo
