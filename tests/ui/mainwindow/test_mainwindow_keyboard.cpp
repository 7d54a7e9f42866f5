// SPDX-License-Identifier: MIT
// The main window by the keyboard: the edit keys, Return, closing, typing and the tab order.
#include "support/controllerprobe.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include "ui/mainwindow/menubar1.h"
#include "ui/mainwindow/window1controls.h"
#include "ui/widgets/chasingarrows.h"
#include "ui/widgets/disclosuretriangle.h"
#include "ui/widgets/littlearrows.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

#include <map>
#include <vector>

using namespace zirvo;

// Drives the window with key presses, menu triggers and close requests, and checks the result in
// the calculation state, the clipboard, the focus or the exit status of the event loop. Each test
// and each data row starts from a fresh, paused window made by init(), so the first Ctrl+X or
// Return starts the calculation and the next one pauses it. Key presses depend on the focus, so
// the tests set it before they send any. The closing test runs a real event loop and leaves its
// window closed.
class TestMainWindowKeyboard : public QObject {
    Q_OBJECT
private slots:
    void init() { m_w = test::freshMainWindow(); }

    void ctrlXAndZReachTheMenuFromAField_data();
    void ctrlXAndZReachTheMenuFromAField();
    void ctrlCCopiesTheSelection();
    void editCopyCopiesTheFocusedField();
    void returnClicksTheEnabledDefaultButton();
    void closingQuits_data();
    void closingQuits();
    void approximationIsReadOnly();
    void tabOrderFollowsTheWindow();

private:
    Window1 *m_w = nullptr;
};

// One field can be edited and the other is read-only; the shortcuts must get past both.
void TestMainWindowKeyboard::ctrlXAndZReachTheMenuFromAField_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("display frequency") << "EditField2";
    QTest::newRow("approximation") << "EditField1";
}

// Ctrl+X and Ctrl+Z mean cut and undo to a line edit but Calculate and Start Over to the menu. All
// the text is selected first, so a cut would be seen as an emptied field.
void TestMainWindowKeyboard::ctrlXAndZReachTheMenuFromAField()
{
    QFETCH(QString, field);
    auto *edit = test::control<QLineEdit>(m_w, field);
    edit->setFocus();
    edit->selectAll();
    const QString before = edit->text();
    // Without the focus in the field, the keys would reach the menu anyway and the test would
    // prove nothing.
    QCOMPARE(QApplication::focusWidget(), edit);
    test::pressKey(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(Window1Probe::isRunning(*m_w));
    QCOMPARE(edit->text(), before); // not cut
    // One step made by hand takes tier from 1 to 5, which gives Start Over something to reset.
    m_w->Timer1_Action();
    QCOMPARE(Window1Probe::tier(*m_w), qint64(5));
    test::pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Window1Probe::tier(*m_w), qint64(1)); // Start Over, not undo
    // Start Over puts the starting value back in EditField1 and leaves the display frequency as it
    // was.
    QCOMPARE(edit->text(), field == u"EditField1" ? QStringLiteral("4") : before);
    // The same key now pauses, which also shows that Start Over left the calculation running: in a
    // stopped window this press would have started it.
    test::pressKey(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!Window1Probe::isRunning(*m_w));
}

void TestMainWindowKeyboard::ctrlCCopiesTheSelection()
{
    ZIRVO_REQUIRE_CLIPBOARD();
    auto *edit = test::control<QLineEdit>(m_w, QStringLiteral("EditField2"));
    edit->setFocus();
    edit->selectAll();
    // Known text goes in first, so a "2" left on the clipboard by something else cannot pass for a
    // copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    test::pressKey(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2"));
}

// Takes the menu's way instead of the key. The command has to find the focused field by itself,
// and a read-only field must still allow copying.
void TestMainWindowKeyboard::editCopyCopiesTheFocusedField()
{
    ZIRVO_REQUIRE_CLIPBOARD();
    auto *edit = test::control<QLineEdit>(m_w, QStringLiteral("EditField1"));
    edit->setFocus();
    edit->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    Window1Probe::menuItems(*m_w).EditCopy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("4"));
}

// The focus is in a field, not on a button, so Return has to be passed on. It clicks whichever
// default button is enabled: Calculate at first, then Pause.
void TestMainWindowKeyboard::returnClicksTheEnabledDefaultButton()
{
    test::control(m_w, QStringLiteral("EditField2"))->setFocus();
    test::pressKey(Qt::Key_Return);
    QVERIFY(Window1Probe::isRunning(*m_w));
    test::pressKey(Qt::Key_Return);
    QVERIFY(!Window1Probe::isRunning(*m_w));
}

void TestMainWindowKeyboard::closingQuits_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("close box") << 0;
    QTest::newRow("File > Close") << 1;
    QTest::newRow("Ctrl+W") << 2;
    QTest::newRow("Quit") << 3;
}

// Each way of closing the only window must end the application normally, with closed sent exactly
// once and the window count back at 0.
void TestMainWindowKeyboard::closingQuits()
{
    QFETCH(int, how);
    QSignalSpy quits(App::instance(), &QCoreApplication::aboutToQuit);
    QSignalSpy closed(m_w, &Window1::closed);
    // The quit request is only seen by a running event loop.
    QTimer::singleShot(0, m_w, [this, how] {
        switch (how) {
        case 0:
            m_w->close();
            break;
        case 1:
            Window1Probe::menuItems(*m_w).FileClose->trigger();
            break;
        case 2:
            test::pressKey(Qt::Key_W, Qt::ControlModifier);
            break;
        case 3:
            Window1Probe::menuItems(*m_w).FileQuit->trigger();
            break;
        }
    });
    // Ends the loop with 99 if the window does not quit within five seconds, so a failure shows up
    // as a wrong status instead of a test that hangs.
    QTimer::singleShot(5000, App::instance(), [] { QCoreApplication::exit(99); });
    const int status = QCoreApplication::exec();
    QCOMPARE(status, 0);
    QCOMPARE(closed.size(), 1);
    QCOMPARE(App::instance()->NumWindows, 0);
}

// Typing at any place in the field would change the text, so an unchanged "4" shows that the keys
// were refused.
void TestMainWindowKeyboard::approximationIsReadOnly()
{
    auto *edit = test::control<QLineEdit>(m_w, QStringLiteral("EditField1"));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("123"));
    QCOMPARE(edit->text(), QStringLiteral("4"));
}

// Walks the window with Tab and compares the whole sequence, so a wrong stop is shown together
// with its neighbours.
void TestMainWindowKeyboard::tabOrderFollowsTheWindow()
{
    // The order is that of the eye, not of the control table: the value, the options from top to
    // bottom, then the buttons row by row from the left.
    const QStringList expected = {QStringLiteral("EditField1"),  QStringLiteral("DisclosureTriangle1"),
                                  QStringLiteral("Slider1"),     QStringLiteral("CheckBox1"),
                                  QStringLiteral("EditField2"),  QStringLiteral("LittleArrows1"),
                                  QStringLiteral("PushButton3"), QStringLiteral("PushButton1"),
                                  QStringLiteral("PushButton4"), QStringLiteral("PushButton5")};
    test::control(m_w, QStringLiteral("EditField1"))->setFocus();
    // The starting field is entered by hand, so ten names need only nine presses of Tab.
    QStringList seen{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < expected.size(); ++i) {
        test::pressKey(Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    // Pause is disabled in a paused window, so the keyboard passes over it.
    QCOMPARE(seen, expected);
}

ZIRVO_TEST_MAIN(TestMainWindowKeyboard)
#include "test_mainwindow_keyboard.moc"
