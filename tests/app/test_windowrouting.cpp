// SPDX-License-Identifier: MIT
// About, Help, Convergence and Close: one instance of each window, brought forward when chosen
// again, and Close acting on whichever window is in front, the Convergence window's help too,
// with no window's own key standing in its way (Qt warns of a key two shortcuts claim, and any
// such warning fails the test).
#include "support/convergencewindowprobe.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include "ui/aboutwindow.h"
#include "ui/convergence/convergencewindow.h"
#include "ui/window2.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace zirvo;

class TestWindowRouting : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Ambiguous shortcut")));
        m_w = test::freshMainWindow();
    }
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != m_w && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void oneWindowEach_data();
    void oneWindowEach();
    void closeActsOnTheFrontWindow_data();
    void closeActsOnTheFrontWindow();
    void closeActsOnTheConvergenceHelp();
    void noWindowTakesTheCloseKey();
    void bothStayOpenWhileRunning();

private:
    // Matching goes by meta-object name, so cls needs its namespace, and subclasses match too. The
    // list is built anew on each call, so a closed window drops out.
    static QList<QWidget *> windowsOf(const char *cls)
    {
        QList<QWidget *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits(cls) && !w->testAttribute(Qt::WA_WState_Hidden) && w->isVisible())
                found << w;
        return found;
    }
    Window1 *m_w = nullptr;
};

void TestWindowRouting::oneWindowEach_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("cls");
    // clang-format off
    QTest::newRow("About") << "AppleAboutZirvo" << "zirvo::AboutWindow";
    QTest::newRow("Help") << "HelpZirvoHelp" << "zirvo::Window2";
    QTest::newRow("Convergence") << "CalculateConvergence" << "zirvo::ConvergenceWindow";
    // clang-format on
}

void TestWindowRouting::oneWindowEach()
{
    QFETCH(QString, item);
    QFETCH(QString, cls);
    // Kept in a local because constData() points into it for the rest of the test.
    const QByteArray c = cls.toLatin1();
    test::menuItem(m_w, item)->trigger();
    QCOMPARE(windowsOf(c.constData()).size(), 1);
    QWidget *first = windowsOf(c.constData()).first();
    QVERIFY(test::waitForActive(first));
    // The main window must be in front first, or the last check would pass even if the second
    // trigger did nothing.
    m_w->activateWindow();
    QVERIFY(test::waitForActive(m_w));
    test::menuItem(m_w, item)->trigger();
    QCOMPARE(windowsOf(c.constData()).size(), 1);
    // A count of 1 would also fit a window closed and replaced; the same pointer rules that out.
    QCOMPARE(windowsOf(c.constData()).first(), first);
    QVERIFY(test::waitForActive(first)); // brought to the front
    QCOMPARE(App::instance()->NumWindows, 1);
}

void TestWindowRouting::closeActsOnTheFrontWindow_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<int>("key"); // its shortcut, with Ctrl
    // clang-format off
    QTest::newRow("About") << "AppleAboutZirvo" << "zirvo::AboutWindow" << int(Qt::Key_Slash);
    QTest::newRow("Help") << "HelpZirvoHelp" << "zirvo::Window2" << int(Qt::Key_Question);
    QTest::newRow("Convergence") << "CalculateConvergence" << "zirvo::ConvergenceWindow" << int(Qt::Key_G);
    // clang-format on
}

void TestWindowRouting::closeActsOnTheFrontWindow()
{
    QFETCH(QString, item);
    QFETCH(QString, cls);
    QFETCH(int, key);
    const QByteArray c = cls.toLatin1();
    // Set up before anything opens, so a quit at any later step is counted.
    QSignalSpy quits(App::instance(), &QCoreApplication::aboutToQuit);
    test::menuItem(m_w, item)->trigger();
    QWidget *other = windowsOf(c.constData()).first();
    QVERIFY(test::waitForActive(other));
    // Ctrl+W in the front window closes only it: the program keeps running.
    test::pressKey(Qt::Key_W, Qt::ControlModifier);
    QVERIFY(windowsOf(c.constData()).isEmpty());
    QVERIFY(m_w->isVisible());
    QCOMPARE(App::instance()->NumWindows, 1);
    // Lets a quit that was only queued arrive before the count is read.
    QCoreApplication::processEvents();
    QCOMPARE(quits.size(), 0);
    // The shortcuts open the windows too.
    m_w->activateWindow();
    QVERIFY(test::waitForActive(m_w));
    test::pressKey(Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(windowsOf(c.constData()).size(), 1);
    QVERIFY(test::waitForActive(windowsOf(c.constData()).first()));
}

void TestWindowRouting::closeActsOnTheConvergenceHelp()
{
    Window1Probe::menuItems(*m_w).CalculateConvergence->trigger();
    ConvergenceWindow *c = m_w->convergenceWindow();
    QVERIFY(test::waitForActive(c));
    test::pressKey(Qt::Key_F1);
    QPointer<QWidget> help = ConvergenceWindowProbe::helpWindow(*c);
    QVERIFY(help && help->isVisible());
    // Its window counts as active while the window it belongs to is: wait for the program's own.
    QVERIFY(test::waitForActive(help));
    QTRY_COMPARE(QApplication::activeWindow(), help.data());
    // Ctrl+W closes the help in front, and only it.
    test::pressKey(Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!help);
    QVERIFY(c->isVisible());
    QVERIFY(m_w->isVisible());
    // Then the Convergence window, once it is in front again.
    c->activateWindow();
    QVERIFY(test::waitForActive(c));
    test::pressKey(Qt::Key_W, Qt::ControlModifier);
    QVERIFY(windowsOf("zirvo::ConvergenceWindow").isEmpty());
    QVERIFY(m_w->isVisible());
    QCOMPARE(App::instance()->NumWindows, 1);
}

void TestWindowRouting::noWindowTakesTheCloseKey()
{
    // Every window open, the Convergence window's help too.
    Window1Probe::menuItems(*m_w).AppleAboutZirvo->trigger();
    Window1Probe::menuItems(*m_w).HelpZirvoHelp->trigger();
    Window1Probe::menuItems(*m_w).CalculateConvergence->trigger();
    m_w->convergenceWindow()->showHelp();
    QVERIFY(ConvergenceWindowProbe::helpWindow(*m_w->convergenceWindow()));
    // Ctrl+W, and the platform's Close key, which is Ctrl+W on Linux desktops (the offscreen
    // platform used here has Windows' Ctrl+F4): File > Close's alone. A window that takes one for
    // itself makes it ambiguous there, and then neither acts.
    QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    closeKeys << QKeySequence(Qt::CTRL | Qt::Key_W);
    const QAction *close = Window1Probe::menuItems(*m_w).FileClose;
    QVERIFY(close->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)));
    int windows = 0;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        ++windows;
        QList<QAction *> actions = top->findChildren<QAction *>();
        actions << top->actions();
        for (const QAction *a : std::as_const(actions)) {
            if (a == close)
                continue;
            for (const QKeySequence &key : a->shortcuts())
                QVERIFY2(!closeKeys.contains(key), qPrintable(top->objectName() + QStringLiteral(": ") +
                                                              a->objectName() + u' ' + key.toString()));
        }
    }
    QCOMPARE(windows, 5);
}

void TestWindowRouting::bothStayOpenWhileRunning()
{
    m_w->PushButton1_Action();
    Window1Probe::menuItems(*m_w).AppleAboutZirvo->trigger();
    Window1Probe::menuItems(*m_w).HelpZirvoHelp->trigger();
    Window1Probe::menuItems(*m_w).CalculateConvergence->trigger();
    QCOMPARE(windowsOf("zirvo::AboutWindow").size(), 1);
    QCOMPARE(windowsOf("zirvo::Window2").size(), 1);
    QCOMPARE(windowsOf("zirvo::ConvergenceWindow").size(), 1);
    m_w->Timer1_Action();
    QCOMPARE(Window1Probe::tier(*m_w), qint64(5));
    QVERIFY(Window1Probe::isRunning(*m_w));
    m_w->PushButton2_Action();
}

ZIRVO_TEST_MAIN(TestWindowRouting)
#include "test_windowrouting.moc"
