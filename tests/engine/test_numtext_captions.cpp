// SPDX-License-Identifier: MIT
// The series' step and the captions of a tier: the last term, the count of terms and their
// compact forms.
#include "engine/calculation.h"
#include "engine/numtext.h"
#include "numtexttesting.h"

#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace zirvo;
using zirvo::test::sameDouble;

// Checks one step of the alternating series for pi and the captions that describe a tier. The tier
// is the denominator of the last term added, so the captions follow from it alone: tier 5 gives
// "1/5" and (5 + 1) / 2 = 3 terms. seriesStep changes the tier and the PiValue in place, which
// lets the worked example chain two steps. The caption slots are driven by tables: Qt Test calls
// the _data slot first, then runs the slot of the same name once for each row.
class TestNumTextCaptions : public QObject {
    Q_OBJECT
private slots:
    void workedExample();
    void captions_data();
    void captions();
    void compactCaptions_data();
    void compactCaptions();
    void stepSaturatesAtTheLimit();
};

void TestNumTextCaptions::workedExample()
{
    std::int64_t tier = 1;
    PiValue pi = PiValue::fromText(QStringLiteral("4"));
    seriesStep(tier, pi);
    QCOMPARE(tier, std::int64_t(5));
    // One step adds two terms to pi / 4 and multiplies back by 4: 1 - 1/3 + 1/5 = 0.8667, times 4
    // is 3.4667.
    QCOMPARE(pi.value, ((4.0 / 4 - 1.0 / 3) + 1.0 / 5) * 4);
    QVERIFY(pi.text().startsWith(QStringLiteral("3.4666")));
    QCOMPARE(lastTermCaption(tier), QStringLiteral("1/5"));
    QCOMPARE(termCountCaption(tier), QStringLiteral("3"));
    seriesStep(tier, pi);
    QCOMPARE(tier, std::int64_t(9));
    // The second step goes on from the first: 0.866667 - 1/7 + 1/9 = 0.834921, times 4 is
    // 3.339683.
    QVERIFY(pi.text().startsWith(QStringLiteral("3.3396825")));
    QCOMPARE(lastTermCaption(tier), QStringLiteral("1/9"));
    QCOMPARE(termCountCaption(tier), QStringLiteral("5"));
}

void TestNumTextCaptions::captions_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("count");
    QTest::newRow("fresh") << qint64(1) << "1/1"
                           << "1";
    // An even tier falls between two whole counts: (10 + 1) / 2 = 5.5.
    QTest::newRow("even") << qint64(10) << "1/10"
                          << "5.5";
    QTest::newRow("negative") << qint64(-3) << "1/-3"
                              << "-1";
    // (-2 + 1) / 2 = -0.5. The whole part is 0, which carries no sign, so the minus has to be
    // written separately.
    QTest::newRow("negative even") << qint64(-2) << "1/-2"
                                   << "-0.5";
    QTest::newRow("negative even, below -1") << qint64(-4) << "1/-4"
                                             << "-1.5";
    // Past 2^53 a double has no room for every digit: the captions keep them all.
    QTest::newRow("2^53+1") << qint64(9007199254740993LL) << "1/9007199254740993"
                            << "4503599627370497";
    QTest::newRow("2^60+3") << qint64(1152921504606846979LL) << "1/1152921504606846979"
                            << "576460752303423490";
    // The count is (tier + 1) / 2, but tier + 1 does not fit in 64 bits here; the right answer is
    // 2^62.
    QTest::newRow("max") << std::numeric_limits<qint64>::max() << "1/9223372036854775807"
                         << "4611686018427387904";
    QTest::newRow("min") << std::numeric_limits<qint64>::min() << "1/-9223372036854775808"
                         << "-4611686018427387903.5";
}

void TestNumTextCaptions::captions()
{
    QFETCH(qint64, tier);
    QFETCH(QString, last);
    QFETCH(QString, count);
    QCOMPARE(lastTermCaption(tier), last);
    QCOMPARE(termCountCaption(tier), count);
}

void TestNumTextCaptions::compactCaptions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("compact");
    QTest::newRow("short enough") << "1/12345" << 4 << "1/12345";
    // Rounding to three digits would carry up to 1e15, so the remaining digits are dropped
    // instead.
    QTest::newRow("cut, not rounded") << "1/999999999999999" << 3 << "1/9.99e14";
    QTest::newRow("max") << "1/9223372036854775807" << 4 << "1/9.223e18";
    QTest::newRow("exact power") << "1/1000000000000000" << 3 << "1/1e15";
    // The zeros stay because a non-zero digit was cut behind them; the exact power above is
    // written as plain 1e15.
    QTest::newRow("zeros then a digit") << "1000000000000001" << 3 << "1.00e15";
    // The exponent counts the 19 digits before the point only, hence e18.
    QTest::newRow("count with a half") << "4611686018427387903.5" << 3 << "4.61e18";
    QTest::newRow("negative") << "1/-9223372036854775808" << 2 << "1/-9.2e18";
    QTest::newRow("one digit") << "123456789" << 1 << "1e8";
    QTest::newRow("not a number") << "1/abc" << 3 << "1/abc";
    // Text that is not a number to its very end comes back unchanged.
    QTest::newRow("other text after") << "1234567x" << 2 << "1234567x";
}

void TestNumTextCaptions::compactCaptions()
{
    QFETCH(QString, caption);
    QFETCH(int, digits);
    QFETCH(QString, compact);
    QCOMPARE(compactCaption(caption, digits), compact);
}

void TestNumTextCaptions::stepSaturatesAtTheLimit()
{
    // A step adds 4 to the tier, which would overflow from here, so it must stop at the limit.
    std::int64_t tier = std::numeric_limits<std::int64_t>::max() - 1;
    PiValue pi = PiValue::fromText(QStringLiteral("3.14"));
    seriesStep(tier, pi);
    QCOMPARE(tier, std::numeric_limits<std::int64_t>::max());
    std::int64_t minus2 = -2; // a denominator of 0 gives an infinity, kept as itself and its text
    PiValue p2 = PiValue::fromText(QStringLiteral("3"));
    // The two denominators are -2 + 2 = 0 and 2. Subtracting 1/0 gives minus infinity, and adding
    // 1/2 or multiplying by 4 leaves it there.
    seriesStep(minus2, p2);
    QCOMPARE(minus2, std::int64_t(2));
    QCOMPARE(p2.text(), QStringLiteral("-INF"));
    QCOMPARE(p2.value, -std::numeric_limits<double>::infinity());
}

QTEST_APPLESS_MAIN(TestNumTextCaptions)
#include "test_numtext_captions.moc"
