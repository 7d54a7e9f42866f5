// SPDX-License-Identifier: MIT
// The clock of a run.
#include "controllertesting.h"

#include "format/pifile.h"

#include <QSignalSpy>
#include <QTest>

#include <vector>

using namespace zirvo;
using namespace zirvo::test;

// Ticks a controller's clock by hand and compares the fields and the caption it then gives. Each
// row puts the clock in a state, checks the caption there, sends one more tick and expects one
// clockChanged, with the caption following the new fields. No run is started, so the ticks called
// here are the only ones.
class TestControllerClock : public QObject {
    Q_OBJECT
private slots:
    void clock_data();
    void clock();
};

void TestControllerClock::clock_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("captionBefore");
    QTest::addColumn<QStringList>("fieldsAfter"); // seconds, minutes, hours, days
    QTest::addColumn<QString>("captionAfter");

    using L = QStringList;
    QTest::newRow("fresh") << ""
                           << "0:00:00:00" << L{"01", "00", "00", "0"} << "0:00:00:01";
    QTest::newRow("after Start Over") << "start over"
                                      << "0:00:00:00" << L{"01", "00", "00", "0"} << "0:00:00:01";
    // The tick counts from the fields and not from the old caption: 59 seconds, 59 minutes, 23
    // hours and 9 days carry all the way to 10 days.
    QTest::newRow("a caption that disagrees stays until the tick")
        << "disagreeing"
        << "1:02:03:04" << L{"00", "00", "00", "10"} << "10:00:00:00";
    // The carry comes on reaching 60, not above it: 60 goes on to 61 and the minutes stay 00.
    QTest::newRow("a 60 that was never counted") << "sixty"
                                                 << "0:00:00:60" << L{"61", "00", "00", "0"} << "0:00:00:61";
}

void TestControllerClock::clock()
{
    QFETCH(QString, setUp);
    QFETCH(QString, captionBefore);
    QFETCH(QStringList, fieldsAfter);
    QFETCH(QString, captionAfter);

    Controller c;
    c.open();
    QSignalSpy clocks(&c, &Controller::clockChanged);
    if (setUp == u"start over") {
        for (int i = 0; i < 75; ++i)
            c.clockTick();
        QCOMPARE(c.elapsed(), QStringLiteral("0:00:01:15"));
        c.startOver();
    } else if (setUp == u"disagreeing") {
        c.setClock({"59", "59", "23", "9"}, QStringLiteral("1:02:03:04"));
    } else if (setUp == u"sixty") {
        c.setClock({"60", "00", "00", "0"}, QStringLiteral("0:00:00:60"));
    }
    // The set-up's own ticks have signalled already, so the one below is counted from here.
    const int changes = int(clocks.size());
    QCOMPARE(c.elapsed(), captionBefore);
    c.clockTick();
    QCOMPARE(clocks.size(), changes + 1);
    const ClockFields &f = c.clock();
    QCOMPARE(QStringList({f.seconds, f.minutes, f.hours, f.days}), fieldsAfter);
    QCOMPARE(c.elapsed(), captionAfter);
    QCOMPARE(snap(c).elapsed, captionAfter);
}

QTEST_GUILESS_MAIN(TestControllerClock)
#include "test_controller_clock.moc"
