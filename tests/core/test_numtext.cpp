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
    void numberToText_data();
    void numberToText();
    void piTextForm_data();
    void piTextForm();
    void piTextRoundTripsRandomDoubles();
    void piTextSpecialValuesDoNotCrash_data();
    void piTextSpecialValuesDoNotCrash();
    void textToInteger_data();
    void textToInteger();
    void workedExample();
    void captions_data();
    void captions();
    void stepSaturatesAtTheLimit();
};

void TestNumText::textToNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("integer") << "42" << 42.0;
    QTest::newRow("fraction") << "3.25" << 3.25;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("trailing point") << "4." << 4.0;
    QTest::newRow("negative") << "-3.7" << -3.7;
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
    QTest::newRow("huge") << "1e999" << std::numeric_limits<double>::infinity();
    QTest::newRow("huge negative") << "-1e999" << -std::numeric_limits<double>::infinity();
    QTest::newRow("tiny") << "1e-999" << 0.0;
    QTest::newRow("many digits") << QString(400, QChar('9')) << std::numeric_limits<double>::infinity();
}

void TestNumText::textToNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(zirvo::textToNumber(text), expected);
}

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
        if (i % 2) {
            v = near(rng);
        } else {
            const std::uint64_t b = bits(rng);
            std::memcpy(&v, &b, sizeof v);
        }
        if (!piTextRoundTrips(v))
            continue;
        const QString t = piText(v);
        const qsizetype point = t.indexOf(u'.');
        QVERIFY2(point >= 0 && t.size() - point - 1 <= 77, qPrintable(t));
        QCOMPARE(zirvo::textToNumber(t), v);
        ++checked;
    }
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

void TestNumText::textToInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("one") << "1" << qint64(1);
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

void TestNumText::workedExample()
{
    std::int64_t tier = 1;
    PiValue pi = PiValue::fromText(QStringLiteral("4"));
    seriesStep(tier, pi);
    QCOMPARE(tier, std::int64_t(5));
    QCOMPARE(pi.value, ((4.0 / 4 - 1.0 / 3) + 1.0 / 5) * 4);
    QVERIFY(pi.text().startsWith(QStringLiteral("3.4666")));
    QCOMPARE(lastTermCaption(tier), QStringLiteral("1/5"));
    QCOMPARE(termCountCaption(tier), QStringLiteral("3"));
    seriesStep(tier, pi);
    QCOMPARE(tier, std::int64_t(9));
    QVERIFY(pi.text().startsWith(QStringLiteral("3.3396825")));
    QCOMPARE(lastTermCaption(tier), QStringLiteral("1/9"));
    QCOMPARE(termCountCaption(tier), QStringLiteral("5"));
}

void TestNumText::captions_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("count");
    QTest::newRow("fresh") << qint64(1) << "1/1" << "1";
    QTest::newRow("even") << qint64(10) << "1/10" << "5.5";
    QTest::newRow("negative") << qint64(-3) << "1/-3" << "-1";
    QTest::newRow("2^53+1") << qint64(9007199254740993LL) << "1/9007199254740992" << "4503599627370497";
    QTest::newRow("max") << std::numeric_limits<qint64>::max() << "1/9223372036854775808"
                         << "4611686018427387904";
}

void TestNumText::captions()
{
    QFETCH(qint64, tier);
    QFETCH(QString, last);
    QFETCH(QString, count);
    QCOMPARE(lastTermCaption(tier), last);
    QCOMPARE(termCountCaption(tier), count);
}

void TestNumText::stepSaturatesAtTheLimit()
{
    std::int64_t tier = std::numeric_limits<std::int64_t>::max() - 1;
    PiValue pi = PiValue::fromText(QStringLiteral("3.14"));
    seriesStep(tier, pi);
    QCOMPARE(tier, std::numeric_limits<std::int64_t>::max());
    std::int64_t minus2 = -2; // a denominator of 0 gives an infinity, kept as its text
    PiValue p2 = PiValue::fromText(QStringLiteral("3"));
    seriesStep(minus2, p2);
    QCOMPARE(minus2, std::int64_t(2));
    QCOMPARE(p2.text(), QStringLiteral("-INF"));
    QCOMPARE(p2.value, 0.0);
}

QTEST_APPLESS_MAIN(TestNumText)
#include "test_numtext.moc"
