// SPDX-License-Identifier: MIT
// The elapsed-time clock: how its four text fields count, roll over and pad.
#include "engine/clock.h"

#include <QTest>

using namespace zirvo;

// Checks an elapsed-time clock kept as four texts, without any timer or real time passing. Qt Test
// runs the tick test once for each row of its data function: the row's texts fill a ClockFields,
// it is ticked the given number of times, and both the fields and the caption are compared as
// text. The rows go from ordinary counting and carries to loaded values that counting alone would
// not produce. The caption is also tested without a tick, so that joining is pinned apart from
// counting.
class TestClock : public QObject {
    Q_OBJECT
private slots:
    void tick_data();
    void tick();
    void captionJoinsTheFieldsAsTheyAre();
};

void TestClock::tick_data()
{
    // The lists run from seconds up to days, the order in which tick() fills ClockFields; the
    // caption reads the other way round, from days down to seconds.
    QTest::addColumn<QStringList>("before"); // seconds, minutes, hours, days
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("caption");

    using L = QStringList;
    // clang-format off
    QTest::newRow("fresh: empty fields are filled") << L{"", "", "", ""} << 1 << L{"01", "00", "00", "0"}
                                                    << "0:00:00:01";
    QTest::newRow("only seconds set") << L{"30", "", "", ""} << 1 << L{"31", "00", "00", "0"} << "0:00:00:31";
    // The 60th tick brings seconds to 00 and minutes to 01, and the 61st makes seconds 01.
    QTest::newRow("fresh, 61 ticks") << L{"", "", "", ""} << 61 << L{"01", "01", "00", "0"} << "0:00:01:01";
    QTest::newRow("0:00:00:59") << L{"59", "00", "00", "0"} << 1 << L{"00", "01", "00", "0"} << "0:00:01:00";
    QTest::newRow("0:00:59:59") << L{"59", "59", "00", "0"} << 1 << L{"00", "00", "01", "0"} << "0:01:00:00";
    QTest::newRow("0:23:59:59") << L{"59", "59", "23", "0"} << 1 << L{"00", "00", "00", "1"} << "1:00:00:00";
    QTest::newRow("9:23:59:59: days unpadded") << L{"59", "59", "23", "9"} << 1 << L{"00", "00", "00", "10"}
                                               << "10:00:00:00";
    QTest::newRow("days have no limit") << L{"59", "59", "23", "99999"} << 1 << L{"00", "00", "00", "100000"}
                                        << "100000:00:00:00";
    // clang-format on
    const ClockFields z = ClockFields::zero();
    // clang-format off
    QTest::newRow("after Start Over") << L{z.seconds, z.minutes, z.hours, z.days} << 1
                                      << L{"01", "00", "00", "0"} << "0:00:00:01";
    // Seconds roll over on reaching exactly 60, not on being past it: 59 + 1 becomes 00 with a
    // carry, while a loaded 60 is already 61 after the tick.
    QTest::newRow("loaded seconds 60 does not roll over") << L{"60", "00", "00", "0"} << 1
                                                          << L{"61", "00", "00", "0"} << "0:00:00:61";
    QTest::newRow("loaded seconds 60 counts on") << L{"60", "00", "00", "0"} << 3 << L{"63", "00", "00", "0"}
                                                 << "0:00:00:63";
    // Minutes are tested on a tick that carries nothing into them: seconds go from 10 to 11, yet
    // the loaded 60 becomes 00 and hours go to 01.
    QTest::newRow("loaded minutes 60 rolls over") << L{"10", "60", "00", "0"} << 1 << L{"11", "00", "01", "0"}
                                                  << "0:01:00:11";
    // Here the carry comes first, so 60 has become 61 by the time it is tested, and hours stay at
    // 00.
    QTest::newRow("loaded minutes 60 with a seconds rollover")
        << L{"59", "60", "00", "0"} << 1 << L{"00", "61", "00", "0"} << "0:00:61:00";
    // The first tick gives 61 minutes and 00 seconds; the other 60 add one more minute, giving 62.
    QTest::newRow("minutes past 60 never roll over") << L{"59", "60", "00", "0"} << 61
                                                     << L{"00", "62", "00", "0"} << "0:00:62:00";
    QTest::newRow("loaded hours 24 roll over at once") << L{"00", "00", "24", "0"} << 1
                                                       << L{"01", "00", "00", "1"} << "1:00:00:01";
    QTest::newRow("loaded one-digit seconds") << L{"5", "00", "00", "0"} << 1 << L{"06", "00", "00", "0"}
                                              << "0:00:00:06";
    QTest::newRow("loaded one-digit minutes and hours") << L{"00", "5", "7", "0"} << 1
                                                        << L{"01", "05", "07", "0"} << "0:07:05:01";
    QTest::newRow("loaded one-digit seconds 9 rolls to two digits") << L{"9", "00", "00", "0"} << 1
                                                                    << L{"10", "00", "00", "0"} << "0:00:00:10";
    // Without a carry from hours the days text is left untouched; the next row's carry turns it
    // into a number, so 007 becomes 8.
    QTest::newRow("loaded days keep their leading zeros until they count")
        << L{"00", "00", "00", "007"} << 1 << L{"01", "00", "00", "007"} << "007:00:00:01";
    QTest::newRow("loaded days with leading zeros count on unpadded")
        << L{"59", "59", "23", "007"} << 1 << L{"00", "00", "00", "8"} << "8:00:00:00";
    QTest::newRow("loaded text that is no number counts as zero")
        << L{"ab", "00", "00", "0"} << 1 << L{"01", "00", "00", "0"} << "0:00:00:01";
    QTest::newRow("loaded three-digit seconds are neither padded nor rolled")
        << L{"100", "00", "00", "0"} << 1 << L{"101", "00", "00", "0"} << "0:00:00:101";
    // clang-format on
}

void TestClock::tick()
{
    QFETCH(QStringList, before);
    QFETCH(int, ticks);
    QFETCH(QStringList, after);
    QFETCH(QString, caption);

    // Every row needs four entries in its before list, since they are read by index.
    ClockFields c{before[0], before[1], before[2], before[3]};
    for (int i = 0; i < ticks; ++i)
        c.tick();
    // Comparing texts rather than numbers makes padding part of the check: "6" would fail where
    // "06" is expected.
    QCOMPARE(QStringList({c.seconds, c.minutes, c.hours, c.days}), after);
    QCOMPARE(c.caption(), caption);
}

void TestClock::captionJoinsTheFieldsAsTheyAre()
{
    // Default-made fields are empty, so only the three separators remain.
    QCOMPARE(ClockFields{}.caption(), QStringLiteral(":::"));
    QCOMPARE(ClockFields::zero().caption(), QStringLiteral("0:00:00:00"));
    // Neither padding, rollover nor number parsing may happen here: 7 stays one digit, 60 stays,
    // and x passes through.
    const ClockFields loaded{QStringLiteral("7"), QStringLiteral("60"), QStringLiteral("x"), QStringLiteral("012")};
    QCOMPARE(loaded.caption(), QStringLiteral("012:x:60:7"));
}

QTEST_GUILESS_MAIN(TestClock)
#include "test_clock.moc"
