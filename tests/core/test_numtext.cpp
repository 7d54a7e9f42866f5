/*
 * Pins down, mostly through tables of input and expected result, how decimal text becomes a double
 * or a 64-bit integer and how numbers become text and captions. The tables for reading doubles
 * compare bits through one helper, so the sign of a zero and the smallest subnormal count. Two
 * tests send seeded random doubles through writing and reading back. Two others step a PiValue,
 * which gives a number and its text, and check that number, text and tier move together.
 */
#include "core/calculation.h"
#include "core/numtext.h"

#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace zirvo;

class TestNumText : public QObject {
    Q_OBJECT
private slots:
    void textToNumber_data();
    void textToNumber();
    void textToNumberBoundaries_data();
    void textToNumberBoundaries();
    void numberToText_data();
    void numberToText();
    void shortestText_data();
    void shortestText();
    void shortestTextRoundTripsRandomDoubles();
    void scientificText_data();
    void scientificText();
    void groupedText_data();
    void groupedText();
    void piTextForm_data();
    void piTextForm();
    void piTextRoundTripsRandomDoubles();
    void piTextSpecialValuesDoNotCrash_data();
    void piTextSpecialValuesDoNotCrash();
    void textToInteger_data();
    void textToInteger();
    void textToIntegerBoundaries_data();
    void textToIntegerBoundaries();
    void workedExample();
    void captions_data();
    void captions();
    void compactCaptions_data();
    void compactCaptions();
    void stepSaturatesAtTheLimit();
};

// Reading takes the longest start of the text that forms a number and ignores the rest, so "12abc"
// is 12 and "7e" is 7. Text without digits gives 0 rather than an error, which means a caller
// cannot tell "abc" from "0" by the result.
void TestNumText::textToNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("integer") << "42" << 42.0;
    QTest::newRow("fraction") << "3.25" << 3.25;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("trailing point") << "4." << 4.0;
    QTest::newRow("negative") << "-3.7" << -3.7;
    // U+2212, the typographic minus, has to work like the ASCII hyphen, in front of a number at
    // least.
    QTest::newRow("unicode minus") << QString(QChar(0x2212)) + "3.7" << -3.7;
    QTest::newRow("plus") << "+2" << 2.0;
    QTest::newRow("leading blanks") << "  12" << 12.0;
    QTest::newRow("trailing junk") << "12abc" << 12.0;
    QTest::newRow("exponent") << "1.5e3" << 1500.0;
    QTest::newRow("exponent without digits") << "7e" << 7.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("lone point") << "." << 0.0;
    QTest::newRow("lone sign") << "-" << 0.0;
    // Too large a magnitude becomes an infinity with the sign of the text, and too small a one
    // becomes zero. Neither is treated as unreadable.
    QTest::newRow("huge") << "1e999" << std::numeric_limits<double>::infinity();
    QTest::newRow("huge negative") << "-1e999" << -std::numeric_limits<double>::infinity();
    QTest::newRow("tiny") << "1e-999" << 0.0;
    QTest::newRow("many digits") << QString(400, QChar('9')) << std::numeric_limits<double>::infinity();
}

// QCOMPARE on doubles is fuzzy (it takes any subnormal for zero, and -0.0 for 0.0): compare the
// bits, so that 4.9e-324 is not 0 and -0.0 is not 0.0.
static bool sameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A failing QVERIFY2 returns only from the function it stands in, here this helper, so a test
// should have nothing after the call that relies on success. Long inputs are cut to 30 characters
// at each end to keep the message readable.
static void compareExactly(const QString &text, double expected)
{
    const double actual = zirvo::textToNumber(text);
    QVERIFY2(sameDouble(actual, expected),
             qPrintable(QStringLiteral("%1 read as %2, expected %3")
                            .arg(text.size() > 60 ? text.left(30) + "…" + text.right(30) : text)
                            .arg(actual, 0, 'g', 17)
                            .arg(expected, 0, 'g', 17)));
}

void TestNumText::textToNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    compareExactly(text, expected);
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

// These rows go where a simple reader breaks: exponents that do not fit in 64 bits, values exactly
// between two doubles, and mantissas of thousands of digits whose size is cancelled by the
// exponent. The expected values are the correctly rounded doubles, ties going to the even one.
void TestNumText::textToNumberBoundaries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double max = std::numeric_limits<double>::max();
    constexpr double denormMin = std::numeric_limits<double>::denorm_min();
    const QString minus(QChar(0x2212));

    // Exponents at and around the 64-bit limits, and beyond them.
    QTest::newRow("10e int64 max") << "10e9223372036854775807" << inf;
    QTest::newRow("1e int64 max") << "1e9223372036854775807" << inf;
    QTest::newRow("1e int64 max + 1") << "1e9223372036854775808" << inf;
    QTest::newRow("1e int64 max - 1") << "1e9223372036854775806" << inf;
    QTest::newRow("1e+ int64 max") << "1e+9223372036854775807" << inf;
    QTest::newRow("-10e int64 max") << "-10e9223372036854775807" << -inf;
    QTest::newRow("0.01e int64 min") << "0.01e-9223372036854775808" << 0.0;
    QTest::newRow("1e int64 min") << "1e-9223372036854775808" << 0.0;
    QTest::newRow("1e int64 min - 1") << "1e-9223372036854775809" << 0.0;
    QTest::newRow("1e int64 min + 1") << "1e-9223372036854775807" << 0.0;
    QTest::newRow("99e int64 min") << "99e-9223372036854775808" << 0.0;
    // Underflow keeps the sign, so the result is -0.0. The comparison by bits tells it from 0.0,
    // which an ordinary == would not.
    QTest::newRow("-0.01e int64 min") << "-0.01e-9223372036854775808" << -0.0;
    QTest::newRow("20-digit exponent") << "1e99999999999999999999" << inf;
    QTest::newRow("20-digit negative exponent") << "1e-99999999999999999999" << 0.0;
    QTest::newRow("-20-digit exponent") << "-1e99999999999999999999" << -inf;
    QTest::newRow("unicode minus, 20-digit exponent") << minus + "1e99999999999999999999" << -inf;
    QTest::newRow("-20-digit negative exponent") << "-1e-99999999999999999999" << -0.0;
    QTest::newRow("400-digit exponent") << "1e" + QString(400, QChar('7')) << inf;
    // The length of an exponent says nothing about its size: 400 zeros and a 5 are just 5, while
    // the 400 sevens in the row above overflow.
    QTest::newRow("exponent's leading zeros") << "1e" + QString(400, QChar('0')) + "5" << 100000.0;
    QTest::newRow("exponent then junk") << "2e9223372036854775807x" << inf;
    // A zero mantissa wins over any exponent. Deciding on infinity from the exponent alone, before
    // looking at the digits, would get these rows wrong.
    QTest::newRow("zero, huge exponent") << "0e999999999999" << 0.0;
    QTest::newRow("zeros, int64 max exponent") << "000.000e9223372036854775807" << 0.0;
    QTest::newRow("-zero, huge exponent") << "-0e99999999999999999999" << -0.0;
    QTest::newRow("zero, huge negative exponent") << "0.0e-99999999999999999999" << 0.0;

    // The largest and the smallest doubles.
    // clang-format off
    QTest::newRow("max") << "1.7976931348623157e308" << max;
    QTest::newRow("-max") << "-1.7976931348623157e308" << -max;
    // The point half way to 2^1024 is 1.79769313486231580793...e308. This text lies just below it
    // and rounds down to the largest double, while 1.7976931348623159e308 lies above it and
    // overflows.
    QTest::newRow("max, rounded down") << "1.7976931348623158e308" << max;
    QTest::newRow("just beyond max") << "1.7976931348623159e308" << inf;
    QTest::newRow("1.8e308") << "1.8e308" << inf;
    QTest::newRow("-1.8e308") << "-1.8e308" << -inf;
    QTest::newRow("1e308") << "1e308" << 1e308;
    QTest::newRow("1e309") << "1e309" << inf;
    QTest::newRow("halfway to overflow") << kHalfwayToOverflow << inf;
    // The last digit, a 2, is replaced by a 1, so the integer is one less than the half way point.
    // A single unit in the 309th digit decides between the largest double and infinity.
    QTest::newRow("below halfway to overflow")
        << QString(kHalfwayToOverflow).chopped(1) + "1" << max;
    // Now the distance to the half way point is only 10^-3000, so the digits after the point must
    // not be rounded up into the integer part.
    QTest::newRow("below halfway, long")
        << QString(kHalfwayToOverflow).chopped(1) + "1." + QString(3000, QChar('9')) << max;
    // The same 309 digits are moved behind the point and the exponent 309 brings them back, so the
    // tie has to be recognised in this form too.
    QTest::newRow("halfway to overflow, as 0.x e") << "0." + QString(kHalfwayToOverflow) + "e309" << inf;
    QTest::newRow("smallest normal") << "2.2250738585072014e-308" << std::numeric_limits<double>::min();
    QTest::newRow("4.9e-324") << "4.9e-324" << denormMin;
    QTest::newRow("-4.9e-324") << "-4.9e-324" << -denormMin;
    // Half the smallest double is about 2.47e-324. So 2e-324 goes to zero, while 2.5e-324 goes up
    // to the smallest double.
    QTest::newRow("2e-324") << "2e-324" << 0.0;
    QTest::newRow("-2e-324") << "-2e-324" << -0.0;
    QTest::newRow("2.5e-324") << "2.5e-324" << denormMin;
    QTest::newRow("1e-323") << "1e-323" << 2 * denormMin;
    QTest::newRow("1e-324") << "1e-324" << 0.0;
    QTest::newRow("1e-325") << "1e-325" << 0.0;
    QTest::newRow("9.9e-325") << "9.9e-325" << 0.0;
    QTest::newRow("half denorm_min") << QString(kHalfDenormMin) + "e-324" << 0.0;
    QTest::newRow("-half denorm_min") << "-" + QString(kHalfDenormMin) + "e-324" << -0.0;
    QTest::newRow("above half denorm_min") << QString(kHalfDenormMin) + "0000000001e-324" << denormMin;
    // The deciding digit comes after 5000 zeros. A reader that keeps a fixed number of digits and
    // forgets that something nonzero followed would see an exact tie and round to zero.
    QTest::newRow("above half denorm_min, far")
        << QString(kHalfDenormMin) + QString(5000, QChar('0')) + "1e-324" << denormMin;
    // 323 zeros after the point put the first digit at the 324th decimal place, which equals the
    // form with e-324. The tie must come out the same without an exponent.
    QTest::newRow("half denorm_min as 0.000...")
        << "0." + QString(323, QChar('0')) + QString(kHalfDenormMin).remove(u'.') << 0.0;
    QTest::newRow("above half denorm_min as 0.000...")
        << "0." + QString(323, QChar('0')) + QString(kHalfDenormMin).remove(u'.') + "1" << denormMin;
    // Without its point the constant has 752 digits, 751 of them after the first. With 1000 zeros
    // added behind, the leading digit stands at 751 + 1000 - 2075 = -324, the same place as
    // before, and the zeros in front change nothing.
    QTest::newRow("half denorm_min as (1000 zeros)...(1000 zeros)e-2075")
        << QString(1000, QChar('0')) + QString(kHalfDenormMin).remove(u'.') + QString(1000, QChar('0'))
            + "e-2075" << 0.0;
    // clang-format on

    // Long mantissas, leading and trailing zeros, against an exponent of the other sign.
    // clang-format off
    QTest::newRow("0.(399 zeros)1e400") << "0." + QString(399, QChar('0')) + "1e400" << 1.0;
    QTest::newRow("0.(5000 zeros)1e5005") << "0." + QString(5000, QChar('0')) + "1e5005" << 1e4;
    QTest::newRow("-0.(5000 zeros)15e5006") << "-0." + QString(5000, QChar('0')) + "15e5006" << -150000.0;
    QTest::newRow("(5000 leading zeros)1.5") << QString(5000, QChar('0')) + "1.5" << 1.5;
    QTest::newRow("1(500 zeros)e-500") << "1" + QString(500, QChar('0')) + "e-500" << 1.0;
    QTest::newRow("1(500 zeros).(500 zeros)e-500")
        << "1" + QString(500, QChar('0')) + "." + QString(500, QChar('0')) + "e-500" << 1.0;
    // 3 · 10^2000 is far beyond a double, but the exponent brings it down to 3e-308, just above
    // the smallest normal double.
    QTest::newRow("3(2000 zeros)e-2308") << "3" + QString(2000, QChar('0')) + "e-2308" << 3e-308;
    QTest::newRow("0.(9000 zeros)1e9309") << "0." + QString(9000, QChar('0')) + "1e9309" << 1e308;
    QTest::newRow("0.(9000 zeros)1e9310") << "0." + QString(9000, QChar('0')) + "1e9310" << inf;
    // This comes to 1e-324, below half the smallest double, so it becomes zero. The row with a 5
    // in front comes to 5e-324, which is nearest to the smallest double itself.
    QTest::newRow("1(1000 zeros)e-1324") << "1" + QString(1000, QChar('0')) + "e-1324" << 0.0;
    QTest::newRow("1(400 zeros)e-724") << "1" + QString(400, QChar('0')) + "e-724" << 0.0;
    QTest::newRow("5(400 zeros)e-724") << "5" + QString(400, QChar('0')) + "e-724" << denormMin;
    // The zeros take only 21 off an exponent of 9223372036854775807, so the value stays far out of
    // range.
    QTest::newRow("0.(20 zeros)1e int64 max")
        << "0." + QString(20, QChar('0')) + "1e9223372036854775807" << inf;
    QTest::newRow("1(20 zeros)e int64 min") << "1" + QString(20, QChar('0')) + "e-9223372036854775808"
                                            << 0.0;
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
    // A sign and a point without a digit are no number, so the result is the plain 0.0 of
    // unreadable text. In "-0.000" above there are digits, and the sign is kept.
    QTest::newRow("-lone point") << "-." << 0.0;
    QTest::newRow("-1.5e-3") << "  \t-1.5e-3" << -0.0015;
    // The number ends where a second exponent begins: -1e-2 is read and "e5" is left over.
    QTest::newRow("-1e-2 junk") << "-1e-2e5" << -0.01;
    // An exponent sign needs a digit after it. Without one the e and the sign both count as
    // trailing text, and the mantissa stands alone.
    QTest::newRow("exponent sign without digits") << "-3e-" << -3.0;
    QTest::newRow("exponent sign, huge, no digits") << "3e+x9" << 3.0;
}

void TestNumText::textToNumberBoundaries()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    compareExactly(text, expected);
}

// This form drops the sign of zero and writes an infinity in capitals. Whole numbers past 2^53
// keep their digits instead of turning to an exponent, as 2^53 + 2 shows.
void TestNumText::numberToText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one") << 1.0 << "1";
    QTest::newRow("sixty") << 60.0 << "60";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("half") << 5.5 << "5.5";
    QTest::newRow("negative whole") << -3.0 << "-3";
    QTest::newRow("2^53+2") << 9007199254740994.0 << "9007199254740994";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "INF";
}

void TestNumText::numberToText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(zirvo::numberToText(value), expected);
}

// In contrast to numberToText, this form keeps the sign of a zero, writes infinities in small
// letters and goes over to an exponent when that is shorter. The two are not interchangeable where
// their text is compared.
void TestNumText::shortestText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fraction") << 3.25 << "3.25";
    QTest::newRow("sum of 1001 terms") << 3.142591654339543 << "3.142591654339543";
    QTest::newRow("whole") << 4.0 << "4";
    // Where the exponent form is the shorter, unlike numberToText's digits.
    QTest::newRow("large whole") << 1e15 << "1e+15";
    QTest::newRow("huge") << 1e300 << "1e+300";
    // One digit is enough here although the exact value begins 4.94: no other double is nearer to
    // 5e-324.
    QTest::newRow("smallest") << 5e-324 << "5e-324";
    QTest::newRow("negative zero") << -0.0 << "-0";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "inf";
    QTest::newRow("negative infinity") << -std::numeric_limits<double>::infinity() << "-inf";
}

void TestNumText::shortestText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(zirvo::shortestText(value), expected);
}

void TestNumText::shortestTextRoundTripsRandomDoubles()
{
    std::mt19937_64 rng(20261219);
    std::uniform_int_distribution<std::uint64_t> bits;
    int checked = 0;
    for (int i = 0; i < 100000; ++i) {
        double v;
        const std::uint64_t b = bits(rng);
        // The bits are drawn, not the value, so the exponents are spread evenly over the whole
        // range, subnormals included. Drawing from a range of values would give almost only large
        // numbers.
        std::memcpy(&v, &b, sizeof v);
        if (!std::isfinite(v))
            continue;
        const QString t = zirvo::shortestText(v);
        QVERIFY2(sameDouble(zirvo::textToNumber(t), v), qPrintable(t));
        // Shortest: the nearest number of one significant digit fewer reads back as another.
        // A whole number written out in digits has them all, needed or not.
        if (!t.contains(u'.') && !t.contains(u'e')) {
            // The round trip has been checked for this value, so it counts, but the digits of a
            // written out whole number are not tested for being the fewest.
            ++checked;
            continue;
        }
        // Only the significant digits are to be left: "-0.00123" becomes "000123" and then "123".
        // Without an e indexOf gives -1, and left(-1) returns the whole text.
        QString digits = t.left(t.indexOf(u'e')).remove(u'-').remove(u'.');
        while (digits.startsWith(u'0'))
            digits.remove(0, 1);
        while (digits.endsWith(u'0'))
            digits.chop(1);
        // A single digit cannot be shortened further, so such values are done after the round
        // trip.
        if (digits.size() > 1) {
            // With the format 'g' the precision counts significant digits, so this is the best
            // candidate with one digit fewer. If it read back as the same double, the text was
            // longer than needed.
            const QString fewer = QString::number(v, 'g', int(digits.size()) - 1);
            QVERIFY2(!sameDouble(zirvo::textToNumber(fewer), v), qPrintable(t + u' ' + fewer));
        }
        ++checked;
    }
    // About one bit pattern in 2048 is an infinity or a NaN, some 49 of the 100000, so this bound
    // fails only if values are skipped for another reason.
    QVERIFY(checked > 99000);
}

void TestNumText::scientificText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("error of the first term") << 4 - M_PI << 2 << "8.58e-01";
    // 9.996e-04 rounds to 10.00 with two decimals, so the carry has to reach the exponent and give
    // 1.00e-03.
    QTest::newRow("rounds up") << 0.0009996 << 2 << "1.00e-03";
    QTest::newRow("no decimals") << 1234.5 << 0 << "1e+03";
    QTest::newRow("zero") << 0.0 << 2 << "0.00e+00";
    QTest::newRow("three-digit exponent") << -2.5e-300 << 3 << "-2.500e-300";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 2 << "inf";
    // Longer than a short buffer holds.
    QTest::newRow("many decimals") << 1.0 << 200 << QStringLiteral("1.") + QString(200, u'0') + QStringLiteral("e+00");
}

void TestNumText::scientificText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(zirvo::scientificText(value, decimals), expected);
}

void TestNumText::groupedText_data()
{
    // Spaces below stand for the narrow no-break spaces.
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("three digits") << qint64(999) << "999";
    QTest::newRow("four digits") << qint64(1001) << "1 001";
    QTest::newRow("nine digits") << qint64(123456789) << "123 456 789";
    // The sign is not a digit: three digits after a minus get no separator, where counting
    // characters from the right would put one directly behind the sign.
    QTest::newRow("negative, three digits") << qint64(-123) << "-123";
    QTest::newRow("negative, four digits") << qint64(-1234) << "-1 234";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9 223 372 036 854 775 807";
    // The magnitude 2^63 does not fit in a qint64, so grouping must not depend on negating the
    // value first.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-9 223 372 036 854 775 808";
}

void TestNumText::groupedText()
{
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    // The expected texts are typed with ordinary spaces to keep the table legible and turned into
    // U+202F here. A result with ordinary spaces would fail.
    QCOMPARE(zirvo::groupedText(value), expected.replace(u' ', QChar(0x202F)));
}

void TestNumText::piTextForm_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("52/15") << 52.0 / 15.0 << "3.466666666666667";
    QTest::newRow("whole") << 4.0 << "4.";
    QTest::newRow("below one") << 0.5 << ".5";
    QTest::newRow("negative below one") << -0.25 << "-.25";
    QTest::newRow("zero") << 0.0 << ".";
    QTest::newRow("large") << 1e20 << "100000000000000000000.";
    QTest::newRow("nan") << std::nan("") << "NAN";
}

void TestNumText::piTextForm()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(piText(value), expected);
    const QString t = piText(value);
    const qsizetype point = t.indexOf(u'.');
    // "NAN" has no point, so the limit of 77 decimals applies only where one is found.
    if (point >= 0)
        QVERIFY(t.size() - point - 1 <= 77);
}

void TestNumText::piTextRoundTripsRandomDoubles()
{
    std::mt19937_64 rng(20261218);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_real_distribution<double> near(3.0, 4.0);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        double v;
        // Odd rounds draw from 3 to 4, where the partial sums soon lie, and even rounds draw raw
        // bits to cover the other magnitudes and both signs.
        if (i % 2) {
            v = near(rng);
        } else {
            const std::uint64_t b = bits(rng);
            std::memcpy(&v, &b, sizeof v);
        }
        // With at most 77 decimals very small numbers lose digits, and the code says itself which
        // values survive. Only those are held to the round trip.
        if (!piTextRoundTrips(v))
            continue;
        const QString t = piText(v);
        const qsizetype point = t.indexOf(u'.');
        QVERIFY2(point >= 0 && t.size() - point - 1 <= 77, qPrintable(t));
        QCOMPARE(zirvo::textToNumber(t), v);
        ++checked;
    }
    // At most 100000 of these can come from the range 3 to 4, so more than 50000 of the random bit
    // patterns must have survived too. A piTextRoundTrips that answered false too often would be
    // caught here.
    QVERIFY(checked > 150000);
}

void TestNumText::piTextSpecialValuesDoNotCrash_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("minus zero") << -0.0;
    QTest::newRow("negative") << -3.14;
    QTest::newRow("max") << std::numeric_limits<double>::max();
    QTest::newRow("lowest") << std::numeric_limits<double>::lowest();
    QTest::newRow("1e-60") << 1e-60;
    QTest::newRow("tiny") << 1.2345678901234567e-70;
    QTest::newRow("denormal") << std::numeric_limits<double>::denorm_min();
    QTest::newRow("inf") << std::numeric_limits<double>::infinity();
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
}

void TestNumText::piTextSpecialValuesDoNotCrash()
{
    QFETCH(double, value);
    const PiValue pi = PiValue::fromNumber(value);
    // Whatever the value, the kept number is what the kept text reads as.
    QCOMPARE(zirvo::textToNumber(pi.text()), pi.value);
    if (piTextRoundTrips(value))
        QCOMPARE(pi.value, value);
}

// Integers follow the same reading rules as doubles, but results outside 64 bits stop at the
// nearest end of the range. Fractions are cut towards zero, so -3.7 gives -3 and not -4.
void TestNumText::textToInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("one") << "1" << qint64(1);
    // 2^53 + 1 is the first whole number a double cannot hold. Read through a double it would come
    // back as 9007199254740992.
    QTest::newRow("2^53+1") << "9007199254740993" << qint64(9007199254740993LL);
    QTest::newRow("max") << "9223372036854775807" << std::numeric_limits<qint64>::max();
    QTest::newRow("beyond max") << "99999999999999999999" << std::numeric_limits<qint64>::max();
    QTest::newRow("min") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
    QTest::newRow("beyond min") << "-99999999999999999999" << std::numeric_limits<qint64>::min();
    QTest::newRow("fraction truncates") << "12.9" << qint64(12);
    QTest::newRow("negative fraction") << "-3.7" << qint64(-3);
    QTest::newRow("exponent beyond range") << "1e300" << std::numeric_limits<qint64>::max();
    QTest::newRow("letters") << "abc" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
}

void TestNumText::textToInteger()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(zirvo::textToInteger(text), expected);
}

void TestNumText::textToIntegerBoundaries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("10e int64 max") << "10e9223372036854775807" << max;
    QTest::newRow("-10e int64 max") << "-10e9223372036854775807" << min;
    QTest::newRow("20-digit exponent") << "1e99999999999999999999" << max;
    QTest::newRow("-20-digit exponent") << "-1e99999999999999999999" << min;
    QTest::newRow("0.01e int64 min") << "0.01e-9223372036854775808" << qint64(0);
    QTest::newRow("-0.01e int64 min") << "-0.01e-9223372036854775808" << qint64(0);
    QTest::newRow("max + 1") << "9223372036854775808" << max;
    QTest::newRow("min - 1") << "-9223372036854775809" << min;
    QTest::newRow("max with blanks") << " \t9223372036854775807\n" << max;
    QTest::newRow("unicode minus min") << QString(QChar(0x2212)) + "9223372036854775808" << min;
    QTest::newRow("max, leading zeros") << QString(3000, QChar('0')) + "9223372036854775807" << max;
    QTest::newRow("thousands of digits") << QString(3000, QChar('9')) << max;
    // Rounded to a double this is 2^63, one more than the largest integer. Converting such a
    // double to a 64-bit integer is undefined in C++, so it has to be clamped before the
    // conversion.
    QTest::newRow("max as fraction") << "9223372036854775807.0" << max; // 2^63 as a double
    // 2^62 is a power of two and therefore exact as a double, so even the exponent form must give
    // each digit back.
    QTest::newRow("2^62 in exponent form") << "4.611686018427387904e18" << qint64(4611686018427387904LL);
    QTest::newRow("1e18") << "1e18" << qint64(1000000000000000000LL);
    QTest::newRow("-9.3e18") << "-9.3e18" << min;
    QTest::newRow("0e huge") << "0e999999999999" << qint64(0);
    QTest::newRow("-0") << "-0" << qint64(0);
    QTest::newRow("4.9e-324") << "4.9e-324" << qint64(0);
    QTest::newRow("1.8e308") << "1.8e308" << max;
    QTest::newRow("-1.8e308") << "-1.8e308" << min;
    // The digits alone are far beyond 64 bits, but 10^400 · 10^-398 is 100, so clamping may happen
    // only after the exponent has been applied.
    QTest::newRow("1(400 zeros)e-398") << "1" + QString(400, QChar('0')) + "e-398" << qint64(100);
}

void TestNumText::textToIntegerBoundaries()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(zirvo::textToInteger(text), expected);
}

void TestNumText::workedExample()
{
    std::int64_t tier = 1;
    PiValue pi = PiValue::fromText(QStringLiteral("4"));
    // By hand: 4 / 4 - 1/3 + 1/5 = 0.8667, times 4 gives 3.4667. The tier goes from 1 to 5, the
    // last denominator used, and three terms are then in the sum.
    seriesStep(tier, pi);
    QCOMPARE(tier, std::int64_t(5));
    QCOMPARE(pi.value, ((4.0 / 4 - 1.0 / 3) + 1.0 / 5) * 4);
    QVERIFY(pi.text().startsWith(QStringLiteral("3.4666")));
    QCOMPARE(lastTermCaption(tier), QStringLiteral("1/5"));
    QCOMPARE(termCountCaption(tier), QStringLiteral("3"));
    // The second pass starts from the result of the first: 0.866667 - 1/7 + 1/9 = 0.834921, times
    // 4 gives 3.339683, with five terms in the sum.
    seriesStep(tier, pi);
    QCOMPARE(tier, std::int64_t(9));
    QVERIFY(pi.text().startsWith(QStringLiteral("3.3396825")));
    QCOMPARE(lastTermCaption(tier), QStringLiteral("1/9"));
    QCOMPARE(termCountCaption(tier), QStringLiteral("5"));
}

// The first caption is 1 over the tier and the second is (tier + 1) / 2, the number of odd
// denominators up to it. Even tiers give a half, as 10 gives 5.5, and negative ones follow the
// same formula: -4 gives -1.5.
void TestNumText::captions_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("count");
    QTest::newRow("fresh") << qint64(1) << "1/1"
                           << "1";
    QTest::newRow("even") << qint64(10) << "1/10"
                          << "5.5";
    QTest::newRow("negative") << qint64(-3) << "1/-3"
                              << "-1";
    QTest::newRow("negative even") << qint64(-2) << "1/-2"
                                   << "-0.5";
    QTest::newRow("negative even, below -1") << qint64(-4) << "1/-4"
                                             << "-1.5";
    // Past 2^53 a double has no room for every digit: the captions keep them all.
    QTest::newRow("2^53+1") << qint64(9007199254740993LL) << "1/9007199254740993"
                            << "4503599627370497";
    QTest::newRow("2^60+3") << qint64(1152921504606846979LL) << "1/1152921504606846979"
                            << "576460752303423490";
    // tier + 1 would overflow here, yet the count must be exactly 2^63 / 2 = 2^62.
    QTest::newRow("max") << std::numeric_limits<qint64>::max() << "1/9223372036854775807"
                         << "4611686018427387904";
    // The exact count is (-2^63 + 1) / 2, which ends in .5. A double at this size has no room for
    // the half, so the caption has to come from integer arithmetic.
    QTest::newRow("min") << std::numeric_limits<qint64>::min() << "1/-9223372036854775808"
                         << "-4611686018427387903.5";
}

void TestNumText::captions()
{
    QFETCH(qint64, tier);
    QFETCH(QString, last);
    QFETCH(QString, count);
    QCOMPARE(lastTermCaption(tier), last);
    QCOMPARE(termCountCaption(tier), count);
}

// digits says how many significant digits the short form keeps. The short form is used only where
// it helps: 12345 stays as it is at four digits, since 1.234e4 would be longer. A leading "1/" and
// a sign are carried over.
void TestNumText::compactCaptions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("compact");
    QTest::newRow("short enough") << "1/12345" << 4 << "1/12345";
    // Rounding would give 1.00e15 and show a denominator that has not been reached, so the digits
    // are cut off.
    QTest::newRow("cut, not rounded") << "1/999999999999999" << 3 << "1/9.99e14";
    QTest::newRow("max") << "1/9223372036854775807" << 4 << "1/9.223e18";
    // A lone 1 means the number is exactly 10^15. In the next row a digit other than zero is cut
    // away, and the zeros in 1.00e15 are kept to show that the value is not exact.
    QTest::newRow("exact power") << "1/1000000000000000" << 3 << "1/1e15";
    QTest::newRow("zeros then a digit") << "1000000000000001" << 3 << "1.00e15";
    QTest::newRow("count with a half") << "4611686018427387903.5" << 3 << "4.61e18";
    QTest::newRow("negative") << "1/-9223372036854775808" << 2 << "1/-9.2e18";
    QTest::newRow("one digit") << "123456789" << 1 << "1e8";
    // A caption that is not a plain number from its start or slash to its end comes back
    // unchanged, even if it begins with digits like the row after this.
    QTest::newRow("not a number") << "1/abc" << 3 << "1/abc";
    QTest::newRow("other text after") << "1234567x" << 2 << "1234567x";
}

void TestNumText::compactCaptions()
{
    QFETCH(QString, caption);
    QFETCH(int, digits);
    QFETCH(QString, compact);
    QCOMPARE(compactCaption(caption, digits), compact);
}

void TestNumText::stepSaturatesAtTheLimit()
{
    // One pass would add 4, and from one below the maximum that would overflow. The tier has to
    // stop at the maximum instead of wrapping round to a negative number.
    std::int64_t tier = std::numeric_limits<std::int64_t>::max() - 1;
    PiValue pi = PiValue::fromText(QStringLiteral("3.14"));
    seriesStep(tier, pi);
    QCOMPARE(tier, std::numeric_limits<std::int64_t>::max());
    std::int64_t minus2 = -2; // a denominator of 0 gives an infinity, kept as its text
    PiValue p2 = PiValue::fromText(QStringLiteral("3"));
    // The pass divides by -2 + 2 = 0 and then by 2. Subtracting 1/0 gives minus infinity, which
    // adding 1/2 leaves as it is, while the tier moves on to 2 as usual.
    seriesStep(minus2, p2);
    QCOMPARE(minus2, std::int64_t(2));
    QCOMPARE(p2.text(), QStringLiteral("-INF"));
    // The number is what the text reads as, and "-INF" has no digits, so it reads as 0 like other
    // letters. The infinity lives on in the text only.
    QCOMPARE(p2.value, 0.0);
}

QTEST_APPLESS_MAIN(TestNumText)
#include "test_numtext.moc"
