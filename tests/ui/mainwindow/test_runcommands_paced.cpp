// SPDX-License-Identifier: MIT
// The paced step with its display refresh, and the clock, through the window and its real timers.
#include "runcommandsfixture.h"

#include <QSignalSpy>
#include <QTimer>

using namespace zirvo;
using namespace zirvo::test;

// Checks the same two handlers twice over. displayRefresh and clock call them directly, so each
// firing can be compared with a table; the other tests press Calculate and let the real timers
// fire, then derive the expected values from the number of firings or wait for the caption. The
// window, the lookups and expectedPi come from the fixture header.
class TestPacedRun : public QObject, public RunCommandsFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void displayRefresh_data();
    void displayRefresh();
    void pacedRunThroughTheRealTimer();
    void catchUpFiringsAreWholeSteps();

    void clock_data();
    void clock();
    void clockRunsThroughTheRealTimer();
};

void TestPacedRun::displayRefresh_data()
{
    // After each firing: which firing's value EditField1 shows (0: the "4" it opened with), and
    // CalculationNum.
    QTest::addColumn<QString>("frequency");
    // Entry i - 1 of both lists belongs to firing i, so they must be equally long; the length of
    // "shown" sets how many firings are made.
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QList<int>>("count");

    using L = QList<int>;
    // Each firing adds 2 to the count, and a count that has reached the frequency refreshes the
    // field and goes back to 0. With 2 this happens at every firing.
    QTest::newRow("2: every firing") << "2" << L{1, 2, 3, 4, 5, 6} << L{0, 0, 0, 0, 0, 0};
    // Traced: firing 1 counts 2, short of 4, and the field keeps its "4"; firing 2 counts 4,
    // refreshes and resets. Firings 3 and 4 repeat this, so the field shows values 0, 2, 2, 4, 4,
    // 6.
    QTest::newRow("4: every second firing") << "4" << L{0, 2, 2, 4, 4, 6} << L{2, 0, 2, 0, 2, 0};
    QTest::newRow("6: every third firing") << "6" << L{0, 0, 3, 3, 3, 6} << L{2, 4, 0, 2, 4, 0};
    QTest::newRow("06 reads as 6") << "06" << L{0, 0, 3, 3, 3, 6} << L{2, 4, 0, 2, 4, 0};
    QTest::newRow("100: every 50th firing, none of the first six")
        << "100" << L{0, 0, 0, 0, 0, 0} << L{2, 4, 6, 8, 10, 12};
    // The count grows by 2: a frequency it steps over refreshes at the next even count.
    QTest::newRow("5: at the count of 6") << "5" << L{0, 0, 3, 3, 3, 6} << L{2, 4, 0, 2, 4, 0};
    // The first count of 2 is already past 1, so the result is that of frequency 2. The rows for 0
    // and for an empty field come out the same way.
    QTest::newRow("1: every firing") << "1" << L{1, 2, 3, 4, 5, 6} << L{0, 0, 0, 0, 0, 0};
    QTest::newRow("0: every firing") << "0" << L{1, 2, 3, 4, 5, 6} << L{0, 0, 0, 0, 0, 0};
    QTest::newRow("empty: every firing") << "" << L{1, 2, 3, 4, 5, 6} << L{0, 0, 0, 0, 0, 0};
    QTest::newRow("8: every fourth firing") << "8" << L{0, 0, 0, 4, 4, 4} << L{2, 4, 6, 0, 2, 4};
}

void TestPacedRun::displayRefresh()
{
    QFETCH(QString, frequency);
    QFETCH(QList<int>, shown);
    QFETCH(QList<int>, count);

    auto *field = c<QLineEdit>("EditField1");
    c<QLineEdit>("EditField2")->setText(frequency);
    // Connected after the frequency is set and before the first firing. textChanged comes only
    // when the text differs, so the spy counts the visible changes of EditField1.
    QSignalSpy writes(field, &QLineEdit::textChanged);
    int refreshes = 0;
    for (int i = 1; i <= shown.size(); ++i) {
        // The value shown before this firing; before the first one it is 0, the opening "4". A
        // refresh is expected exactly where this differs from the new entry: {0, 2, 2, 4, 4, 6}
        // gives three.
        const int was = i == 1 ? 0 : shown[i - 2];
        m_w->Timer1_Action();
        const QString row = QStringLiteral("after firing %1").arg(i);
        // The calculation itself advances at every firing, whatever the frequency: after firing 3
        // the tier is 1 + 4 * 3 = 13, the label "1/13" and the term count 7.
        QVERIFY2(Window1Probe::tier(*m_w) == 1 + 4 * i, qPrintable(row));
        QCOMPARE(Window1Probe::ActualPi(*m_w), expectedPi(i));
        QCOMPARE(text("StaticText7"), QStringLiteral("1/%1").arg(1 + 4 * i));
        QCOMPARE(text("StaticText12"), QString::number(2 * i + 1));
        QCOMPARE(field->text(), expectedPi(shown[i - 1]));
        QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(count[i - 1]));
        if (shown[i - 1] != was)
            ++refreshes;
        QVERIFY2(writes.size() == refreshes,
                 qPrintable(row + QStringLiteral(": EditField1 written between refreshes")));
    }
    // A refresh shows exactly what ActualPi holds.
    if (shown.last() == shown.size())
        QCOMPARE(field->text(), Window1Probe::ActualPi(*m_w));
}

void TestPacedRun::pacedRunThroughTheRealTimer()
{
    // Timer1 drives the step: Calculate, let it fire, Pause.
    c<QSlider>("Slider1")->setValue(10);
    // Connected before the click, so that the first firing is counted too.
    QSignalSpy firings(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w)), &PacedTimer::timeout);
    QTest::mouseClick(c<QPushButton>("PushButton1"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(firings.size() >= 3, 10000);
    QTest::mouseClick(c<QPushButton>("PushButton2"), Qt::LeftButton);
    // Read only after Pause, because more than the three awaited firings may have come by then;
    // the values below are worked out from the actual number.
    const int n = int(firings.size());
    // Three periods at the 10 ms set above, long enough for a timer that is still running to fire
    // again.
    QTest::qWait(30);
    QCOMPARE(firings.size(), n); // paused: no more firings
    QCOMPARE(Window1Probe::tier(*m_w), qint64(1 + 4 * n));
    QCOMPARE(Window1Probe::ActualPi(*m_w), expectedPi(n));
    QCOMPARE(text("EditField1"), Window1Probe::ActualPi(*m_w)); // "2" refreshes at every firing
    QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(0));
}

void TestPacedRun::catchUpFiringsAreWholeSteps()
{
    // At 1 ms, a held-up event loop makes the timer catch up several firings at one wake-up;
    // each of them is one whole step with its count.
    c<QSlider>("Slider1")->setValue(1);
    // Confirms that the slider's value reached the timer; at a longer interval the sleep below
    // would not span enough periods.
    QCOMPARE(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->interval(), 1);
    // Far above the count of the firings, so the count is the firings' own.
    c<QLineEdit>("EditField2")->setText(QStringLiteral("9999"));
    QSignalSpy firings(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w)), &PacedTimer::timeout);
    QTest::mouseClick(c<QPushButton>("PushButton1"), Qt::LeftButton);
    // qSleep blocks without running the event loop, so firings fall due that can't be delivered.
    // qWait would keep delivering them and there would be nothing to catch up.
    QTest::qSleep(20);
    QTRY_VERIFY_WITH_TIMEOUT(!firings.isEmpty(), 5000);
    QTest::qWait(10);
    QTest::mouseClick(c<QPushButton>("PushButton2"), Qt::LeftButton);
    const int n = int(firings.size());
    // One ordinary firing plus a full catch-up. With fewer, the checks below would say nothing
    // about firings made in a row.
    QVERIFY2(n >= 1 + PacedTimer::kMaxCatchUp, qPrintable(QString::number(n)));
    QCOMPARE(Window1Probe::tier(*m_w), qint64(1 + 4 * n));
    // Never reset, as 2 * n stays below 9999, so a lost or doubled step would show here. For the
    // same reason EditField1 still has its opening "4" below.
    QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(2 * n));
    QCOMPARE(text("StaticText12"), QString::number(2 * n + 1));
    QCOMPARE(Window1Probe::ActualPi(*m_w), expectedPi(n));
    QCOMPARE(text("EditField1"), QStringLiteral("4"));
}

void TestPacedRun::clock_data()
{
    // Names the preparation that clock() makes; an empty text means none.
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("captionBefore");
    QTest::addColumn<QStringList>("fieldsAfter"); // seconds, minutes, hours, days
    QTest::addColumn<QString>("captionAfter");

    using L = QStringList;
    // clang-format off
    QTest::newRow("fresh window") << "" << "0:00:00:00" << L{"01", "00", "00", "0"} << "0:00:00:01";
    QTest::newRow("after Start Over") << "start over" << "0:00:00:00" << L{"01", "00", "00", "0"} << "0:00:00:01";
    // The tick carries through all the fields, 59, 59, 23 and 9 becoming 00, 00, 00 and 10, and
    // the caption is built from them. Counting on from the old caption would have given
    // "1:02:03:05".
    QTest::newRow("loaded caption that disagrees") << "disagreeing" << "1:02:03:04" << L{"00", "00", "00", "10"}
                                                   << "10:00:00:00";
    // A value already at 60 goes to 61 without a carry: seconds roll over on the step from 59, not
    // whenever they are 60 or more.
    QTest::newRow("loaded 60 seconds") << "sixty" << "0:00:00:60" << L{"61", "00", "00", "0"} << "0:00:00:61";
    // clang-format on
}

void TestPacedRun::clock()
{
    // This local hides the fixture's setUp() inside the function.
    QFETCH(QString, setUp);
    QFETCH(QString, captionBefore);
    QFETCH(QStringList, fieldsAfter);
    QFETCH(QString, captionAfter);

    if (setUp == u"start over") {
        // 75 ticks make one minute and 15 seconds, so both the seconds and the minutes have
        // something to reset.
        for (int i = 0; i < 75; ++i)
            m_w->Timer2_Action();
        QCOMPARE(text("StaticText10"), QStringLiteral("0:00:01:15"));
        m_w->PushButton3_Action();
        QCOMPARE(QStringList({Window1Probe::seconds(*m_w), Window1Probe::minutes(*m_w), Window1Probe::hours(*m_w),
                              Window1Probe::days(*m_w)}),
                 QStringList({"00", "00", "00", "0"}));
    } else if (setUp == u"disagreeing") {
        // The fields go in as seconds, minutes, hours, days, the reverse of the order in the
        // caption.
        Window1Probe::setClock(*m_w, {"59", "59", "23", "9"}, QStringLiteral("1:02:03:04"));
    } else if (setUp == u"sixty") {
        Window1Probe::setClock(*m_w, {"60", "00", "00", "0"}, QStringLiteral("0:00:00:60"));
    }
    // The caption must stay as prepared until the tick, even where it disagrees with the fields.
    QCOMPARE(text("StaticText10"), captionBefore);
    m_w->Timer2_Action();
    QCOMPARE(QStringList({Window1Probe::seconds(*m_w), Window1Probe::minutes(*m_w), Window1Probe::hours(*m_w),
                          Window1Probe::days(*m_w)}),
             fieldsAfter);
    QCOMPARE(text("StaticText10"), captionAfter);
}

void TestPacedRun::clockRunsThroughTheRealTimer()
{
    QTest::mouseClick(c<QPushButton>("PushButton1"), Qt::LeftButton);
    // Polls while the event loop runs, so it has to see the caption before the next tick changes
    // it. The limit of ten seconds is for slow machines.
    QTRY_COMPARE_WITH_TIMEOUT(text("StaticText10"), QStringLiteral("0:00:00:01"), 10000);
    QTest::mouseClick(c<QPushButton>("PushButton2"), Qt::LeftButton);
    // The field agrees with the caption after Pause: one tick, no more.
    QCOMPARE(Window1Probe::seconds(*m_w), QStringLiteral("01"));
}

ZIRVO_TEST_MAIN(TestPacedRun)
#include "test_runcommands_paced.moc"
