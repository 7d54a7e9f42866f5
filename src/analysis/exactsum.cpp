// SPDX-License-Identifier: MIT
#include "analysis/exactsum.h"

#include "engine/terms.h"

#include <cmath>
#include <cstdint>
#include <gmp.h>
#include <mpfr.h>

namespace zirvo {

namespace {

// 160 bits are 48 digits: room under the 30 shown and the double-double for the rounding of a
// few thousand terms and for the expansion's cut.
constexpr mpfr_prec_t kBits = 160;
// value - S_N is worked out this wide, where it is exact for any value within 2^150 of S_N.
constexpr mpfr_prec_t kDriftBits = 2 * kBits;
// The expansion stops at its first term below 2^-kCutBits of its first one.
constexpr mpfr_exp_t kCutBits = kBits + 4;
// E_0 to E_78: far more than the expansion needs from kExpansionTerms on (a dozen), enough to
// reach its smallest term when it is asked for at a few dozen terms.
constexpr int kEulerNumbers = 40;

static_assert(sizeof(unsigned long) >= sizeof(qint64), "the denominators 2N and 2k+1 are unsigned longs");

class Real {
public:
    explicit Real(mpfr_prec_t bits = kBits) { mpfr_init2(m_v, bits); }
    ~Real() { mpfr_clear(m_v); }
    Real(const Real &) = delete;
    Real &operator=(const Real &) = delete;
    operator mpfr_ptr() { return m_v; }
    operator mpfr_srcptr() const { return m_v; }

private:
    mpfr_t m_v;
};

// E_2m for m < kEulerNumbers, from E_2n = -sum_{k<n} C(2n, 2k) E_2k in whole numbers, then
// rounded to kBits.
class EulerNumbers {
public:
    EulerNumbers()
    {
        mpz_t e[kEulerNumbers];
        mpz_t c;
        mpz_init(c);
        for (int n = 0; n < kEulerNumbers; ++n) {
            mpz_init(e[n]);
            if (n == 0)
                mpz_set_ui(e[0], 1);
            for (int k = 0; k < n; ++k) {
                mpz_bin_uiui(c, 2 * unsigned(n), 2 * unsigned(k));
                mpz_submul(e[n], c, e[k]);
            }
        }
        for (int n = 0; n < kEulerNumbers; ++n) {
            mpfr_set_z(m_values[n], e[n], MPFR_RNDN);
            mpz_clear(e[n]);
        }
        mpz_clear(c);
    }
    mpfr_srcptr operator[](int m) const { return m_values[m]; }

private:
    Real m_values[kEulerNumbers];
};

const EulerNumbers &eulerNumbers()
{
    static const EulerNumbers e;
    return e;
}

// One thread's working numbers and what its last calls left: the last S_N, and the running sum
// of the term-by-term method, which a later call with more terms carries on from.
class Work {
public:
    Work()
    {
        mpfr_const_pi(m_pi, MPFR_RNDN);
        mpfr_set_ui(m_four, 4, MPFR_RNDN);
        mpfr_set_zero(m_direct, 1);
    }
    // MPFR keeps pi for each thread that asked for it: a thread that ends takes its copy along.
    ~Work() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }
    Work(const Work &) = delete;
    Work &operator=(const Work &) = delete;

    // Leaves S_N in sum(), pi - S_N in remainder() and the expansion's cut in bound().
    void compute(qint64 terms, ExactSumMethod method)
    {
        if (method == ExactSumMethod::Chosen)
            method = terms < kExpansionTerms ? ExactSumMethod::TermByTerm : ExactSumMethod::Expansion;
        if (m_valid && terms == m_terms && method == m_method)
            return;
        m_valid = false; // until the numbers are all there
        if (method == ExactSumMethod::TermByTerm)
            sumTermByTerm(terms);
        else
            sumByExpansion(terms);
        m_terms = terms;
        m_method = method;
        m_valid = true;
    }

    mpfr_srcptr sum() const { return m_sum; }
    mpfr_srcptr remainder() const { return m_remainder; }
    double bound() const { return m_bound; }

    // S_N plus the four-term correction: S_N + (-1)^N * 2x * (1 - x^2 + 5x^4 - 61x^6), x = 1/(2N).
    mpfr_srcptr corrected(qint64 terms)
    {
        mpfr_set_ui(m_x, 1, MPFR_RNDN);
        mpfr_div_ui(m_x, m_x, 2 * static_cast<unsigned long>(terms), MPFR_RNDN);
        mpfr_sqr(m_x2, m_x, MPFR_RNDN);
        mpfr_mul_si(m_term, m_x2, -61, MPFR_RNDN);
        mpfr_add_ui(m_term, m_term, 5, MPFR_RNDN);
        mpfr_mul(m_term, m_term, m_x2, MPFR_RNDN);
        mpfr_sub_ui(m_term, m_term, 1, MPFR_RNDN);
        mpfr_mul(m_term, m_term, m_x2, MPFR_RNDN);
        mpfr_add_ui(m_term, m_term, 1, MPFR_RNDN);
        mpfr_mul(m_term, m_term, m_x, MPFR_RNDN);
        mpfr_mul_2ui(m_term, m_term, 1, MPFR_RNDN);
        if (terms % 2 == 0)
            mpfr_add(m_corrected, m_sum, m_term, MPFR_RNDN);
        else
            mpfr_sub(m_corrected, m_sum, m_term, MPFR_RNDN);
        return m_corrected;
    }

    // value - S_N, exact for a value near S_N.
    mpfr_srcptr drift(double value)
    {
        mpfr_set_d(m_drift, value, MPFR_RNDN);
        mpfr_sub(m_drift, m_drift, m_sum, MPFR_RNDN);
        return m_drift;
    }

    // S_N - nearest: exact, since nearest is S_N rounded to 53 of its 160 bits.
    mpfr_srcptr lowPart(double nearest)
    {
        mpfr_sub_d(m_term, m_sum, nearest, MPFR_RNDN);
        return m_term;
    }

private:
    void sumTermByTerm(qint64 terms)
    {
        if (terms < m_directTerms) {
            mpfr_set_zero(m_direct, 1);
            m_directTerms = 0;
        }
        for (qint64 k = m_directTerms; k < terms; ++k) {
            // Each term rounded once, then added with one more rounding.
            mpfr_div_ui(m_term, m_four, 2 * static_cast<unsigned long>(k) + 1, MPFR_RNDN);
            if (k % 2 == 0)
                mpfr_add(m_direct, m_direct, m_term, MPFR_RNDN);
            else
                mpfr_sub(m_direct, m_direct, m_term, MPFR_RNDN);
        }
        m_directTerms = terms;
        mpfr_set(m_sum, m_direct, MPFR_RNDN);
        mpfr_sub(m_remainder, m_pi, m_sum, MPFR_RNDN);
        m_bound = 0.0;
    }

    // pi - S_N = (-1)^N * 2 * sum_m E_2m x^(2m+1) with x = 1/(2N), while its terms fall and are
    // not yet below what kBits can hold. The remainder comes from the expansion directly, so it
    // keeps all its digits however small it is.
    void sumByExpansion(qint64 terms)
    {
        const EulerNumbers &euler = eulerNumbers();
        mpfr_set_ui(m_x, 1, MPFR_RNDN);
        mpfr_div_ui(m_x, m_x, 2 * static_cast<unsigned long>(terms), MPFR_RNDN);
        mpfr_sqr(m_x2, m_x, MPFR_RNDN);
        mpfr_set(m_power, m_x, MPFR_RNDN);
        mpfr_set_zero(m_remainder, 1);
        const mpfr_exp_t cut = mpfr_get_exp(m_x) - kCutBits; // E_0 x, the first term, is x
        int m = 0;
        for (; m < kEulerNumbers; ++m) {
            mpfr_mul(m_term, m_power, euler[m], MPFR_RNDN);
            // An asymptotic series: past its smallest term it only gets worse.
            if (m > 0 && mpfr_cmpabs(m_term, m_previous) >= 0)
                break;
            if (mpfr_get_exp(m_term) < cut)
                break;
            mpfr_add(m_remainder, m_remainder, m_term, MPFR_RNDN);
            mpfr_swap(m_previous, m_term);
            mpfr_mul(m_power, m_power, m_x2, MPFR_RNDN);
        }
        // The first term left out; when the table ran out first, the last one taken stands for it.
        mpfr_srcptr left = m < kEulerNumbers ? static_cast<mpfr_srcptr>(m_term) : m_previous;
        mpfr_mul_2ui(m_remainder, m_remainder, 1, MPFR_RNDN);
        if (terms % 2 != 0)
            mpfr_neg(m_remainder, m_remainder, MPFR_RNDN);
        mpfr_sub(m_sum, m_pi, m_remainder, MPFR_RNDN);
        mpfr_mul_2ui(m_x, left, 1, MPFR_RNDN); // the sum's term is twice the series' term
        mpfr_div(m_x, m_x, m_sum, MPFR_RNDN);
        m_bound = std::fabs(mpfr_get_d(m_x, MPFR_RNDN));
    }

    Real m_pi, m_four;
    Real m_sum, m_remainder, m_corrected;
    Real m_x, m_x2, m_power, m_term, m_previous;
    Real m_drift{kDriftBits};
    Real m_direct;
    qint64 m_directTerms = 0;
    double m_bound = 0.0;
    qint64 m_terms = 0;
    ExactSumMethod m_method = ExactSumMethod::Chosen;
    bool m_valid = false;
};

Work &work()
{
    thread_local Work w;
    return w;
}

// kExactDigits significant digits: fixed point where the point falls among them, else with an
// exponent.
std::string decimalText(mpfr_srcptr v)
{
    char buf[kExactDigits + 8];
    mpfr_exp_t exp = 0;
    mpfr_get_str(buf, &exp, 10, kExactDigits, v, MPFR_RNDN);
    std::string digits(buf);
    std::string sign;
    if (!digits.empty() && digits.front() == '-') {
        sign = "-";
        digits.erase(0, 1);
    }
    const auto n = static_cast<mpfr_exp_t>(digits.size());
    if (exp > 0 && exp < n)
        return sign + digits.substr(0, std::size_t(exp)) + '.' + digits.substr(std::size_t(exp));
    if (exp <= 0 && exp > -5)
        return sign + "0." + std::string(std::size_t(-exp), '0') + digits;
    return sign + digits.substr(0, 1) + '.' + digits.substr(1) + 'e' + std::to_string(long(exp - 1));
}

} // namespace

std::optional<ExactSum> exactPartialSum(qint64 terms, ExactSumMethod method)
{
    if (terms < 1)
        return std::nullopt;
    Work &w = work();
    w.compute(terms, method);
    ExactSum r;
    r.nearest = mpfr_get_d(w.sum(), MPFR_RNDN);
    r.low = mpfr_get_d(w.lowPart(r.nearest), MPFR_RNDN);
    r.decimal = decimalText(w.sum());
    r.remainder = mpfr_get_d(w.remainder(), MPFR_RNDN);
    r.correctedDecimal = decimalText(w.corrected(terms));
    return r;
}

std::optional<ExactSum> exactSumAtTier(qint64 tier)
{
    const std::optional<qint64> terms = termsSummed(tier);
    if (!terms)
        return std::nullopt;
    return exactPartialSum(*terms);
}

std::optional<double> roundingDrift(double value, qint64 terms)
{
    if (terms < 1 || !std::isfinite(value))
        return std::nullopt;
    Work &w = work();
    w.compute(terms, ExactSumMethod::Chosen);
    return mpfr_get_d(w.drift(value), MPFR_RNDN);
}

std::optional<double> expansionTruncationBound(qint64 terms)
{
    if (terms < 1)
        return std::nullopt;
    Work &w = work();
    w.compute(terms, ExactSumMethod::Chosen);
    return w.bound();
}

} // namespace zirvo
