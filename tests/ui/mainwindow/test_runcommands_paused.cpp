// SPDX-License-Identifier: MIT
// What a paused window leaves running: no timer, and no animation off screen.
#include "runcommandsfixture.h"

#include <QAbstractEventDispatcher>
#include <QImage>
#include <QTimer>
#include <QWidget>

using namespace zirvo;
using namespace zirvo::test;

namespace {

// Counts the timer events that any object receives.
class TimerEventCounter : public QObject {
public:
    TimerEventCounter() { qApp->installEventFilter(this); }
    ~TimerEventCounter() override { qApp->removeEventFilter(this); }
    QStringList receivers;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            receivers << QString::fromLatin1(watched->metaObject()->className()) + u' ' + watched->objectName();
        return false;
    }
};

} // namespace

class TestPausedWindow : public QObject, public RunCommandsFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void pausedWindowWakesNoTimer_data();
    void pausedWindowWakesNoTimer();
    void spinnerAnimatesOnlyOnScreen();
};

void TestPausedWindow::pausedWindowWakesNoTimer_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("fresh window") << "";
    QTest::newRow("after a paced run") << "paced";
    QTest::newRow("after a fastest run") << "fastest";
    QTest::newRow("after a run, options folded") << "folded";
}

void TestPausedWindow::pausedWindowWakesNoTimer()
{
    QFETCH(QString, before);

    if (before == u"folded")
        m_w->AppleHideOptions_Action();
    if (!before.isEmpty()) {
        c<QSlider>("Slider1")->setValue(5);
        if (before == u"fastest")
            c<QCheckBox>("CheckBox1")->setChecked(true);
        QTest::mouseClick(c<QPushButton>("PushButton1"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Window1Probe::tier(*m_w) > 9, 10000);
        QTest::mouseClick(c<QPushButton>("PushButton2"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning(), 10000);
        QTest::qWait(50); // the end of the thread's run is delivered
    }
    verifyLook(false);

    QList<QObject *> tree = m_w->findChildren<QObject *>();
    tree.prepend(m_w);
    QStringList active;
    for (QObject *o : tree) {
        if (auto *t = qobject_cast<QTimer *>(o); t && t->isActive())
            active << o->objectName() + QStringLiteral(" (a running QTimer)");
        if (!QAbstractEventDispatcher::instance()->registeredTimers(o).isEmpty())
            active << QString::fromLatin1(o->metaObject()->className()) + u' ' + o->objectName();
    }
    QVERIFY2(active.isEmpty(), qPrintable(active.join(QStringLiteral(", "))));

    // And none wakes up, including those no object of the window owns. The last frame drawn may
    // still be followed once by the platform's own check of it (Qt's Wayland client looks a tenth
    // of a second on whether the compositor took it, later where the compositor is slow to take
    // it on a busy machine): that passes first.
    QTest::qWait(1000);
    TimerEventCounter counter;
    QTest::qWait(300);
    QVERIFY2(counter.receivers.isEmpty(), qPrintable(counter.receivers.join(QStringLiteral(", "))));
}

void TestPausedWindow::spinnerAnimatesOnlyOnScreen()
{
    QWidget window;
    auto *busy = new ChasingArrows(&window);
    busy->setGeometry(0, 0, 16, 16);
    busy->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!busy->isAnimating());
    busy->show();
    QVERIFY(busy->isAnimating());
    window.hide(); // minimised or closed: nobody sees it
    QVERIFY(!busy->isAnimating());
    window.show();
    QVERIFY(busy->isAnimating());
    busy->hide();
    QVERIFY(!busy->isAnimating());
    // Shown while its window is hidden: it waits until the window is on screen.
    window.hide();
    busy->show();
    QVERIFY(!busy->isAnimating());
    window.show();
    QVERIFY(busy->isAnimating());

    // While it animates, its picture moves on.
    const QImage first = busy->grab().toImage();
    QTRY_VERIFY_WITH_TIMEOUT(busy->grab().toImage() != first, 5000);
}

ZIRVO_TEST_MAIN(TestPausedWindow)
#include "test_runcommands_paused.moc"
