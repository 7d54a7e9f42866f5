// SPDX-License-Identifier: MIT
// Text read as numbers: doubles to the last bit, at the edges of their range, and integers.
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

// Checks that text is read as the nearest double, with ties going to even, and as a 64-bit integer
// that truncates towards zero and saturates at its limits. Both double tables end in
// compareExactly, which prints 17 significant digits on a mismatch, enough to tell any two doubles
// apart. Two constants hold exact decimal midpoints at the ends of the double range, and rows are
// built from them by chopping or appending digits. For each reader, one table covers everyday
// forms and another the boundaries.
static void compareExactly(const QString &text, double expected)
{
    const double actual = zirvo::textToNumber(text);
    // A failing QVERIFY2 returns from this helper only, not from the slot that called it, so
    // callers should do nothing after the call. Long texts are cut to their first and last 30
    // characters, since some rows have thousands.
    QVERIFY2(sameDouble(actual, expected),
             qPrintable(QStringLiteral("%1 read as %2, expected %3")
                            .arg(text.size() > 60 ? text.left(30) + "…" + text.right(30) : text)
                            .arg(actual, 0, 'g', 17)
                            .arg(expected, 0, 'g', 17)));
}

// The digits of 2^-1075 (times 10^324), half the smallest double: exactly it rounds to even
// (zero), a hair above it does not.
static const char kHalfDenormMin[] =
    "2.470328229206232720882843964341106861825299013071623822127928412503377536351043759326499181"
    "808179961898982823477228588654633283551779698981993873980053909390631503565951557022639229085"
    "839244910518443593180284993653615250031937045767824921936562366986365848075700158576926990370"
    "631192827955855133292783433840935197801553124659726357957462276646527282722005637400648549997"
    "709659947045402082816622623785739345073633900796776193057750674017632467360096895134053553745"
    "851666113422376667860416215968046191446729184030053005753084904876539171138659164623952491262"
    "365388187963623937328042389101867234849766823508986338858792562830275599565752445550725518931"
    "369083625477918694866799496832404970582102851318545139621383772282614543769341253209859132766"
    "7236328125";
// 2^1024 - 2^970, halfway between the largest double and 2^1024: exactly it rounds to even (2^1024,
// so infinity), one less does not.
static const char kHalfwayToOverflow[] =
    "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977"
    "587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845"
    "817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559"
    "699508093042880177904174497792";

// Each slot pairs with a _data slot that must declare its columns before adding rows, and the
// QFETCH names and types must match those columns.
class TestNumTextRead : public QObject {
    Q_OBJECT
private slots:
    void textToNumber_data();
    void textToNumber();
    void textToNumberBoundaries_data();
    void textToNumberBoundaries();
    void textToInteger_data();
    void textToInteger();
    void textToIntegerBoundaries_data();
    void textToIntegerBoundaries();
};

void TestNumTextRead::textToNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("integer") << "42" << 42.0;
    QTest::newRow("fraction") << "3.25" << 3.25;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("trailing point") << "4." << 4.0;
    QTest::newRow("negative") << "-3.7" << -3.7;
    // U+2212, the typographic minus, counts as a sign just as the ASCII hyphen does.
    QTest::newRow("unicode minus") << QString(QChar(0x2212)) + "3.7" << -3.7;
    QTest::newRow("plus") << "+2" << 2.0;
    QTest::newRow("leading blanks") << "  12" << 12.0;
    // Reading stops at the first character that cannot continue the number, and what came before
    // it counts.
    QTest::newRow("trailing junk") << "12abc" << 12.0;
    QTest::newRow("exponent") << "1.5e3" << 1500.0;
    // An e with no digits behind it is not an exponent, so the 7 stands alone.
    QTest::newRow("exponent without digits") << "7e" << 7.0;
    // Without a single digit the result is zero, as in the four rows from here on.
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("lone point") << "." << 0.0;
    QTest::newRow("lone sign") << "-" << 0.0;
    // Beyond the range a double becomes infinity, where textToInteger saturates at its limit
    // instead.
    QTest::newRow("huge") << "1e999" << std::numeric_limits<double>::infinity();
    QTest::newRow("huge negative") << "-1e999" << -std::numeric_limits<double>::infinity();
    QTest::newRow("tiny") << "1e-999" << 0.0;
    // 400 nines are just under 1e400, far above the largest double of about 1.8e308, without any
    // exponent in the text.
    QTest::newRow("many digits") << QString(400, QChar('9')) << std::numeric_limits<double>::infinity();
}

void TestNumTextRead::textToNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    compareExactly(text, expected);
}

void TestNumTextRead::textToNumberBoundaries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double max = std::numeric_limits<double>::max();
    // This is 2^-1074, about 4.94e-324; anything up to half of it rounds to zero.
    constexpr double denormMin = std::numeric_limits<double>::denorm_min();
    const QString minus(QChar(0x2212));

    // Exponents at and around the 64-bit limits, and beyond them.
    QTest::newRow("10e int64 max") << "10e9223372036854775807" << inf;
    QTest::newRow("1e int64 max") << "1e9223372036854775807" << inf;
    // One more than a signed 64-bit exponent can hold. If it wrapped to a negative number, the
    // result would be zero instead of infinity.
    QTest::newRow("1e int64 max + 1") << "1e9223372036854775808" << inf;
    QTest::newRow("1e int64 max - 1") << "1e9223372036854775806" << inf;
    QTest::newRow("1e+ int64 max") << "1e+9223372036854775807" << inf;
    QTest::newRow("-10e int64 max") << "-10e9223372036854775807" << -inf;
    // The mantissa 0.01 is 1e-2, so its own shift takes the total exponent below the 64-bit
    // minimum; adding the two must not wrap.
    QTest::newRow("0.01e int64 min") << "0.01e-9223372036854775808" << 0.0;
    QTest::newRow("1e int64 min") << "1e-9223372036854775808" << 0.0;
    QTest::newRow("1e int64 min - 1") << "1e-9223372036854775809" << 0.0;
    QTest::newRow("1e int64 min + 1") << "1e-9223372036854775807" << 0.0;
    QTest::newRow("99e int64 min") << "99e-9223372036854775808" << 0.0;
    // A negative number too small for a double becomes negative zero and keeps its sign.
    QTest::newRow("-0.01e int64 min") << "-0.01e-9223372036854775808" << -0.0;
    // Twenty nines do not fit even an unsigned 64-bit integer, so the exponent has to be capped
    // while its digits are being read.
    QTest::newRow("20-digit exponent") << "1e99999999999999999999" << inf;
    QTest::newRow("20-digit negative exponent") << "1e-99999999999999999999" << 0.0;
    QTest::newRow("-20-digit exponent") << "-1e99999999999999999999" << -inf;
    QTest::newRow("unicode minus, 20-digit exponent") << minus + "1e99999999999999999999" << -inf;
    QTest::newRow("-20-digit negative exponent") << "-1e-99999999999999999999" << -0.0;
    QTest::newRow("400-digit exponent") << "1e" + QString(400, QChar('7')) << inf;
    // Only the value of the exponent matters, not its length: 400 zeros and a 5 mean 10^5.
    QTest::newRow("exponent's leading zeros") << "1e" + QString(400, QChar('0')) + "5" << 100000.0;
    QTest::newRow("exponent then junk") << "2e9223372036854775807x" << inf;
    // A zero mantissa stays zero whatever the exponent; treating a huge exponent as infinity
    // straight away would be wrong here.
    QTest::newRow("zero, huge exponent") << "0e999999999999" << 0.0;
    QTest::newRow("zeros, int64 max exponent") << "000.000e9223372036854775807" << 0.0;
    QTest::newRow("-zero, huge exponent") << "-0e99999999999999999999" << -0.0;
    QTest::newRow("zero, huge negative exponent") << "0.0e-99999999999999999999" << 0.0;

    // The largest and the smallest doubles.
    // clang-format off
    QTest::newRow("max") << "1.7976931348623157e308" << max;
    QTest::newRow("-max") << "-1.7976931348623157e308" << -max;
    // The midpoint between the largest double and 2^1024 is about 1.79769313486231581e308, and
    // this lies just below it. The next row lies above it and overflows.
    QTest::newRow("max, rounded down") << "1.7976931348623158e308" << max;
    QTest::newRow("just beyond max") << "1.7976931348623159e308" << inf;
    QTest::newRow("1.8e308") << "1.8e308" << inf;
    QTest::newRow("-1.8e308") << "-1.8e308" << -inf;
    QTest::newRow("1e308") << "1e308" << 1e308;
    QTest::newRow("1e309") << "1e309" << inf;
    // An exact tie, where the even neighbour is 2^1024, which no finite double holds.
    QTest::newRow("halfway to overflow") << kHalfwayToOverflow << inf;
    QTest::newRow("below halfway to overflow")
        << QString(kHalfwayToOverflow).chopped(1) + "1" << max;
    // The last digit 2 becomes 1.999..., still below the midpoint after 3000 nines. Rounding the
    // text to a fixed number of digits first would reach the midpoint and give infinity.
    QTest::newRow("below halfway, long")
        << QString(kHalfwayToOverflow).chopped(1) + "1." + QString(3000, QChar('9')) << max;
    // The constant has 309 digits before the point, so moving them all behind it takes e309 to
    // restore the value.
    QTest::newRow("halfway to overflow, as 0.x e") << "0." + QString(kHalfwayToOverflow) + "e309" << inf;
    QTest::newRow("smallest normal") << "2.2250738585072014e-308" << std::numeric_limits<double>::min();
    QTest::newRow("4.9e-324") << "4.9e-324" << denormMin;
    QTest::newRow("-4.9e-324") << "-4.9e-324" << -denormMin;
    // 2e-324 is below half the smallest double, 2.47e-324, and goes to zero; 2.5e-324 further down
    // is above it and goes up.
    QTest::newRow("2e-324") << "2e-324" << 0.0;
    QTest::newRow("-2e-324") << "-2e-324" << -0.0;
    QTest::newRow("2.5e-324") << "2.5e-324" << denormMin;
    // 1e-323 is about 2.02 times the smallest double, so it rounds to twice that.
    QTest::newRow("1e-323") << "1e-323" << 2 * denormMin;
    QTest::newRow("1e-324") << "1e-324" << 0.0;
    QTest::newRow("1e-325") << "1e-325" << 0.0;
    QTest::newRow("9.9e-325") << "9.9e-325" << 0.0;
    // Exactly halfway between zero and the smallest double, and zero is the even one.
    QTest::newRow("half denorm_min") << QString(kHalfDenormMin) + "e-324" << 0.0;
    QTest::newRow("-half denorm_min") << "-" + QString(kHalfDenormMin) + "e-324" << -0.0;
    QTest::newRow("above half denorm_min") << QString(kHalfDenormMin) + "0000000001e-324" << denormMin;
    // The digit that breaks the tie comes 5000 zeros later. A reader that stops collecting digits
    // must still remember that a non-zero one followed.
    QTest::newRow("above half denorm_min, far")
        << QString(kHalfDenormMin) + QString(5000, QChar('0')) + "1e-324" << denormMin;
    // The same tie without an exponent: 323 zeros after the point put the first digit at 10^-324.
    QTest::newRow("half denorm_min as 0.000...")
        << "0." + QString(323, QChar('0')) + QString(kHalfDenormMin).remove(u'.') << 0.0;
    QTest::newRow("above half denorm_min as 0.000...")
        << "0." + QString(323, QChar('0')) + QString(kHalfDenormMin).remove(u'.') + "1" << denormMin;
    // The constant has 751 digits after its point, so removing the point scales it by 10^751 and
    // the 1000 zeros behind by 10^1000. The exponent is therefore -324 - 751 - 1000 = -2075.
    QTest::newRow("half denorm_min as (1000 zeros)...(1000 zeros)e-2075")
        << QString(1000, QChar('0')) + QString(kHalfDenormMin).remove(u'.') + QString(1000, QChar('0'))
            + "e-2075" << 0.0;
    // clang-format on

    // Long mantissas, leading and trailing zeros, against an exponent of the other sign.
    // clang-format off
    QTest::newRow("0.(399 zeros)1e400") << "0." + QString(399, QChar('0')) + "1e400" << 1.0;
    // The 1 stands at 10^-5001, and -5001 + 5005 leaves 10^4. Neither part alone fits a double, so
    // they must be combined before any range check.
    QTest::newRow("0.(5000 zeros)1e5005") << "0." + QString(5000, QChar('0')) + "1e5005" << 1e4;
    QTest::newRow("-0.(5000 zeros)15e5006") << "-0." + QString(5000, QChar('0')) + "15e5006" << -150000.0;
    QTest::newRow("(5000 leading zeros)1.5") << QString(5000, QChar('0')) + "1.5" << 1.5;
    QTest::newRow("1(500 zeros)e-500") << "1" + QString(500, QChar('0')) + "e-500" << 1.0;
    QTest::newRow("1(500 zeros).(500 zeros)e-500")
        << "1" + QString(500, QChar('0')) + "." + QString(500, QChar('0')) + "e-500" << 1.0;
    // 3e2000 would overflow and 1e-2308 would vanish, yet together they are 3e-308, an ordinary
    // normal double.
    QTest::newRow("3(2000 zeros)e-2308") << "3" + QString(2000, QChar('0')) + "e-2308" << 3e-308;
    QTest::newRow("0.(9000 zeros)1e9309") << "0." + QString(9000, QChar('0')) + "1e9309" << 1e308;
    // One power more than the row before, 10^309, and the result overflows.
    QTest::newRow("0.(9000 zeros)1e9310") << "0." + QString(9000, QChar('0')) + "1e9310" << inf;
    QTest::newRow("1(1000 zeros)e-1324") << "1" + QString(1000, QChar('0')) + "e-1324" << 0.0;
    // 400 - 724 = -324, so this is 1e-324, below the half and read as zero. The next row's 5e-324
    // is above it.
    QTest::newRow("1(400 zeros)e-724") << "1" + QString(400, QChar('0')) + "e-724" << 0.0;
    QTest::newRow("5(400 zeros)e-724") << "5" + QString(400, QChar('0')) + "e-724" << denormMin;
    // The zeros take 21 off the exponent, which still leaves it far beyond the range.
    QTest::newRow("0.(20 zeros)1e int64 max")
        << "0." + QString(20, QChar('0')) + "1e9223372036854775807" << inf;
    QTest::newRow("1(20 zeros)e int64 min") << "1" + QString(20, QChar('0')) + "e-9223372036854775808"
                                            << 0.0;
    // The digits past the precision of a double do not change the result here, but they all have
    // to be read over.
    QTest::newRow("thousands of digits") << "3." + QString(4000, QChar('1')) << 3.111111111111111;
    QTest::newRow("pi, 100 digits")
        << "3.141592653589793238462643383279502884197169399375105820974944592307816406286208998628034825342117068"
        << 3.141592653589793;
    QTest::newRow("-pi, 100 digits, trailing zeros")
        << "-3.14159265358979323846264338327950288419716939937510" + QString(300, QChar('0')) + "e0"
        << -3.141592653589793;
    // clang-format on

    // Negative values and zeros.
    QTest::newRow("-0") << "-0" << -0.0;
    QTest::newRow("-0.000") << "-0.000" << -0.0;
    QTest::newRow("unicode minus 0") << minus + "0" << -0.0;
    QTest::newRow("+0") << "+0" << 0.0;
    QTest::newRow("-1e-999") << "-1e-999" << -0.0;
    QTest::newRow("-1e999") << "-1e999" << -inf;
    // A point without a digit is no number, so the minus has nothing to apply to and the zero is
    // positive, unlike "-0" above.
    QTest::newRow("-lone point") << "-." << 0.0;
    QTest::newRow("-1.5e-3") << "  \t-1.5e-3" << -0.0015;
    // A number has one exponent at most; the second e ends it and the 5 is ignored.
    QTest::newRow("-1e-2 junk") << "-1e-2e5" << -0.01;
    QTest::newRow("exponent sign without digits") << "-3e-" << -3.0;
    // The digit after the x does not belong to the exponent, so the sign and the e are dropped
    // together.
    QTest::newRow("exponent sign, huge, no digits") << "3e+x9" << 3.0;
}

void TestNumTextRead::textToNumberBoundaries()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    compareExactly(text, expected);
}

void TestNumTextRead::textToInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("one") << "1" << qint64(1);
    // No double holds 2^53 + 1, so whole numbers cannot be read by way of one.
    QTest::newRow("2^53+1") << "9007199254740993" << qint64(9007199254740993LL);
    QTest::newRow("max") << "9223372036854775807" << std::numeric_limits<qint64>::max();
    QTest::newRow("beyond max") << "99999999999999999999" << std::numeric_limits<qint64>::max();
    QTest::newRow("min") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
    QTest::newRow("beyond min") << "-99999999999999999999" << std::numeric_limits<qint64>::min();
    QTest::newRow("fraction truncates") << "12.9" << qint64(12);
    // Truncation goes towards zero; rounding down would give -4.
    QTest::newRow("negative fraction") << "-3.7" << qint64(-3);
    // The exponent form is understood too, and then limited to the integer's range.
    QTest::newRow("exponent beyond range") << "1e300" << std::numeric_limits<qint64>::max();
    QTest::newRow("letters") << "abc" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
}

void TestNumTextRead::textToInteger()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(zirvo::textToInteger(text), expected);
}

void TestNumTextRead::textToIntegerBoundaries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("10e int64 max") << "10e9223372036854775807" << max;
    QTest::newRow("-10e int64 max") << "-10e9223372036854775807" << min;
    QTest::newRow("20-digit exponent") << "1e99999999999999999999" << max;
    QTest::newRow("-20-digit exponent") << "-1e99999999999999999999" << min;
    // Far below one in size, so it truncates to zero; the exponent must not wrap on the way.
    QTest::newRow("0.01e int64 min") << "0.01e-9223372036854775808" << qint64(0);
    QTest::newRow("-0.01e int64 min") << "-0.01e-9223372036854775808" << qint64(0);
    QTest::newRow("max + 1") << "9223372036854775808" << max;
    // The negative limit is one further from zero than the positive one, so each needs its own
    // check.
    QTest::newRow("min - 1") << "-9223372036854775809" << min;
    // Blanks, tabs and a line end around the digits do not disturb the reading.
    QTest::newRow("max with blanks") << " \t9223372036854775807\n" << max;
    QTest::newRow("unicode minus min") << QString(QChar(0x2212)) + "9223372036854775808" << min;
    // Leading zeros do not count towards the size, so length alone cannot decide that a text is
    // out of range.
    QTest::newRow("max, leading zeros") << QString(3000, QChar('0')) + "9223372036854775807" << max;
    QTest::newRow("thousands of digits") << QString(3000, QChar('9')) << max;
    QTest::newRow("max as fraction") << "9223372036854775807.0" << max; // 2^63 as a double
    // A power of two is exact as a double, so this value survives a reading through one without
    // loss.
    QTest::newRow("2^62 in exponent form") << "4.611686018427387904e18" << qint64(4611686018427387904LL);
    QTest::newRow("1e18") << "1e18" << qint64(1000000000000000000LL);
    // Just beyond the minimum of about -9.22e18, so it saturates.
    QTest::newRow("-9.3e18") << "-9.3e18" << min;
    QTest::newRow("0e huge") << "0e999999999999" << qint64(0);
    QTest::newRow("-0") << "-0" << qint64(0);
    QTest::newRow("4.9e-324") << "4.9e-324" << qint64(0);
    QTest::newRow("1.8e308") << "1.8e308" << max;
    QTest::newRow("-1.8e308") << "-1.8e308" << min;
    // The exponent takes off 398 of the 400 zeros and leaves 100, although the digits alone are
    // far out of range.
    QTest::newRow("1(400 zeros)e-398") << "1" + QString(400, QChar('0')) + "e-398" << qint64(100);
}

void TestNumTextRead::textToIntegerBoundaries()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(zirvo::textToInteger(text), expected);
}

QTEST_APPLESS_MAIN(TestNumTextRead)
#include "test_numtext_read.moc"
