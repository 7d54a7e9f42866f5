// The program from the keyboard and for a screen reader: focus, Copy by the menu's keys, Cut and
// Undo in other windows, F1, the shared menu at opening, the Convergence window's keys and
// place, and what screen readers are told.
#include "support/zirvotest.h"

#include "ui/convergencewindow.h"
#include "ui/window2.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zirvo;

// Drives a new main window by synthetic key presses and checks what follows: focus, run state,
// tier, clipboard and menu ticks. init() runs before each test and replaces m_w, so no test
// inherits the run or settings of the one before. In the program's own windows Ctrl+X starts or
// pauses, Ctrl+Z goes back to tier 1 and Ctrl+F picks the fastest speed; in an unrelated dialog
// the first two stay Cut and Undo. The placement and caption tests take their rows from the _data
// functions, and the caption and role tests query the accessibility interfaces instead of pressing
// keys.
class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void init() { m_w = test::freshMainWindow(); }
    void freshWindowFocusesCalculate();
    void spaceThenSpacePauses();
    void editCopyFromTheMenuKeys();
    void cutAndUndoWorkInOtherWindows();
    void openResetsTheSharedMenu();
    void f1OpensHelp();
    void runKeysWorkFromTheConvergenceWindow();
    void convergencePlacement_data();
    void convergencePlacement();
    void convergenceCanBeMadeSmall();
    void captionsAreLinkedToTheirLabels_data();
    void captionsAreLinkedToTheirLabels();
    void rolesOfLinesAndWindows();

private:
    Window1 *m_w = nullptr;
};

void TestKeyboard::freshWindowFocusesCalculate()
{
    QCOMPARE(QApplication::focusWidget(), m_w->control(QStringLiteral("PushButton1")));
}

// Each start or pause must move the focus from the button just used to its counterpart, so that
// the same key can be pressed again. The run state goes on, off, on, off through the four key
// presses; the last one comes from a text field, which must keep the focus.
void TestKeyboard::spaceThenSpacePauses()
{
    auto *calculate = m_w->control<QPushButton>(QStringLiteral("PushButton1"));
    auto *pause = m_w->control<QPushButton>(QStringLiteral("PushButton2"));
    calculate->setFocus();
    test::pressKey(Qt::Key_Space);
    QVERIFY(m_w->isRunning());
    QCOMPARE(QApplication::focusWidget(), pause);
    test::pressKey(Qt::Key_Space);
    QVERIFY(!m_w->isRunning());
    QCOMPARE(QApplication::focusWidget(), calculate);
    // The menu's key from a focused button hands the focus over the same way.
    test::pressKey(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), pause);
    // Focus elsewhere stays where it is.
    auto *field = m_w->control(QStringLiteral("EditField2"));
    field->setFocus();
    test::pressKey(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!m_w->isRunning());
    QCOMPARE(QApplication::focusWidget(), field);
}

void TestKeyboard::editCopyFromTheMenuKeys()
{
    // The test depends on a working system clipboard, so this comes before anything is put there.
    ZIRVO_REQUIRE_CLIPBOARD();
    auto *edit = m_w->control<QLineEdit>(QStringLiteral("EditField2"));
    edit->setText(QStringLiteral("1234"));
    edit->setFocus();
    // Start 1, length 2: of "1234" this selects "23", so a copy of the whole field would be told
    // apart from a copy of the selection.
    edit->setSelection(1, 2);
    // A known other text, so that the comparison below cannot pass on what an earlier test left
    // behind.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    test::pressKey(Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(QApplication::activePopupWidget()->objectName(), QStringLiteral("EditMenu"));
    // The key goes straight to the popup, because while a menu is open it is the menu, not the
    // field, that takes the keyboard.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_C);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("23"));
    // The field has its focus and its selection back.
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->selectedText(), QStringLiteral("23"));
}

void TestKeyboard::cutAndUndoWorkInOtherWindows()
{
    // The dialog has no tie to the main window, yet Ctrl+X and Ctrl+Z are also keys of the main
    // menu. The line edit has to get them first.
    QDialog dialog; // as a file dialog's name field
    auto *name = new QLineEdit(QStringLiteral("run.pi"), &dialog);
    (new QVBoxLayout(&dialog))->addWidget(name);
    dialog.show();
    dialog.activateWindow();
    // Focus and key presses depend on the active window, so the test waits for the dialog before
    // it sends any.
    QVERIFY(test::waitForActive(&dialog));
    name->setFocus();
    name->selectAll();
    test::pressKey(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(name->text(), QString());
    test::pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(name->text(), QStringLiteral("run.pi"));
    // Had the menu taken Ctrl+X, the main window would now be running.
    QVERIFY(!m_w->isRunning());
    QCOMPARE(m_w->tier(), qint64(1));
    // Cut went to the clipboard, and undo left it there.
    const QString cut = QGuiApplication::clipboard()->text(); // before a probe of the clipboard
    ZIRVO_REQUIRE_CLIPBOARD();
    QCOMPARE(cut, QStringLiteral("run.pi"));
}

// The menu outlives a main window, so ticks and hidden items from one window could show up in the
// next. This leaves a run going at the fastest speed, then opens a new window and expects the idle
// state in both menu and window.
void TestKeyboard::openResetsTheSharedMenu()
{
    m_w->CalculateCalculate_Action();
    m_w->SpeedFastest_Action();
    QVERIFY(!m_w->CalculateCalculate()->isVisible() && m_w->SpeedFastest()->isChecked());
    m_w = test::freshMainWindow(); // the running window closes
    QVERIFY(m_w->CalculateCalculate()->isVisible());
    QVERIFY(!m_w->CalculatePause()->isVisible());
    QVERIFY(!m_w->SpeedFastest()->isChecked());
    QVERIFY(!m_w->control<QCheckBox>(QStringLiteral("CheckBox1"))->isChecked());
}

void TestKeyboard::f1OpensHelp()
{
    test::pressKey(Qt::Key_F1);
    Window2 *help = App::instance()->helpWindow(); // the open one
    QVERIFY(help->isVisible());
    QVERIFY(test::waitForActive(help));
    // The key was pressed in the main window, so the Help window must also come to the front, not
    // just become visible.
    QCOMPARE(QApplication::activeWindow(), help);
    // The menu names the first key.
    QCOMPARE(m_w->HelpZirvoHelp()->shortcut(), QKeySequence(QStringLiteral("Ctrl+?")));
    help->close();
}

// With the Convergence window active, the keys must still act on the main window's calculation.
// The order matters: the last Ctrl+X can only pause if Ctrl+Z and Ctrl+F have left the run going.
void TestKeyboard::runKeysWorkFromTheConvergenceWindow()
{
    m_w->CalculateConvergence_Action();
    auto *c = m_w->convergenceWindow();
    QVERIFY(test::waitForActive(c));
    QCOMPARE(QApplication::activeWindow(), c);
    test::pressKey(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(m_w->isRunning());
    // Steps the calculation by hand instead of waiting for the timer, so that Ctrl+Z has progress
    // to throw away.
    m_w->Timer1_Action();
    test::pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_w->tier(), qint64(1));
    test::pressKey(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(m_w->SpeedFastest()->isChecked());
    test::pressKey(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!m_w->isRunning());
    c->close();
}

void TestKeyboard::convergencePlacement_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("main"); // its frame
    QTest::addColumn<QRect>("expected");
    // The same size that convergencePlacement() passes as the preferred one; rows that expect it
    // unchanged are those where nothing has to shrink.
    const QSize preferred(882, 442);
    // The gap between the windows is 12: the main window ends at 100 + 300 = 400, so the other
    // starts at 412, level with its top.
    QTest::newRow("room on the right") << QRect(0, 0, 1920, 1080) << QRect(100, 100, 300, 340)
                                       << QRect(QPoint(412, 100), preferred);
    // Centred on 1920x1080 neither side holds it whole: a little narrower on the right.
    // clang-format off
    QTest::newRow("centred on 1920x1080: narrower, right") << QRect(0, 0, 1920, 1080) << QRect(810, 370, 300, 340)
                                                           << QRect(1122, 370, 798, 442);
    // Nothing is left on the right, while the left has 980 - 12 = 968 pixels, enough for all 882.
    QTest::newRow("against the right edge: left") << QRect(0, 0, 1280, 1024) << QRect(980, 0, 300, 340)
                                                  << QRect(QPoint(980 - 12 - 882, 0), preferred);
    // Each side has 490 - 12 = 478 pixels, just under the smallest width of 480, so it goes below:
    // 340 + 12 = 352. From x = 490 it would pass the right edge, so it is pushed left to 1280 -
    // 882 = 398.
    QTest::newRow("at the top of 1280x1024: below") << QRect(0, 0, 1280, 1024) << QRect(490, 0, 300, 340)
                                                    << QRect(QPoint(1280 - 882, 352), preferred);
    // clang-format on
    // Centred on 1280x1024 no side holds it whole; below it keeps the most of its size.
    QTest::newRow("centred on 1280x1024: smaller, below")
        << QRect(0, 0, 1280, 1024) << QRect(490, 342, 300, 340) << QRect(398, 694, 882, 330);
    // No side has room even for 480x300: 238 pixels are left beside the main window and 118 above
    // or below. It keeps its full size, starts at the screen's left edge and overlaps the main
    // window.
    QTest::newRow("tiny screen: on it, as little over as it goes")
        << QRect(0, 0, 800, 600) << QRect(250, 130, 300, 340) << QRect(QPoint(0, 130), preferred);
}

void TestKeyboard::convergencePlacement()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, main);
    QFETCH(QRect, expected);
    const QRect r = ConvergenceWindow::placement(main, screen, QMargins(), QSize(882, 442), QSize(480, 300));
    // This row's expected rectangle crosses the main window and is 882 wide on a screen of 800, so
    // neither check can hold for it. Wrapping the tag in a QByteArray compares the characters, not
    // the pointers, and the text must match the row's name exactly.
    if (QTest::currentDataTag() != QByteArray("tiny screen: on it, as little over as it goes")) {
        QVERIFY2(!r.intersects(main), "it covers the main window");
        QVERIFY(screen.contains(r));
    }
    QCOMPARE(r, expected);
}

void TestKeyboard::convergenceCanBeMadeSmall()
{
    m_w->CalculateConvergence_Action();
    auto *c = m_w->convergenceWindow();
    // A window can be held up by its layout's hint or by an explicit minimum; taking the larger in
    // each direction gives the size that really limits it.
    const QSize smallest = c->minimumSizeHint().expandedTo(c->minimumSize());
    QVERIFY2(smallest.width() <= 500 && smallest.height() <= 330,
             qPrintable(QStringLiteral("%1x%2").arg(smallest.width()).arg(smallest.height())));
    c->resize(480, 320);
    // Where the limit is above the request, the limit wins: with a smallest size of 500x300,
    // asking for 480x320 should give 500x320.
    QTRY_COMPARE(c->size(), QSize(480, 320).expandedTo(smallest));
    auto *chart = c->findChild<QWidget *>(QStringLiteral("ConvergenceChart"));
    // Shrinking must not be paid for by the chart, which keeps its own minimum inside the small
    // window.
    QVERIFY(chart->width() >= ConvergenceWindow::kSmallestChart.width());
    QVERIFY(chart->height() >= ConvergenceWindow::kSmallestChart.height());
    c->close();
}

void TestKeyboard::captionsAreLinkedToTheirLabels_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("control");
    // clang-format off
    QTest::newRow("accuracy") << "StaticText8" << "StaticText7";
    QTest::newRow("time") << "StaticText9" << "StaticText10";
    QTest::newRow("calculation number") << "StaticText11" << "StaticText12";
    QTest::newRow("display every") << "StaticText4" << "EditField2";
    // clang-format on
}

// Checks the link from both ends: from the control, Label finds what names it; from the caption,
// Labelled finds what it names. Each relation is a pair of interface and kind, hence first.first.
void TestKeyboard::captionsAreLinkedToTheirLabels()
{
    QFETCH(QString, label);
    QFETCH(QString, control);
    QAccessibleInterface *c = QAccessible::queryAccessibleInterface(m_w->control(control));
    QAccessibleInterface *l = QAccessible::queryAccessibleInterface(m_w->control(label));
    QVERIFY(c && l);
    const auto labelledBy = c->relations(QAccessible::Label);
    QVERIFY(!labelledBy.isEmpty());
    // The first label is the one a screen reader reads with it (the group's title comes after).
    QCOMPARE(labelledBy.first().first->object(), m_w->control(label));
    const auto labels = l->relations(QAccessible::Labelled);
    QVERIFY(!labels.isEmpty());
    QCOMPARE(labels.first().first->object(), m_w->control(control));
}

void TestKeyboard::rolesOfLinesAndWindows()
{
    QAccessibleInterface *line = QAccessible::queryAccessibleInterface(m_w->control(QStringLiteral("Separator1")));
    QCOMPARE(line->role(), QAccessible::Separator);
    App::instance()->AppleAboutZirvo_Action();
    App::instance()->HelpZirvoHelp_Action();
    m_w->CalculateConvergence_Action();
    // inherits() compares full class names, so the namespace is part of each.
    for (const char *name : {"zirvo::AboutWindow", "zirvo::Window2", "zirvo::ConvergenceWindow"}) {
        QWidget *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Closed windows can still be among the top-level widgets, so only a visible one
            // counts.
            if (w->isVisible() && w->inherits(name))
                window = w;
        }
        QVERIFY2(window, name);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(window);
        QCOMPARE(a->role(), QAccessible::Window);
        QCOMPARE(a->text(QAccessible::Name), window->windowTitle());
        // The Help window's line is a separator too.
        for (QFrame *f : window->findChildren<QFrame *>(QStringLiteral("Separator1")))
            QCOMPARE(QAccessible::queryAccessibleInterface(f)->role(), QAccessible::Separator);
        window->close();
    }
}

ZIRVO_TEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
