// SPDX-License-Identifier: MIT
// Numbers written as text: shortest, scientific, grouped, and as the approximation is shown.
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

// Checks how doubles and 64-bit integers are written as text, both by exact expected forms and by
// reading the text back. The tables fix the spelling: signs, points, exponents, separators and
// special values. Two further slots draw random doubles from generators with fixed seeds, write
// them and compare what textToNumber reads with the original. Each counts the values it really
// checked and requires a minimum, so that skipped values cannot leave the test empty.
class TestNumTextWrite : public QObject {
    Q_OBJECT
private slots:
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
};

void TestNumTextWrite::numberToText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one") << 1.0 << "1";
    QTest::newRow("sixty") << 60.0 << "60";
    QTest::newRow("zero") << 0.0 << "0";
    // The sign of zero is dropped here, whereas shortestText keeps it as "-0".
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("half") << 5.5 << "5.5";
    QTest::newRow("negative whole") << -3.0 << "-3";
    QTest::newRow("2^53+2") << 9007199254740994.0 << "9007199254740994";
    // Infinity is in capitals here and in small letters from shortestText and scientificText.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "INF";
}

void TestNumTextWrite::numberToText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(zirvo::numberToText(value), expected);
}

void TestNumTextWrite::shortestText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fraction") << 3.25 << "3.25";
    QTest::newRow("sum of 1001 terms") << 3.142591654339543 << "3.142591654339543";
    QTest::newRow("whole") << 4.0 << "4";
    // Where the exponent form is the shorter, unlike numberToText's digits.
    QTest::newRow("large whole") << 1e15 << "1e+15";
    QTest::newRow("huge") << 1e300 << "1e+300";
    // One digit is enough to name the smallest double, since no other double is nearer to 5e-324.
    QTest::newRow("smallest") << 5e-324 << "5e-324";
    QTest::newRow("negative zero") << -0.0 << "-0";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "inf";
    QTest::newRow("negative infinity") << -std::numeric_limits<double>::infinity() << "-inf";
}

void TestNumTextWrite::shortestText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(zirvo::shortestText(value), expected);
}

void TestNumTextWrite::shortestTextRoundTripsRandomDoubles()
{
    std::mt19937_64 rng(20261219);
    std::uniform_int_distribution<std::uint64_t> bits;
    int checked = 0;
    for (int i = 0; i < 100000; ++i) {
        double v;
        const std::uint64_t b = bits(rng);
        // Random bits rather than a random number reach every exponent, denormals and both signs.
        // Copying the bytes avoids reading an integer through a pointer to double.
        std::memcpy(&v, &b, sizeof v);
        // An exponent field of all ones means infinity or NaN. That is one pattern in 2048, about
        // 49 of the 100000, well within the margin of the final count.
        if (!std::isfinite(v))
            continue;
        const QString t = zirvo::shortestText(v);
        QVERIFY2(sameDouble(zirvo::textToNumber(t), v), qPrintable(t));
        // Shortest: the nearest number of one significant digit fewer reads back as another.
        // A whole number written out in digits has them all, needed or not.
        if (!t.contains(u'.') && !t.contains(u'e')) {
            ++checked;
            continue;
        }
        // Leaves the bare digits of the mantissa: "-1.25e-07" becomes "125". Without an e, indexOf
        // gives -1 and left then returns the whole text.
        QString digits = t.left(t.indexOf(u'e')).remove(u'-').remove(u'.');
        // Leading zeros only place the point, as in 0.00125, and are not significant digits.
        while (digits.startsWith(u'0'))
            digits.remove(0, 1);
        while (digits.endsWith(u'0'))
            digits.chop(1);
        // A single digit cannot be shortened any further.
        if (digits.size() > 1) {
            // The g format rounds to the nearest number of that many digits. If it still read back
            // as v, the text would not have been the shortest.
            const QString fewer = QString::number(v, 'g', int(digits.size()) - 1);
            QVERIFY2(!sameDouble(zirvo::textToNumber(fewer), v), qPrintable(t + u' ' + fewer));
        }
        ++checked;
    }
    QVERIFY(checked > 99000);
}

void TestNumTextWrite::scientificText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("error of the first term") << 4 - M_PI << 2 << "8.58e-01";
    // 9.996e-04 rounds to 10.00 at two decimals, so the carry has to raise the exponent to -03.
    QTest::newRow("rounds up") << 0.0009996 << 2 << "1.00e-03";
    QTest::newRow("no decimals") << 1234.5 << 0 << "1e+03";
    QTest::newRow("zero") << 0.0 << 2 << "0.00e+00";
    // The exponent has at least two digits and grows to three when needed.
    QTest::newRow("three-digit exponent") << -2.5e-300 << 3 << "-2.500e-300";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 2 << "inf";
    // Longer than a short buffer holds.
    QTest::newRow("many decimals") << 1.0 << 200 << QStringLiteral("1.") + QString(200, u'0') + QStringLiteral("e+00");
}

void TestNumTextWrite::scientificText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(zirvo::scientificText(value, decimals), expected);
}

void TestNumTextWrite::groupedText_data()
{
    // Spaces below stand for the narrow no-break spaces.
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("three digits") << qint64(999) << "999";
    QTest::newRow("four digits") << qint64(1001) << "1 001";
    QTest::newRow("nine digits") << qint64(123456789) << "123 456 789";
    // The sign does not count as a digit; otherwise a separator would land right behind it.
    QTest::newRow("negative, three digits") << qint64(-123) << "-123";
    QTest::newRow("negative, four digits") << qint64(-1234) << "-1 234";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9 223 372 036 854 775 807";
    // The minimum has no positive counterpart in 64 bits, so its digits cannot come from simply
    // negating it.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-9 223 372 036 854 775 808";
}

void TestNumTextWrite::groupedText()
{
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    // The table is written with ordinary spaces to stay readable; they are exchanged for U+202F
    // before comparing.
    QCOMPARE(zirvo::groupedText(value), expected.replace(u' ', QChar(0x202F)));
}

void TestNumTextWrite::piTextForm_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("52/15") << 52.0 / 15.0 << "3.466666666666667";
    // The point stays even when nothing follows it.
    QTest::newRow("whole") << 4.0 << "4.";
    QTest::newRow("below one") << 0.5 << ".5";
    QTest::newRow("negative below one") << -0.25 << "-.25";
    // With the zero before the point dropped and no decimals, only the point is left.
    QTest::newRow("zero") << 0.0 << ".";
    QTest::newRow("large") << 1e20 << "100000000000000000000.";
    QTest::newRow("nan") << std::nan("") << "NAN";
}

void TestNumTextWrite::piTextForm()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(piText(value), expected);
    const QString t = piText(value);
    const qsizetype point = t.indexOf(u'.');
    // At most 77 digits may follow the point. NAN has no point and is not measured.
    if (point >= 0)
        QVERIFY(t.size() - point - 1 <= 77);
}

void TestNumTextWrite::piTextRoundTripsRandomDoubles()
{
    std::mt19937_64 rng(20261218);
    std::uniform_int_distribution<std::uint64_t> bits;
    // Half of the values come from the range around pi, the other half from raw bit patterns.
    std::uniform_real_distribution<double> near(3.0, 4.0);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        double v;
        if (i % 2) {
            v = near(rng);
        } else {
            const std::uint64_t b = bits(rng);
            std::memcpy(&v, &b, sizeof v);
        }
        // Not every double survives 77 decimals: 1e-300, for one, has nothing but zeros there.
        if (!piTextRoundTrips(v))
            continue;
        const QString t = piText(v);
        const qsizetype point = t.indexOf(u'.');
        QVERIFY2(point >= 0 && t.size() - point - 1 <= 77, qPrintable(t));
        QCOMPARE(zirvo::textToNumber(t), v);
        ++checked;
    }
    // At most 100000 values come from the range around pi, so over 50000 of the raw patterns must
    // pass as well.
    QVERIFY(checked > 150000);
}

void TestNumTextWrite::piTextSpecialValuesDoNotCrash_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("minus zero") << -0.0;
    QTest::newRow("negative") << -3.14;
    QTest::newRow("max") << std::numeric_limits<double>::max();
    QTest::newRow("lowest") << std::numeric_limits<double>::lowest();
    QTest::newRow("1e-60") << 1e-60;
    // Its 17 digits would need 86 decimals, more than the 77 that are written, so the end is lost.
    QTest::newRow("tiny") << 1.2345678901234567e-70;
    QTest::newRow("denormal") << std::numeric_limits<double>::denorm_min();
    QTest::newRow("inf") << std::numeric_limits<double>::infinity();
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
}

void TestNumTextWrite::piTextSpecialValuesDoNotCrash()
{
    QFETCH(double, value);
    const PiValue pi = PiValue::fromNumber(value);
    // Whatever the value, the kept number is what the kept text reads as; a value beyond every
    // double keeps its number too (QCOMPARE takes NaN as equal to NaN).
    QCOMPARE(zirvo::piTextToNumber(pi.text()), pi.value);
    // A finite value that does not survive the text may be kept as a different number, so only the
    // others must come back as they were.
    if (piTextRoundTrips(value) || !std::isfinite(value))
        QCOMPARE(pi.value, value);
}

QTEST_APPLESS_MAIN(TestNumTextWrite)
#include "test_numtext_write.moc"
