// SPDX-License-Identifier: MIT
// The fastest-mode thread behind a real window: what the window shows after its passes, how Pause,
// the switch, Start Over and closing end or redirect it, and rapid toggling.
#include "support/appprobe.h"
#include "support/calculationloop.h"
#include "support/controllerprobe.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include "engine/calculation.h"
#include "engine/numtext.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>

using namespace zirvo;

class TestFastest : public QObject {
    Q_OBJECT
private slots:
    void init();

    void fiftyPassesFromAFreshWindow();
    void pauseEndsWithoutAnotherPass();
    void switchingOffHandsOverToTimer1();
    void countStaysEvenAndBelow100_data();
    void countStaysEvenAndBelow100();
    void startOverWhileRunning();
    void rapidToggles_data();
    void rapidToggles();
    void closingWhileRunning_data();
    void closingWhileRunning();
    void aRunThatEndsSaysWhy();

private:
    QCheckBox *fastest() const { return test::control<QCheckBox>(m_w, QStringLiteral("CheckBox1")); }
    QPushButton *button(const char *name) const { return test::control<QPushButton>(m_w, QString::fromLatin1(name)); }
    QString text(const char *name) const
    {
        if (auto *l = m_w->findChild<QLabel *>(QString::fromLatin1(name)))
            return l->text();
        return test::control<QLineEdit>(m_w, QString::fromLatin1(name))->text();
    }
    // Fastest mode on and the calculation running, with the loop well under way.
    bool runFastest();
    // Waits for the thread to end and for the window's refresh that follows.
    bool waitForEnd();
    std::int64_t published() const
    {
        return ControllerProbe::thread(Window1Probe::controller(*m_w))->passesPublished();
    }

    Window1 *m_w = nullptr;
};

void TestFastest::init()
{
    m_w = test::freshMainWindow();
    // The menu bar outlives the windows of earlier tests; a new window starts without the mark.
    Window1Probe::menuItems(*m_w).SpeedFastest->setChecked(false);
}

bool TestFastest::runFastest()
{
    fastest()->click();
    QTest::mouseClick(button("PushButton1"), Qt::LeftButton);
    if (!ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning())
        return false;
    return QTest::qWaitFor([this] { return published() > 4 * Calculate::kBatch; }, 10000);
}

bool TestFastest::waitForEnd()
{
    if (!ControllerProbe::thread(Window1Probe::controller(*m_w))->wait(10000))
        return false;
    // The thread's end reaches the controller as a queued call: deliver it.
    QCoreApplication::sendPostedEvents(&Window1Probe::controller(*m_w));
    return true;
}

void TestFastest::fiftyPassesFromAFreshWindow()
{
    ControllerProbe::thread(Window1Probe::controller(*m_w))->setPassBudget(50);
    fastest()->click();
    QVERIFY(!ControllerProbe::thread(Window1Probe::controller(*m_w))
                 ->isRunning()); // switched on while paused: nothing starts
    QTest::mouseClick(button("PushButton1"), Qt::LeftButton);
    QVERIFY(waitForEnd());

    // 4(1 - 1/3 + 1/5 - ... + 1/201), in the order each step rounds it.
    double v = 4;
    for (qint64 tier = 1; tier < 201; tier += 4)
        v = ((v / 4 - 1.0 / double(tier + 2)) + 1.0 / double(tier + 4)) * 4;
    QCOMPARE(published(), qint64(50));
    QCOMPARE(text("StaticText12"), QStringLiteral("101"));
    QCOMPARE(text("StaticText7"), QStringLiteral("1/201"));
    QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(0));
    QCOMPARE(Window1Probe::tier(*m_w), qint64(201));
    QCOMPARE(text("EditField1"), piText(v));
    QCOMPARE(Window1Probe::ActualPi(*m_w), piText(v));
    QVERIFY(text("EditField1").startsWith(QLatin1String("3.151493401070")));
}

void TestFastest::pauseEndsWithoutAnotherPass()
{
    QVERIFY(runFastest());
    qint64 tier;
    QString pi, shown;
    std::int64_t passes;
    {
        // Held across the click: the state seen here is the one the loop last published.
        ControllerProbe::Section s(ControllerProbe::state(Window1Probe::controller(*m_w)));
        tier = s->tier;
        pi = s->pi.text();
        shown = s->display.text();
        passes = published();
        QTest::mouseClick(button("PushButton2"), Qt::LeftButton);
        QVERIFY(!ControllerProbe::clockTimer(Window1Probe::controller(*m_w))->isActive());
        // The window shows the last pass as soon as Pause returns, before the thread has ended.
        QCOMPARE(text("StaticText7"), QStringLiteral("1/") + QString::number(tier));
        QCOMPARE(text("EditField1"), shown);
    }
    QVERIFY(waitForEnd());
    QCOMPARE(published(), passes);
    QCOMPARE(Window1Probe::tier(*m_w), tier);
    QCOMPARE(Window1Probe::ActualPi(*m_w), pi);
    QCOMPARE(text("StaticText7"), QStringLiteral("1/") + QString::number(tier));
    QCOMPARE(text("StaticText12"), QString::number((tier + 1) / 2));
    QCOMPARE(text("EditField1"), shown);
    QVERIFY(button("PushButton1")->isEnabled());
    QVERIFY(!ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive());
}

void TestFastest::switchingOffHandsOverToTimer1()
{
    test::control<QSlider>(m_w, QStringLiteral("Slider1"))->setValue(20);
    QVERIFY(runFastest());
    QSignalSpy steps(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w)), &PacedTimer::timeout);
    qint64 tier;
    std::int64_t passes;
    {
        ControllerProbe::Section s(ControllerProbe::state(Window1Probe::controller(*m_w)));
        tier = s->tier;
        passes = published();
        fastest()->click();
        QVERIFY(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive());
        QCOMPARE(s->calculationNum, qint64(0));
    }
    QVERIFY(waitForEnd());
    QCOMPARE(published(), passes);
    QCOMPARE(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->interval(), 20);
    QVERIFY(ControllerProbe::clockTimer(Window1Probe::controller(*m_w))->isActive());
    QVERIFY(!button("PushButton1")->isEnabled());
    QCOMPARE(text("EditField2"), QStringLiteral("2"));
    // The paced steps go on from the thread's last pass.
    QVERIFY(QTest::qWaitFor([&] { return steps.size() >= 3; }, 10000));
    QCOMPARE(Window1Probe::tier(*m_w), tier + 4 * qint64(steps.size()));
    QCOMPARE(text("StaticText7"), QStringLiteral("1/") + QString::number(Window1Probe::tier(*m_w)));
}

void TestFastest::countStaysEvenAndBelow100_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("switch while running") << 0;
    QTest::newRow("Fastest command while running") << 1;
    QTest::newRow("switch while paused, then Calculate") << 2;
}

void TestFastest::countStaysEvenAndBelow100()
{
    QFETCH(int, how);
    // A display frequency not reached yet leaves a count that fastest mode must not keep.
    auto *frequency = test::control<QLineEdit>(m_w, QStringLiteral("EditField2"));
    frequency->setText(QStringLiteral("9"));
    QTest::mouseClick(button("PushButton1"), Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        m_w->Timer1_Action();
    QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(6));
    if (how == 2)
        QTest::mouseClick(button("PushButton2"), Qt::LeftButton);
    if (how == 1)
        m_w->SpeedFastest_Action();
    else
        fastest()->click();
    if (how == 2)
        QTest::mouseClick(button("PushButton1"), Qt::LeftButton);
    QVERIFY(ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning());
    QVERIFY(!ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive());

    for (int i = 0; i < 500; ++i) {
        const qint64 count = Window1Probe::CalculationNum(*m_w);
        QVERIFY2(count >= 0 && count < 100 && count % 2 == 0, qPrintable(QString::number(count)));
        QTest::qWait(1);
    }
    QVERIFY(published() > 50);
    QTest::mouseClick(button("PushButton2"), Qt::LeftButton);
    QVERIFY(waitForEnd());
}

void TestFastest::startOverWhileRunning()
{
    QVERIFY(runFastest());
    {
        // Three more passes after Start Over, then the loop stops by its budget.
        ControllerProbe::Section s(ControllerProbe::state(Window1Probe::controller(*m_w)));
        ControllerProbe::thread(Window1Probe::controller(*m_w))->setPassBudget(published() + 3);
        QTest::mouseClick(button("PushButton3"), Qt::LeftButton);
        QCOMPARE(text("EditField1"), QStringLiteral("4"));
        QCOMPARE(text("StaticText7"), QStringLiteral("1/1"));
    }
    QVERIFY(waitForEnd());
    PiValue pi = PiValue::fromText(QStringLiteral("4"));
    std::int64_t tier = 1;
    for (int i = 0; i < 3; ++i)
        seriesStep(tier, pi);
    QCOMPARE(Window1Probe::tier(*m_w), qint64(13));
    QCOMPARE(Window1Probe::ActualPi(*m_w), pi.text());
    QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(6));
    QCOMPARE(text("StaticText7"), QStringLiteral("1/13"));
    QCOMPARE(text("StaticText12"), QStringLiteral("7"));
    QCOMPARE(text("EditField1"), QStringLiteral("4"));
    QVERIFY(!button("PushButton1")->isEnabled());
}

void TestFastest::rapidToggles_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Pause and Calculate") << 0;
    QTest::newRow("switch off and on") << 1;
    QTest::newRow("Fastest command off and on") << 2;
}

void TestFastest::rapidToggles()
{
    QFETCH(int, how);
    QVERIFY(runFastest());
    for (int i = 0; i < 10000; ++i) {
        switch (how) {
        case 0:
            m_w->PushButton2_Action();
            m_w->PushButton1_Action();
            break;
        case 1:
            fastest()->click();
            fastest()->click();
            break;
        case 2:
            m_w->SpeedFastest_Action();
            m_w->SpeedFastest_Action();
            break;
        }
    }
    QVERIFY(fastest()->isChecked());
    QVERIFY(!ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive());
    QVERIFY(ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning());
    QVERIFY(ControllerProbe::thread(Window1Probe::controller(*m_w))->runsStarted() >= 1 &&
            ControllerProbe::thread(Window1Probe::controller(*m_w))->runsStarted() <= 10001);
    // One loop goes on, each published pass after the one before: no step was lost or doubled.
    const std::int64_t after = published();
    QVERIFY(QTest::qWaitFor([&] { return published() > after + 4 * Calculate::kBatch; }, 10000));
    {
        ControllerProbe::Section s(ControllerProbe::state(Window1Probe::controller(*m_w)));
        QCOMPARE(s->tier, 1 + 4 * published());
        QVERIFY(s->calculationNum % 2 == 0 && s->calculationNum < 100);
    }
    QTest::mouseClick(button("PushButton2"), Qt::LeftButton);
    QVERIFY(waitForEnd());
    QVERIFY(ControllerProbe::thread(Window1Probe::controller(*m_w))->isFinished());
    QCOMPARE(Window1Probe::tier(*m_w), 1 + 4 * published());
    QCOMPARE(text("StaticText7"), QStringLiteral("1/") + QString::number(Window1Probe::tier(*m_w)));
}

void TestFastest::closingWhileRunning_data()
{
    QTest::addColumn<bool>("quit");
    QTest::newRow("close box") << false;
    QTest::newRow("Quit") << true;
}

void TestFastest::closingWhileRunning()
{
    QFETCH(bool, quit);
    QVERIFY(runFastest());
    QPointer<Calculate> thread = ControllerProbe::thread(Window1Probe::controller(*m_w));
    QSignalSpy closed(m_w, &Window1::closed);
    if (quit)
        Window1Probe::menuItems(*m_w).FileQuit->trigger();
    else
        m_w->close();
    // Closing waits for the loop.
    QVERIFY(thread);
    QVERIFY(thread->isFinished());
    const std::int64_t passes = thread->passesPublished();
    {
        ControllerProbe::Section s(ControllerProbe::state(Window1Probe::controller(*m_w)));
        QCOMPARE(s->tier, 1 + 4 * passes);
    }
    QCOMPARE(closed.size(), 1);
    QCOMPARE(App::instance()->NumWindows, 0);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!thread);
    QCoreApplication::processEvents();
    QVERIFY(!AppProbe::existingMainWindow(*App::instance()));
    QCOMPARE(App::instance()->NumWindows, 0);
    m_w = nullptr;
}

void TestFastest::aRunThatEndsSaysWhy()
{
    // A fresh fastest run goes to where no term can change the value and stops there by itself:
    // the window is paused, the clock stopped, and a note below says why, without a message box.
    const test::TheJump jump;
    fastest()->click();
    QTest::mouseClick(button("PushButton1"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([this] { return button("PushButton1")->isEnabled(); }, 30000));
    QVERIFY(waitForEnd());
    QVERIFY(!button("PushButton2")->isEnabled());
    QVERIFY(!Window1Probe::isRunning(*m_w));
    QVERIFY(!Window1Probe::controller(*m_w).findChild<QTimer *>(QStringLiteral("Timer2"))->isActive());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    auto *note = m_w->findChild<QLabel *>(QStringLiteral("RunEndNote"));
    QVERIFY(note);
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Finished: no further term can change this value."));
    QVERIFY(!note->toolTip().isEmpty());
    const qint64 end = Window1Probe::tier(*m_w);
    QCOMPARE(end, (qint64(1) << 54) + 1);
    QCOMPARE(text("EditField1"), Window1Probe::ActualPi(*m_w));

    // Calculate again: one more pass, which changes nothing but the count, and the same end.
    const QString value = Window1Probe::ActualPi(*m_w);
    QTest::mouseClick(button("PushButton1"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([this] { return button("PushButton1")->isEnabled(); }, 10000));
    QVERIFY(waitForEnd());
    QCOMPARE(Window1Probe::tier(*m_w), end + 4);
    QCOMPARE(Window1Probe::ActualPi(*m_w), value);
    QVERIFY(note->isVisible());

    // A new calculation takes the note away.
    QTest::mouseClick(button("PushButton3"), Qt::LeftButton);
    QVERIFY(!note->isVisible());
    QCOMPARE(Window1Probe::tier(*m_w), qint64(1));
}

ZIRVO_TEST_MAIN(TestFastest)
#include "test_fastest.moc"
