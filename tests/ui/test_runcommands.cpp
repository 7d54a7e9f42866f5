// Running the calculation: Calculate, Pause and Start Over, the paced step with its display
// refresh, the clock, and what a paused window leaves running (nothing).
#include "support/controllerprobe.h"
#include "support/zirvotest.h"

#include "core/numtext.h"
#include "ui/widgets/chasingarrows.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QWidget>

using namespace zirvo;

namespace {

// The approximation after n steps from "4" and tier 1, worked out here from the series itself:
// every step reads the text back, divides by 4, subtracts 1/a, adds 1/b and multiplies by 4.
QString expectedPi(int steps)
{
    if (steps == 0)
        return QStringLiteral("4");
    QString text = QStringLiteral("4");
    std::int64_t tier = 1;
    for (int i = 0; i < steps; ++i) {
        const double v = textToNumber(text);
        const double a = double(tier + 2);
        const double b = double(tier + 4);
        text = piText(((v / 4 - 1 / a) + 1 / b) * 4);
        tier += 4;
    }
    return text;
}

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

class TestRunCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void displayRefresh_data();
    void displayRefresh();
    void pacedRunThroughTheRealTimer();
    void catchUpFiringsAreWholeSteps();

    void clock_data();
    void clock();
    void clockRunsThroughTheRealTimer();

    void looks_data();
    void looks();

    void startOver_data();
    void startOver();

    void pausedWindowWakesNoTimer_data();
    void pausedWindowWakesNoTimer();
    void spinnerAnimatesOnlyOnScreen();

private:
    template <typename T = QWidget> T *c(const char *name) const
    {
        return test::control<T>(m_w, QString::fromLatin1(name));
    }
    QString text(const char *name) const;
    void command(const QString &how, bool calculate);
    void verifyLook(bool running);

    Window1 *m_w = nullptr;
};

void TestRunCommands::init()
{
    m_w = test::freshMainWindow();
}

// The menu bar outlives the window, so a window closed while running would leave the next one
// with its Calculate item hidden.
void TestRunCommands::cleanup()
{
    if (m_w->isRunning())
        m_w->PushButton2_Action();
}

QString TestRunCommands::text(const char *name) const
{
    if (auto *l = qobject_cast<QLabel *>(c(name)))
        return l->text();
    return c<QLineEdit>(name)->text();
}

// Calculate (or Pause) the way the row says.
void TestRunCommands::command(const QString &how, bool calculate)
{
    if (how == u"click") {
        QTest::mouseClick(calculate ? c<QPushButton>("PushButton1") : c<QPushButton>("PushButton2"), Qt::LeftButton);
    } else if (how == u"button handler") {
        if (calculate)
            m_w->PushButton1_Action();
        else
            m_w->PushButton2_Action();
    } else if (how == u"menu handler") {
        QCOMPARE(calculate ? m_w->CalculateCalculate_Action() : m_w->CalculatePause_Action(), false);
    } else if (how == u"menu item") {
        (calculate ? m_w->menuItems().CalculateCalculate : m_w->menuItems().CalculatePause)->trigger();
    } else if (how == u"Ctrl+X") {
        test::pressKey(Qt::Key_X, Qt::ControlModifier);
    } else {
        QFAIL("unknown way");
    }
}

void TestRunCommands::verifyLook(bool running)
{
    const bool fastest = c<QCheckBox>("CheckBox1")->isChecked();
    QCOMPARE(m_w->isRunning(), running);
    QCOMPARE(c("PushButton1")->isEnabled(), !running);
    QCOMPARE(c("PushButton2")->isEnabled(), running);
    auto *busy = c<ChasingArrows>("ChasingArrows1");
    QCOMPARE(busy->isVisible(), running);
    QCOMPARE(busy->isAnimating(), running);
    QCOMPARE(m_w->menuItems().CalculateCalculate->isVisible(), !running);
    QCOMPARE(m_w->menuItems().CalculatePause->isVisible(), running);
    QCOMPARE(ControllerProbe::pacedTimer(m_w->controller())->isActive(), running && !fastest);
    QCOMPARE(ControllerProbe::pacedTimer(m_w->controller())->interval(), c<QSlider>("Slider1")->value());
    QCOMPARE(ControllerProbe::clockTimer(m_w->controller())->isActive(), running);
    QCOMPARE(ControllerProbe::clockTimer(m_w->controller())->interval(), 1000);
    if (running)
        QCOMPARE(ControllerProbe::thread(m_w->controller())->isRunning(), fastest);
}

// ---- The paced step and its display refresh ----

void TestRunCommands::displayRefresh_data()
{
    // After each firing: which firing's value EditField1 shows (0: the "4" it opened with), and
    // CalculationNum.
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QList<int>>("count");

    using L = QList<int>;
    QTest::newRow("2: every firing") << "2" << L{1, 2, 3, 4, 5, 6} << L{0, 0, 0, 0, 0, 0};
    QTest::newRow("4: every second firing") << "4" << L{0, 2, 2, 4, 4, 6} << L{2, 0, 2, 0, 2, 0};
    QTest::newRow("6: every third firing") << "6" << L{0, 0, 3, 3, 3, 6} << L{2, 4, 0, 2, 4, 0};
    QTest::newRow("06 reads as 6") << "06" << L{0, 0, 3, 3, 3, 6} << L{2, 4, 0, 2, 4, 0};
    QTest::newRow("100: every 50th firing, none of the first six")
        << "100" << L{0, 0, 0, 0, 0, 0} << L{2, 4, 6, 8, 10, 12};
    // The count grows by 2: a frequency it steps over refreshes at the next even count.
    QTest::newRow("5: at the count of 6") << "5" << L{0, 0, 3, 3, 3, 6} << L{2, 4, 0, 2, 4, 0};
    QTest::newRow("1: every firing") << "1" << L{1, 2, 3, 4, 5, 6} << L{0, 0, 0, 0, 0, 0};
    QTest::newRow("0: every firing") << "0" << L{1, 2, 3, 4, 5, 6} << L{0, 0, 0, 0, 0, 0};
    QTest::newRow("empty: every firing") << "" << L{1, 2, 3, 4, 5, 6} << L{0, 0, 0, 0, 0, 0};
    QTest::newRow("8: every fourth firing") << "8" << L{0, 0, 0, 4, 4, 4} << L{2, 4, 6, 0, 2, 4};
}

void TestRunCommands::displayRefresh()
{
    QFETCH(QString, frequency);
    QFETCH(QList<int>, shown);
    QFETCH(QList<int>, count);

    auto *field = c<QLineEdit>("EditField1");
    c<QLineEdit>("EditField2")->setText(frequency);
    QSignalSpy writes(field, &QLineEdit::textChanged);
    int refreshes = 0;
    for (int i = 1; i <= shown.size(); ++i) {
        const int was = i == 1 ? 0 : shown[i - 2];
        m_w->Timer1_Action();
        const QString row = QStringLiteral("after firing %1").arg(i);
        QVERIFY2(m_w->tier() == 1 + 4 * i, qPrintable(row));
        QCOMPARE(m_w->ActualPi(), expectedPi(i));
        QCOMPARE(text("StaticText7"), QStringLiteral("1/%1").arg(1 + 4 * i));
        QCOMPARE(text("StaticText12"), QString::number(2 * i + 1));
        QCOMPARE(field->text(), expectedPi(shown[i - 1]));
        QCOMPARE(m_w->CalculationNum(), qint64(count[i - 1]));
        if (shown[i - 1] != was)
            ++refreshes;
        QVERIFY2(writes.size() == refreshes,
                 qPrintable(row + QStringLiteral(": EditField1 written between refreshes")));
    }
    // A refresh shows exactly what ActualPi holds.
    if (shown.last() == shown.size())
        QCOMPARE(field->text(), m_w->ActualPi());
}

void TestRunCommands::pacedRunThroughTheRealTimer()
{
    // Timer1 drives the step: Calculate, let it fire, Pause.
    c<QSlider>("Slider1")->setValue(10);
    QSignalSpy firings(ControllerProbe::pacedTimer(m_w->controller()), &PacedTimer::timeout);
    QTest::mouseClick(c<QPushButton>("PushButton1"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(firings.size() >= 3, 10000);
    QTest::mouseClick(c<QPushButton>("PushButton2"), Qt::LeftButton);
    const int n = int(firings.size());
    QTest::qWait(30);
    QCOMPARE(firings.size(), n); // paused: no more firings
    QCOMPARE(m_w->tier(), qint64(1 + 4 * n));
    QCOMPARE(m_w->ActualPi(), expectedPi(n));
    QCOMPARE(text("EditField1"), m_w->ActualPi()); // "2" refreshes at every firing
    QCOMPARE(m_w->CalculationNum(), qint64(0));
}

void TestRunCommands::catchUpFiringsAreWholeSteps()
{
    // At 1 ms, a held-up event loop makes the timer catch up several firings at one wake-up;
    // each of them is one whole step with its count.
    c<QSlider>("Slider1")->setValue(1);
    QCOMPARE(ControllerProbe::pacedTimer(m_w->controller())->interval(), 1);
    // Far above the count of the firings, so the count is the firings' own.
    c<QLineEdit>("EditField2")->setText(QStringLiteral("9999"));
    QSignalSpy firings(ControllerProbe::pacedTimer(m_w->controller()), &PacedTimer::timeout);
    QTest::mouseClick(c<QPushButton>("PushButton1"), Qt::LeftButton);
    QTest::qSleep(20);
    QTRY_VERIFY_WITH_TIMEOUT(!firings.isEmpty(), 5000);
    QTest::qWait(10);
    QTest::mouseClick(c<QPushButton>("PushButton2"), Qt::LeftButton);
    const int n = int(firings.size());
    QVERIFY2(n >= 1 + PacedTimer::kMaxCatchUp, qPrintable(QString::number(n)));
    QCOMPARE(m_w->tier(), qint64(1 + 4 * n));
    QCOMPARE(m_w->CalculationNum(), qint64(2 * n));
    QCOMPARE(text("StaticText12"), QString::number(2 * n + 1));
    QCOMPARE(m_w->ActualPi(), expectedPi(n));
    QCOMPARE(text("EditField1"), QStringLiteral("4"));
}

// ---- The clock ----

void TestRunCommands::clock_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("captionBefore");
    QTest::addColumn<QStringList>("fieldsAfter"); // seconds, minutes, hours, days
    QTest::addColumn<QString>("captionAfter");

    using L = QStringList;
    // clang-format off
    QTest::newRow("fresh window") << "" << "0:00:00:00" << L{"01", "00", "00", "0"} << "0:00:00:01";
    QTest::newRow("after Start Over") << "start over" << "0:00:00:00" << L{"01", "00", "00", "0"} << "0:00:00:01";
    QTest::newRow("loaded caption that disagrees") << "disagreeing" << "1:02:03:04" << L{"00", "00", "00", "10"}
                                                   << "10:00:00:00";
    QTest::newRow("loaded 60 seconds") << "sixty" << "0:00:00:60" << L{"61", "00", "00", "0"} << "0:00:00:61";
    // clang-format on
}

void TestRunCommands::clock()
{
    QFETCH(QString, setUp);
    QFETCH(QString, captionBefore);
    QFETCH(QStringList, fieldsAfter);
    QFETCH(QString, captionAfter);

    if (setUp == u"start over") {
        for (int i = 0; i < 75; ++i)
            m_w->Timer2_Action();
        QCOMPARE(text("StaticText10"), QStringLiteral("0:00:01:15"));
        m_w->PushButton3_Action();
        QCOMPARE(QStringList({m_w->seconds(), m_w->minutes(), m_w->hours(), m_w->days()}),
                 QStringList({"00", "00", "00", "0"}));
    } else if (setUp == u"disagreeing") {
        m_w->setClock({"59", "59", "23", "9"}, QStringLiteral("1:02:03:04"));
    } else if (setUp == u"sixty") {
        m_w->setClock({"60", "00", "00", "0"}, QStringLiteral("0:00:00:60"));
    }
    QCOMPARE(text("StaticText10"), captionBefore);
    m_w->Timer2_Action();
    QCOMPARE(QStringList({m_w->seconds(), m_w->minutes(), m_w->hours(), m_w->days()}), fieldsAfter);
    QCOMPARE(text("StaticText10"), captionAfter);
}

void TestRunCommands::clockRunsThroughTheRealTimer()
{
    QTest::mouseClick(c<QPushButton>("PushButton1"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(text("StaticText10"), QStringLiteral("0:00:00:01"), 10000);
    QTest::mouseClick(c<QPushButton>("PushButton2"), Qt::LeftButton);
    QCOMPARE(m_w->seconds(), QStringLiteral("01"));
}

// ---- Calculate and Pause ----

void TestRunCommands::looks_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("fastest");
    QTest::newRow("clicks") << "click" << false;
    QTest::newRow("button handlers") << "button handler" << false;
    QTest::newRow("menu handlers") << "menu handler" << false;
    QTest::newRow("menu items") << "menu item" << false;
    QTest::newRow("Ctrl+X") << "Ctrl+X" << false;
    QTest::newRow("Ctrl+X from the frequency field") << "Ctrl+X in a field" << false;
    QTest::newRow("clicks, fastest mode") << "click" << true;
    QTest::newRow("Ctrl+X, fastest mode") << "Ctrl+X" << true;
}

void TestRunCommands::looks()
{
    QFETCH(QString, how);
    QFETCH(bool, fastest);

    if (how == u"Ctrl+X in a field") {
        c("EditField2")->setFocus();
        QCOMPARE(QApplication::focusWidget(), c("EditField2"));
        how = QStringLiteral("Ctrl+X");
    }
    if (fastest)
        c<QCheckBox>("CheckBox1")->setChecked(true);
    verifyLook(false);
    // Twice round: the same key or item alternates between the two.
    for (int round = 0; round < 2; ++round) {
        command(how, true);
        verifyLook(true);
        command(how, false);
        verifyLook(false);
        if (fastest)
            QTRY_VERIFY_WITH_TIMEOUT(!ControllerProbe::thread(m_w->controller())->isRunning(), 10000);
    }
    const qint64 tier = m_w->tier();
    QTest::qWait(150); // one period of Timer1
    QCOMPARE(m_w->tier(), tier);
}

// ---- Start Over ----

void TestRunCommands::startOver_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("fastest");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("how");

    // clang-format off
    QTest::newRow("running, click") << true << false << "2" << "click";
    QTest::newRow("running, Ctrl+Z, frequency 6") << true << false << "6" << "Ctrl+Z";
    QTest::newRow("paused, click") << false << false << "2" << "click";
    QTest::newRow("paused, menu item, frequency 6") << false << false << "6" << "menu item";
    QTest::newRow("paused, menu handler, frequency 5") << false << false << "5" << "menu handler";
    QTest::newRow("paused, fastest mode on") << false << true << "6" << "button handler";
    // clang-format on
}

void TestRunCommands::startOver()
{
    QFETCH(bool, running);
    QFETCH(bool, fastest);
    QFETCH(QString, frequency);
    QFETCH(QString, how);

    // A calculation under way, with settings that Start Over must leave alone. A period of a
    // second keeps the real Timer1 out of the way while the handlers step the calculation.
    c<QSlider>("Slider1")->setValue(1000);
    c<QLineEdit>("EditField2")->setText(frequency);
    m_w->AppleHideOptions_Action();
    for (int i = 0; i < 4; ++i)
        m_w->Timer1_Action();
    for (int i = 0; i < 65; ++i)
        m_w->Timer2_Action();
    if (fastest)
        c<QCheckBox>("CheckBox1")->setChecked(true);
    if (running)
        m_w->PushButton1_Action();
    QCOMPARE(text("StaticText10"), QStringLiteral("0:00:01:05"));
    if (frequency != u"5")
        QVERIFY(text("EditField1") != QStringLiteral("4"));

    const int slider = c<QSlider>("Slider1")->value();
    const QString shownFrequency = text("EditField2");
    const int oldnum = m_w->oldnum();
    const int height = m_w->contentHeight();
    const bool fastestChecked = m_w->menuItems().SpeedFastest->isChecked();

    if (how == u"click")
        QTest::mouseClick(c<QPushButton>("PushButton3"), Qt::LeftButton);
    else if (how == u"button handler")
        m_w->PushButton3_Action();
    else if (how == u"menu handler")
        QCOMPARE(m_w->CalculateStartOver_Action(), false);
    else if (how == u"menu item")
        m_w->menuItems().CalculateStartOver->trigger();
    else if (how == u"Ctrl+Z")
        test::pressKey(Qt::Key_Z, Qt::ControlModifier);

    // At once, whatever the display frequency.
    QCOMPARE(text("EditField1"), QStringLiteral("4"));
    QCOMPARE(text("StaticText7"), QStringLiteral("1/1"));
    QCOMPARE(text("StaticText12"), QStringLiteral("1"));
    QCOMPARE(text("StaticText10"), QStringLiteral("0:00:00:00"));
    QCOMPARE(m_w->tier(), qint64(1));
    QCOMPARE(m_w->ActualPi(), QStringLiteral("4"));
    QCOMPARE(m_w->CalculationNum(), qint64(0));
    QCOMPARE(QStringList({m_w->seconds(), m_w->minutes(), m_w->hours(), m_w->days()}),
             QStringList({"00", "00", "00", "0"}));
    // Nothing else.
    verifyLook(running);
    QCOMPARE(c<QSlider>("Slider1")->value(), slider);
    QCOMPARE(c<QCheckBox>("CheckBox1")->isChecked(), fastest);
    QCOMPARE(m_w->menuItems().SpeedFastest->isChecked(), fastestChecked);
    QCOMPARE(text("EditField2"), shownFrequency);
    QCOMPARE(m_w->oldnum(), oldnum);
    QCOMPARE(m_w->contentHeight(), height);
    QVERIFY(c("StaticText14")->isVisibleTo(m_w));

    // The calculation and the clock go on from the beginning.
    m_w->Timer1_Action();
    QCOMPARE(m_w->tier(), qint64(5));
    QCOMPARE(m_w->ActualPi(), expectedPi(1));
    QCOMPARE(text("StaticText7"), QStringLiteral("1/5"));
    QCOMPARE(text("StaticText12"), QStringLiteral("3"));
    m_w->Timer2_Action();
    QCOMPARE(text("StaticText10"), QStringLiteral("0:00:00:01"));
    verifyLook(running);
}

// ---- What a paused window leaves running ----

void TestRunCommands::pausedWindowWakesNoTimer_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("fresh window") << "";
    QTest::newRow("after a paced run") << "paced";
    QTest::newRow("after a fastest run") << "fastest";
    QTest::newRow("after a run, options folded") << "folded";
}

void TestRunCommands::pausedWindowWakesNoTimer()
{
    QFETCH(QString, before);

    if (before == u"folded")
        m_w->AppleHideOptions_Action();
    if (!before.isEmpty()) {
        c<QSlider>("Slider1")->setValue(5);
        if (before == u"fastest")
            c<QCheckBox>("CheckBox1")->setChecked(true);
        QTest::mouseClick(c<QPushButton>("PushButton1"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_w->tier() > 9, 10000);
        QTest::mouseClick(c<QPushButton>("PushButton2"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!ControllerProbe::thread(m_w->controller())->isRunning(), 10000);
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
    // of a second on whether the compositor took it): that passes first.
    QTest::qWait(300);
    TimerEventCounter counter;
    QTest::qWait(300);
    QVERIFY2(counter.receivers.isEmpty(), qPrintable(counter.receivers.join(QStringLiteral(", "))));
}

void TestRunCommands::spinnerAnimatesOnlyOnScreen()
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

ZIRVO_TEST_MAIN(TestRunCommands)
#include "test_runcommands.moc"
