// SPDX-License-Identifier: MIT
// The exact partial sums against references worked out here another way: the sum as a fraction of
// whole numbers, the terms added at a higher precision, and the closed form of what the series
// still has to add through the digamma function; the drift of the program's own running sum.
#include "analysis/convergence.h"
#include "analysis/exactsum.h"
#include "engine/calculation.h"

#include <QTest>

#include <cmath>
#include <cstdint>
#include <gmp.h>
#include <limits>
#include <mpfr.h>
#include <string>
#include <thread>

using namespace zirvo;

namespace {

constexpr mpfr_prec_t kRefBits = 320;

class Big {
public:
    explicit Big(mpfr_prec_t bits = kRefBits) { mpfr_init2(m_v, bits); }
    ~Big() { mpfr_clear(m_v); }
    Big(const Big &) = delete;
    Big &operator=(const Big &) = delete;
    operator mpfr_ptr() { return m_v; }
    operator mpfr_srcptr() const { return m_v; }
    double toDouble() const { return mpfr_get_d(m_v, MPFR_RNDN); }

private:
    mpfr_t m_v;
};

// S_N as the fraction it is, rounded once.
void rationalSum(mpfr_ptr out, qint64 terms)
{
    mpq_t sum, term;
    mpq_init(sum);
    mpq_init(term);
    for (qint64 k = 0; k < terms; ++k) {
        mpq_set_si(term, k % 2 == 0 ? 4 : -4, static_cast<unsigned long>(2 * k + 1));
        mpq_canonicalize(term);
        mpq_add(sum, sum, term);
    }
    mpfr_set_q(out, sum, MPFR_RNDN);
    mpq_clear(sum);
    mpq_clear(term);
}

// S_N with its terms added one by one at 200 bits.
void directSum(mpfr_ptr out, qint64 terms)
{
    Big term(200), sum(200);
    mpfr_set_zero(sum, 1);
    for (qint64 k = 0; k < terms; ++k) {
        mpfr_set_si(term, k % 2 == 0 ? 4 : -4, MPFR_RNDN);
        mpfr_div_ui(term, term, static_cast<unsigned long>(2 * k + 1), MPFR_RNDN);
        mpfr_add(sum, sum, term, MPFR_RNDN);
    }
    mpfr_set(out, sum, MPFR_RNDN);
}

// S_2M with the terms taken in pairs, 4/(4j+1) - 4/(4j+3) = 8/((4j+1)(4j+3)), at 200 bits.
void pairedSum(mpfr_ptr out, qint64 terms)
{
    Big term(200), sum(200);
    mpfr_set_zero(sum, 1);
    for (qint64 j = 0; j < terms / 2; ++j) {
        const auto a = static_cast<unsigned long>(4 * j + 1);
        mpfr_set_ui(term, 8, MPFR_RNDN);
        mpfr_div_ui(term, term, a * (a + 2), MPFR_RNDN);
        mpfr_add(sum, sum, term, MPFR_RNDN);
    }
    mpfr_set(out, sum, MPFR_RNDN);
}

// pi - S_N = 4 * sum_{k>=N} (-1)^k / (2k+1) = (-1)^N * (psi((2N+3)/4) - psi((2N+1)/4)).
void closedFormRemainder(mpfr_ptr out, qint64 terms)
{
    Big a, b;
    mpfr_set_ui(a, static_cast<unsigned long>(terms), MPFR_RNDN);
    mpfr_mul_2ui(a, a, 1, MPFR_RNDN);
    mpfr_add_ui(b, a, 3, MPFR_RNDN);
    mpfr_add_ui(a, a, 1, MPFR_RNDN);
    mpfr_div_2ui(a, a, 2, MPFR_RNDN);
    mpfr_div_2ui(b, b, 2, MPFR_RNDN);
    mpfr_digamma(a, a, MPFR_RNDN);
    mpfr_digamma(b, b, MPFR_RNDN);
    mpfr_sub(out, b, a, MPFR_RNDN);
    if (terms % 2 != 0)
        mpfr_neg(out, out, MPFR_RNDN);
}

void closedFormSum(mpfr_ptr out, qint64 terms)
{
    Big pi;
    mpfr_const_pi(pi, MPFR_RNDN);
    closedFormRemainder(out, terms);
    mpfr_sub(out, pi, out, MPFR_RNDN);
}

// |(nearest + low) - reference| / reference.
double relativeGap(const ExactSum &s, mpfr_srcptr reference)
{
    Big d;
    mpfr_set_d(d, s.nearest, MPFR_RNDN);
    mpfr_add_d(d, d, s.low, MPFR_RNDN);
    mpfr_sub(d, d, reference, MPFR_RNDN);
    mpfr_div(d, d, reference, MPFR_RNDN);
    return std::fabs(d.toDouble());
}

// The reference's first 30 significant digits, written as the sum's decimal is (one digit before
// the point: every S_N lies between 2 and 4).
std::string thirtyDigits(mpfr_srcptr reference)
{
    char buf[64];
    mpfr_exp_t exp = 0;
    mpfr_get_str(buf, &exp, 10, 30, reference, MPFR_RNDN);
    const std::string digits(buf);
    if (exp != 1)
        return "exponent " + std::to_string(long(exp)) + " for " + digits;
    return digits.substr(0, 1) + "." + digits.substr(1);
}

// Bit for bit, where QCOMPARE would allow a relative 1e-12.
#define COMPARE_EXACTLY(actual, expected)                                                                              \
    do {                                                                                                               \
        const double a_ = (actual), e_ = (expected);                                                                   \
        QVERIFY2(a_ == e_,                                                                                             \
                 (QByteArray::number(a_, 'g', 17) + " against " + QByteArray::number(e_, 'g', 17)).constData());       \
    } while (false)

QByteArray describe(const ExactSum &s)
{
    return QByteArray::fromStdString(s.decimal) + " nearest " + QByteArray::number(s.nearest, 'g', 17) + " low " +
           QByteArray::number(s.low, 'g', 17);
}

// The fields of one sum against one reference.
void checkAgainst(const ExactSum &s, mpfr_srcptr reference, qint64 terms, const char *which)
{
    const QByteArray what = QByteArray(which) + ": " + describe(s);
    const double gap = relativeGap(s, reference);
    QVERIFY2(gap < 1e-30, (what + " off by " + QByteArray::number(gap)).constData());
    QVERIFY2(s.nearest == mpfr_get_d(reference, MPFR_RNDN), what.constData());
    QCOMPARE(s.decimal, thirtyDigits(reference));
    Big pi, remainder;
    mpfr_const_pi(pi, MPFR_RNDN);
    mpfr_sub(remainder, pi, reference, MPFR_RNDN);
    QVERIFY2(s.remainder == remainder.toDouble(), (what + " remainder " + QByteArray::number(s.remainder, 'g', 17) +
                                                   " against " + QByteArray::number(remainder.toDouble(), 'g', 17))
                                                      .constData());
    QCOMPARE(s.remainder > 0, terms % 2 == 0);
}

constexpr qint64 k2to62 = qint64(1) << 62;

} // namespace

class TestExactSum : public QObject {
    Q_OBJECT
private slots:
    void matchesSumsWorkedOutAnotherWay_data();
    void matchesSumsWorkedOutAnotherWay();
    void tenMillionTermsAddedInPairs();
    void bothMethodsAgreeWhereTheyMeet_data();
    void bothMethodsAgreeWhereTheyMeet();
    void expansionIsCutFarBelowWhatIsShown_data();
    void expansionIsCutFarBelowWhatIsShown();
    void largeSumsCloseInOnPiFromAlternateSides_data();
    void largeSumsCloseInOnPiFromAlternateSides();
    void correctedSumIsOffByTheFirstTermLeftOut_data();
    void correctedSumIsOffByTheFirstTermLeftOut();
    void driftOfTheRunningSum_data();
    void driftOfTheRunningSum();
    void driftOfValuesNextToTheSum();
    void reusedWorkGivesTheSameSums();
    void noSumWithoutTerms();
};

void TestExactSum::matchesSumsWorkedOutAnotherWay_data()
{
    QTest::addColumn<qint64>("terms");
    for (const qint64 n : {qint64(1), qint64(2), qint64(3), qint64(10), qint64(1000), kExpansionTerms - 1,
                           kExpansionTerms, kExpansionTerms + 1, qint64(1000000), qint64(100000000),
                           qint64(1000000000000), k2to62, std::numeric_limits<qint64>::max()})
        QTest::newRow(QByteArray::number(n).constData()) << n;
}

void TestExactSum::matchesSumsWorkedOutAnotherWay()
{
    QFETCH(qint64, terms);
    const std::optional<ExactSum> s = exactPartialSum(terms);
    QVERIFY(s);
    Big reference;
    // The fraction while its denominator stays small enough to add quickly, the terms one by one
    // up to a million; the closed form everywhere.
    if (terms <= 5000) {
        rationalSum(reference, terms);
        checkAgainst(*s, reference, terms, "fraction");
    }
    if (terms <= 1000000) {
        directSum(reference, terms);
        checkAgainst(*s, reference, terms, "terms at 200 bits");
    }
    closedFormSum(reference, terms);
    checkAgainst(*s, reference, terms, "closed form");
}

void TestExactSum::tenMillionTermsAddedInPairs()
{
    // Five million additions: the one reference far past the fraction and the expansion's
    // threshold that owes nothing to the closed form.
    constexpr qint64 terms = 10000000;
    Big paired, closed;
    pairedSum(paired, terms);
    closedFormSum(closed, terms);
    const std::optional<ExactSum> s = exactPartialSum(terms);
    QVERIFY(s);
    checkAgainst(*s, paired, terms, "pairs");
    checkAgainst(*s, closed, terms, "closed form");
}

void TestExactSum::bothMethodsAgreeWhereTheyMeet_data()
{
    QTest::addColumn<qint64>("terms");
    for (qint64 n = kExpansionTerms - 3; n <= kExpansionTerms + 3; ++n)
        QTest::newRow(QByteArray::number(n).constData()) << n;
    QTest::newRow("half the threshold") << kExpansionTerms / 2;
    QTest::newRow("twice the threshold") << 2 * kExpansionTerms;
}

void TestExactSum::bothMethodsAgreeWhereTheyMeet()
{
    QFETCH(qint64, terms);
    const std::optional<ExactSum> added = exactPartialSum(terms, ExactSumMethod::TermByTerm);
    const std::optional<ExactSum> expanded = exactPartialSum(terms, ExactSumMethod::Expansion);
    QVERIFY(added && expanded);
    // Both near pi: the difference of the nearest doubles is exact.
    const double gap = std::fabs((added->nearest - expanded->nearest) + (added->low - expanded->low)) / added->nearest;
    QVERIFY2(gap < 1e-32, (describe(*added) + " against " + describe(*expanded)).constData());
    QCOMPARE(added->decimal, expanded->decimal);
    QCOMPARE(added->correctedDecimal, expanded->correctedDecimal);
    QVERIFY(std::fabs(added->remainder - expanded->remainder) <= 1e-15 * std::fabs(added->remainder));
    const std::optional<ExactSum> chosen = exactPartialSum(terms);
    QVERIFY(chosen);
    QCOMPARE(chosen->decimal, terms < kExpansionTerms ? added->decimal : expanded->decimal);
}

void TestExactSum::expansionIsCutFarBelowWhatIsShown_data()
{
    QTest::addColumn<qint64>("terms");
    QTest::addColumn<bool>("expanded");
    QTest::newRow("1") << qint64(1) << false;
    QTest::newRow("last added term by term") << kExpansionTerms - 1 << false;
    QTest::newRow("threshold") << kExpansionTerms << true;
    QTest::newRow("threshold + 1") << kExpansionTerms + 1 << true;
    QTest::newRow("1e6") << qint64(1000000) << true;
    QTest::newRow("2^62") << k2to62 << true;
    QTest::newRow("2^63 - 1") << std::numeric_limits<qint64>::max() << true;
}

void TestExactSum::expansionIsCutFarBelowWhatIsShown()
{
    QFETCH(qint64, terms);
    QFETCH(bool, expanded);
    const std::optional<double> bound = expansionTruncationBound(terms);
    QVERIFY(bound);
    if (expanded)
        QVERIFY2(*bound > 0 && *bound < 1e-35, QByteArray::number(*bound).constData());
    else
        QCOMPARE(*bound, 0.0);
}

void TestExactSum::largeSumsCloseInOnPiFromAlternateSides_data()
{
    QTest::addColumn<qint64>("terms");
    for (const qint64 n : {qint64(10000), qint64(1000000), qint64(100000000), qint64(1000000000000), k2to62 - 1})
        QTest::newRow(QByteArray::number(n).constData()) << n;
}

void TestExactSum::largeSumsCloseInOnPiFromAlternateSides()
{
    QFETCH(qint64, terms);
    const std::optional<ExactSum> s = exactPartialSum(terms);
    const std::optional<ExactSum> next = exactPartialSum(terms + 1);
    QVERIFY(s && next);
    // pi - S_N = (-1)^N (1/N - 1/(4N^3) + ...): the error shrinks like 1/N, on alternate sides.
    const double n = double(terms);
    const double sign = terms % 2 == 0 ? 1.0 : -1.0;
    QVERIFY2(std::fabs(sign * s->remainder * n - (1.0 - 0.25 / (n * n))) < 1e-15,
             QByteArray::number(s->remainder, 'g', 17).constData());
    QVERIFY(s->remainder * next->remainder < 0);
    // The step between them is the term added, 4/(2N+1), to the double-doubles' 32 digits.
    Big step, term;
    mpfr_set_d(step, next->nearest, MPFR_RNDN);
    mpfr_add_d(step, step, next->low, MPFR_RNDN);
    mpfr_sub_d(step, step, s->nearest, MPFR_RNDN);
    mpfr_sub_d(step, step, s->low, MPFR_RNDN);
    mpfr_set_d(term, 4.0 * sign, MPFR_RNDN);
    mpfr_div_ui(term, term, 2 * static_cast<unsigned long>(terms) + 1, MPFR_RNDN);
    mpfr_sub(step, step, term, MPFR_RNDN);
    QVERIFY2(std::fabs(step.toDouble()) < 1e-31, QByteArray::number(step.toDouble()).constData());
}

void TestExactSum::correctedSumIsOffByTheFirstTermLeftOut_data()
{
    QTest::addColumn<qint64>("terms");
    for (const qint64 n : {qint64(10), qint64(30), qint64(100), qint64(1000), qint64(10000), qint64(1000000), k2to62})
        QTest::newRow(QByteArray::number(n).constData()) << n;
}

void TestExactSum::correctedSumIsOffByTheFirstTermLeftOut()
{
    QFETCH(qint64, terms);
    const std::optional<ExactSum> s = exactPartialSum(terms);
    QVERIFY(s);
    Big pi, corrected, gap;
    mpfr_const_pi(pi, MPFR_RNDN);
    QCOMPARE(mpfr_set_str(corrected, s->correctedDecimal.c_str(), 10, MPFR_RNDN), 0);
    // Four terms of the expansion taken, pi - corrected = (-1)^N * 2 * (1385 x^9 - 50521 x^11 + ...)
    // with x = 1/(2N): that first term to within the next, and the decimal's own rounding.
    const double x = 0.5 / double(terms);
    const double first = 2 * 1385 * std::pow(x, 9);
    const double rounding = 5e-30 * 4;
    mpfr_sub(gap, pi, corrected, MPFR_RNDN);
    if (terms % 2 != 0)
        mpfr_neg(gap, gap, MPFR_RNDN);
    const double off = gap.toDouble();
    QVERIFY2(std::fabs(off - first) <= first * 40 * x * x + rounding,
             (QByteArray(s->correctedDecimal.c_str()) + " off by " + QByteArray::number(off) + ", expected " +
              QByteArray::number(first))
                 .constData());
    // The double correction of the nearest double to S_N lands on the same number.
    const std::optional<double> inDoubles = correctedEstimate(s->nearest, 2 * (terms - 1) + 1);
    QVERIFY(inDoubles);
    QVERIFY(std::fabs(*inDoubles - mpfr_get_d(corrected, MPFR_RNDN)) < 1e-15);
}

void TestExactSum::driftOfTheRunningSum_data()
{
    QTest::addColumn<qint64>("terms");
    for (const qint64 n : {qint64(1), qint64(3), qint64(1001), kExpansionTerms + 1, qint64(200001), qint64(1000001)})
        QTest::newRow(QByteArray::number(n).constData()) << n;
}

void TestExactSum::driftOfTheRunningSum()
{
    QFETCH(qint64, terms);
    // The program's own sum: from 4 at tier 1, two terms a step.
    std::int64_t tier = 1;
    double value = 4;
    while (*termsSummed(tier) < terms)
        value = seriesStepValue(tier, value);
    QCOMPARE(*termsSummed(tier), terms);
    Big exact, drift;
    closedFormSum(exact, terms);
    mpfr_set_d(drift, value, MPFR_RNDN);
    mpfr_sub(drift, drift, exact, MPFR_RNDN);
    const std::optional<double> got = roundingDrift(value, terms);
    QVERIFY(got);
    COMPARE_EXACTLY(*got, drift.toDouble());
}

void TestExactSum::driftOfValuesNextToTheSum()
{
    // Right beside S_N the drift is a small fraction of an ulp of it: a double difference
    // would give 0 or a whole ulp.
    for (const qint64 terms : {qint64(7), qint64(5000), qint64(123456789)}) {
        const std::optional<ExactSum> s = exactPartialSum(terms);
        QVERIFY(s);
        COMPARE_EXACTLY(*roundingDrift(s->nearest, terms), -s->low);
        Big exact, drift;
        closedFormSum(exact, terms);
        for (const double value : {std::nextafter(s->nearest, 0.0), std::nextafter(s->nearest, 5.0), 4.0, 1e300}) {
            mpfr_set_d(drift, value, MPFR_RNDN);
            mpfr_sub(drift, drift, exact, MPFR_RNDN);
            COMPARE_EXACTLY(*roundingDrift(value, terms), drift.toDouble());
        }
    }
    QVERIFY(!roundingDrift(std::numeric_limits<double>::quiet_NaN(), 5));
    QVERIFY(!roundingDrift(std::numeric_limits<double>::infinity(), 5));
    QVERIFY(!roundingDrift(3.0, 0));
}

void TestExactSum::reusedWorkGivesTheSameSums()
{
    // Each thread carries its term-by-term sum on to the next call; a thread of its own starts from
    // nothing. Whatever came before, the sums must be the same.
    auto fresh = [](qint64 terms) {
        std::optional<ExactSum> s;
        std::thread([&] { s = exactPartialSum(terms); }).join();
        return s;
    };
    const std::initializer_list<qint64> order = {1000, 1500, 1501, 700, 2047, 2048, 1999, 5, 5, 6};
    for (const qint64 terms : order) {
        const std::optional<ExactSum> carried = exactPartialSum(terms);
        const std::optional<ExactSum> alone = fresh(terms);
        QVERIFY(carried && alone);
        QCOMPARE(carried->decimal, alone->decimal);
        COMPARE_EXACTLY(carried->nearest, alone->nearest);
        COMPARE_EXACTLY(carried->low, alone->low);
        COMPARE_EXACTLY(carried->remainder, alone->remainder);
        QCOMPARE(carried->correctedDecimal, alone->correctedDecimal);
    }
}

void TestExactSum::noSumWithoutTerms()
{
    QVERIFY(!exactPartialSum(0));
    QVERIFY(!exactPartialSum(-3));
    QVERIFY(!expansionTruncationBound(0));
    for (const qint64 tier : {qint64(0), qint64(4), qint64(-1), qint64(-6)})
        QVERIFY2(!exactSumAtTier(tier), QByteArray::number(tier).constData());
    for (const qint64 tier : {qint64(1), qint64(4095), std::numeric_limits<qint64>::max()}) {
        const std::optional<ExactSum> atTier = exactSumAtTier(tier);
        const std::optional<ExactSum> s = exactPartialSum(tier / 2 + 1);
        QVERIFY(atTier && s);
        QCOMPARE(atTier->decimal, s->decimal);
    }
    // One term: 4 exactly.
    QCOMPARE(exactPartialSum(1)->decimal, std::string("4.00000000000000000000000000000"));
    COMPARE_EXACTLY(exactPartialSum(1)->low, 0.0);
}

QTEST_APPLESS_MAIN(TestExactSum)
#include "test_exactsum.moc"
