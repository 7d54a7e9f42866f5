// SPDX-License-Identifier: MIT
#include "support/zirvotest.h"
#include "ui/window2.h"

#include <QApplication>
#include <QColor>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

using namespace zirvo;

// Drives the application's Help window through App::instance()->helpWindow() and compares it, and
// the string from helpText(), with fixed expectations. The slots fetch the window themselves and
// leave it open; cleanup(), which Qt Test runs after each test function and each data row, closes
// and deletes it, so the next helpWindow() call has to build a new one. The text exists in two
// forms: helpText() parts its lines with '\r', while the label holds them parted by '\n', and the
// tests split each form by its own separator before comparing.
class TestHelpWindow : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void oneWindowAtATime();
    void windowSettings();
    void controls();
    void helpTextLines_data();
    void helpTextLines();
    void helpTextForm();
    void helpFormulaIsTheSeries();
    void helpTextIsShownLineByLine();
    void helpTextFitsItsLabel();
};

void TestHelpWindow::cleanup()
{
    // topLevelWidgets() returns a list of its own, so closing windows does not disturb the loop.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
    // A window with WA_DeleteOnClose is deleted through a posted event. No event loop delivers
    // that event here, so it is sent by hand; without this the closed window would still be
    // counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestHelpWindow::oneWindowAtATime()
{
    // The QPointer turns null when the window is destroyed, which is how the deletion is seen
    // further down.
    QPointer<Window2> first = App::instance()->helpWindow();
    QVERIFY(first);
    QVERIFY(!first->isVisible()); // showing is the caller's step
    QCOMPARE(App::instance()->helpWindow(), first.data());

    first->show();
    QCOMPARE(App::instance()->helpWindow(), first.data());
    // Equal pointers alone would not reveal a spare window built and dropped along the way; the
    // count does.
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);

    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull()); // closing deletes it
    // The old address may be used again for the new window, so the two pointers are not compared.
    // That the new one is hidden and is the sole top-level widget is checked instead.
    Window2 *second = App::instance()->helpWindow();
    QVERIFY(second);
    QVERIFY(!second->isVisible());
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
}

void TestHelpWindow::windowSettings()
{
    Window2 *w = App::instance()->helpWindow();
    QVERIFY(w->isWindow());
    QCOMPARE(w->size(), QSize(300, 447));
    QCOMPARE(w->minimumSize(), QSize(64, 64));
    QCOMPARE(w->maximumSize(), QSize(32000, 32000));
    QCOMPARE(w->windowTitle(), QStringLiteral("Zirvo Help"));
    QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!w->windowIcon().isNull());
}

void TestHelpWindow::controls()
{
    Window2 *w = App::instance()->helpWindow();

    auto *text = w->findChild<QLabel *>(QStringLiteral("StaticText1"));
    QVERIFY(text);
    QCOMPARE(text->parentWidget(), w);
    // The text starts at y = 37 and is 405 high, so it ends at 442 and leaves 5 of the window's
    // 447 pixels below it. Across, 5 + 290 leaves 5 of 300. A change of the window's size has to
    // be matched here.
    QCOMPARE(text->geometry(), QRect(5, 37, 290, 405));
    QCOMPARE(text->font().pixelSize(), 11);
    QVERIFY(text->wordWrap());
    QCOMPARE(int(text->alignment()), int(Qt::AlignLeft | Qt::AlignTop));

    auto *heading = w->findChild<QLabel *>(QStringLiteral("StaticText2"));
    QVERIFY(heading);
    QCOMPARE(heading->parentWidget(), w);
    QCOMPARE(heading->geometry(), QRect(5, 5, 290, 20));
    QCOMPARE(heading->text(), QStringLiteral("Zirvo Help"));
    QCOMPARE(heading->font().pixelSize(), 16);
    QCOMPARE(heading->palette().color(QPalette::WindowText), QColor(0x33, 0x33, 0x33));
    QVERIFY(QFontMetrics(heading->font()).height() <= heading->height());

    auto *separator = w->findChild<QFrame *>(QStringLiteral("Separator1"));
    QVERIFY(separator);
    // QLabel derives from QFrame, so the search above would also accept a label of this name.
    QVERIFY(!qobject_cast<QLabel *>(separator));
    QCOMPARE(separator->parentWidget(), w);
    QCOMPARE(separator->geometry(), QRect(5, 23, 290, 12));
    QCOMPARE(separator->frameShape(), QFrame::HLine);

    // In creation order: the text, the heading, the separator.
    const QObjectList children = w->children();
    // The order also decides painting: later siblings lie over earlier ones. The heading covers
    // rows 5 to 24 and the separator 23 to 34, so the separator is on top in the two rows they
    // share.
    QVERIFY(children.indexOf(text) < children.indexOf(heading));
    QVERIFY(children.indexOf(heading) < children.indexOf(separator));
    for (QWidget *c :
         {static_cast<QWidget *>(text), static_cast<QWidget *>(heading), static_cast<QWidget *>(separator)}) {
        // The window is not shown in this test, so isVisible() would be false for its children.
        // isVisibleTo() tells whether they would appear along with it.
        QVERIFY(c->isVisibleTo(w));
        QVERIFY(c->isEnabled());
        QVERIFY(c->toolTip().isEmpty());
    }
}

void TestHelpWindow::helpTextLines_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");

    // Rows are compared exactly, so the spelling, the leading spaces and the trailing space all
    // count. Neighbouring literals with no comma between them join into one line; a comma added or
    // lost there shifts the numbers of the lines after it.
    const QString lines[] = {
        "     Zirvo is a nice little application who's main purpose is to calculate Pi. ",
        "",
        "     I added some features to the core functionallity just to have some fun. Here are "
        "some of the features and actions: ",
        "     The Options: ",
        "          Speed slider: Adjusts the speed of the calculation. Minimum=1/1000 of a "
        "second. Maximum=1 second. ",
        "          Fastest performance: Makes your computer calculate pi at its fastest pssible "
        "rate. ",
        "          Display frequency: Displays the calculation after this many calculations have "
        "gone by. ",
        "     Calculate: Starts/resumes calculating pi. ",
        "     Pause: Pauses the calculation. ",
        "     Start Over: Starts the calculation from the beggining. ",
        "     Save: Saves your current pi calculation into a .pi file. ",
        "     Open: Opens a saved pi file. ",
        "     Time: Elapsed time calculating the current pi. ",
        "     Accuracy: This is the last calculation that was computed. ",
        "     Calculation #: How many calculations have been done. ",
        "",
        "I used the formula 4(1-1/3+1/5-1/7...+1/(4n-3)-1/(4n-1)) to calculate pi. ",
        "",
        "Thank you for using Zirvo! ",
    };
    int n = 0;
    for (const QString &text : lines) {
        // Counted up before use, so rows are numbered from 1 and helpTextLines() takes 1 off for
        // the index.
        ++n;
        QTest::addRow("line %d", n) << n << text;
    }
}

void TestHelpWindow::helpTextLines()
{
    QFETCH(int, line);
    QFETCH(QString, text);
    const QStringList lines = helpText().split(QLatin1Char('\r'));
    QCOMPARE(lines.size(), 19);
    QCOMPARE(lines.at(line - 1), text);
}

void TestHelpWindow::helpTextForm()
{
    const QString text = helpText();
    // 18 separators make 19 lines, so the text has no '\r' after its last line.
    QCOMPARE(text.count(QLatin1Char('\r')), 18);
    QVERIFY(!text.contains(QLatin1Char('\n')));

    // Indents of 5 or 10 spaces on lines 1 and 3 to 15, none on 17 and 19.
    const QStringList lines = text.split(QLatin1Char('\r'));
    // The character at index 5 is the sixth; when it is not a space, the indent is exactly five
    // and not merely at least five.
    for (int n : {1, 3, 4, 8, 9, 10, 11, 12, 13, 14, 15})
        QVERIFY2(lines.at(n - 1).startsWith(QLatin1String("     ")) && lines.at(n - 1).at(5) != QLatin1Char(' '),
                 qPrintable(QStringLiteral("line %1").arg(n)));
    for (int n : {5, 6, 7})
        QVERIFY2(lines.at(n - 1).startsWith(QString(10, QLatin1Char(' '))) &&
                     lines.at(n - 1).at(10) != QLatin1Char(' '),
                 qPrintable(QStringLiteral("line %1").arg(n)));
    for (int n : {17, 19})
        QVERIFY(!lines.at(n - 1).startsWith(QLatin1Char(' ')));
}

void TestHelpWindow::helpFormulaIsTheSeries()
{
    // The general pair of terms must give the terms written out before it: 1 and 3 for n = 1,
    // 5 and 7 for n = 2. A pair whose terms cancel (the same denominator twice) sums to 4.
    const QRegularExpression formula(
        QStringLiteral(R"(4\(1-1/3\+1/5-1/7\.\.\.\+1/\((\d+)n-(\d+)\)-1/\((\d+)n-(\d+)\)\))"));
    const QRegularExpressionMatch m = formula.match(helpText());
    QVERIFY2(m.hasMatch(), "no formula of that form in the help text");
    // Groups 1 and 2 hold the numbers of the added term, groups 3 and 4 those of the subtracted
    // one. With "4n-3" captured, term(1, 2) is 4 * 2 - 3 = 5.
    const auto term = [&](int group, int n) { return m.captured(group).toInt() * n - m.captured(group + 1).toInt(); };
    // Two values of n are enough to fix both numbers of a term: a - b = 1 and 2a - b = 5 hold only
    // for a = 4 and b = 3.
    for (int n = 1; n <= 2; ++n) {
        QCOMPARE(term(1, n), 4 * n - 3);
        QCOMPARE(term(3, n), 4 * n - 1);
    }
}

void TestHelpWindow::helpTextIsShownLineByLine()
{
    auto *label = App::instance()->helpWindow()->findChild<QLabel *>(QStringLiteral("StaticText1"));
    QVERIFY(label);
    // Plain text keeps every space and has no markup to interpret.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // Comparing the split lists leaves the separators out of it. A label that still held '\r'
    // would give a single entry against 19.
    QCOMPARE(label->text().split(QLatin1Char('\n')), helpText().split(QLatin1Char('\r')));
}

void TestHelpWindow::helpTextFitsItsLabel()
{
    auto *label = App::instance()->helpWindow()->findChild<QLabel *>(QStringLiteral("StaticText1"));
    QVERIFY(label);
    // The label's room is fixed at the geometry checked in controls(), so a longer text or a wider
    // font has to fail here instead of being cut off at the label's edge.
    const QRect needed = test::wrappedTextNeeds(label);
    QVERIFY2(needed.height() <= label->height() && needed.width() <= label->width(),
             qPrintable(QStringLiteral("needs %1 x %2").arg(needed.width()).arg(needed.height())));
}

ZIRVO_BARE_TEST_MAIN(TestHelpWindow)
#include "test_helpwindow.moc"
