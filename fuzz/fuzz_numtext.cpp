// SPDX-License-Identifier: MIT
// libFuzzer target for text to number: any bytes, read as UTF-8 and as Latin-1 text, must convert
// without a crash or a sanitizer report, and the results must keep the properties below; a
// violated property aborts, so libFuzzer reports it with the input.

#include "engine/calculation.h"
#include "engine/numtext.h"
#include "support/bits.h"

#include <QString>
#include <QStringView>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>

using zirvo::test::sameBits;

namespace {

[[noreturn]] void fail(const char *what, QStringView text, double got, double want)
{
    std::fprintf(stderr, "fuzz_numtext: %s: got %.17g, want %.17g, text (%lld chars) \"%s\"\n", what, got, want,
                 static_cast<long long>(text.size()), text.left(200).toUtf8().constData());
    std::abort();
}

void check(bool ok, const char *what, QStringView text, double got = 0, double want = 0)
{
    if (!ok)
        fail(what, text, got, want);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}
bool isSign(QChar c)
{
    return c == u'+' || c == u'-' || c == QChar(0x2212);
}

// An independent reading of the same grammar: glibc's strtod in the C locale, over the text's
// leading blanks and sign taken off and the ASCII characters a number can hold. strtod reads the
// longest number there and rounds correctly whatever the digits and the exponent.
double oracle(QStringView text)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    std::string s;
    if (i < text.size() && isSign(text[i])) {
        s += text[i] == u'+' ? '+' : '-';
        ++i;
    }
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'e' || u == u'E' || u == u'+' || u == u'-'))
            break;
        s += char(u);
    }
    char *end = nullptr;
    const double v = strtod_l(s.c_str(), &end, c);
    return end == s.c_str() ? 0.0 : v; // no number: 0, and +0
}

// The exact value of sign and digits, saturated at the 64-bit limits, worked out on the digits'
// text rather than by arithmetic.
std::int64_t saturatedDigits(bool negative, QStringView digits)
{
    while (digits.size() > 1 && digits[0] == u'0')
        digits = digits.sliced(1);
    const QString limit = negative ? QStringLiteral("9223372036854775808") : QStringLiteral("9223372036854775807");
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits.compare(limit) > 0))
        return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    unsigned long long magnitude = 0; // at most 2^63: no overflow
    for (const QChar c : digits)
        magnitude = magnitude * 10 + (c.unicode() - u'0');
    if (negative)
        return magnitude == (1ULL << 63) ? std::numeric_limits<std::int64_t>::min()
                                         : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
}

void checkText(const QString &text)
{
    const double v = zirvo::textToNumber(text);

    // Never NaN: the grammar has no NaN in it.
    check(!std::isnan(v), "NaN", text, v);

    // The same number, to the bit and the sign of zero, as strtod reads.
    const double want = oracle(text);
    check(sameBits(v, want), "differs from strtod", text, v, want);

    // What follows the number does not change it.
    for (const QString &junk : {QStringLiteral("x"), QStringLiteral("e"), QStringLiteral("E+"), QStringLiteral("."),
                                QStringLiteral("\u2212"), QStringLiteral("e-x9"), QStringLiteral("\n1")}) {
        const double w = zirvo::textToNumber(text + junk);
        check(sameBits(v, w), "changed by trailing junk", text, w, v);
    }

    // Without a sign of its own, '-' and U+2212 in front negate it and '+' keeps it.
    qsizetype blanks = 0;
    while (blanks < text.size() && isBlank(text[blanks]))
        ++blanks;
    if (blanks == text.size() || !isSign(text[blanks])) {
        const auto signed_ = [&](QChar sign) { return text.left(blanks) + sign + text.mid(blanks); };
        const double minus = zirvo::textToNumber(signed_(u'-'));
        const double unicodeMinus = zirvo::textToNumber(signed_(QChar(0x2212)));
        const double plus = zirvo::textToNumber(signed_(u'+'));
        check(sameBits(minus, unicodeMinus), "U+2212 reads unlike '-'", text, unicodeMinus, minus);
        check(sameBits(plus, v), "'+' changes it", text, plus, v);
        check(std::fabs(minus) == std::fabs(v) && (v == 0 || std::signbit(minus)), "'-' does not negate it", text,
              minus, -v);
    }

    // Its texts read back as it.
    if (std::isfinite(v)) {
        const double back = zirvo::textToNumber(zirvo::numberToText(v));
        check(back == v, "numberToText does not read back", text, back, v);
    }
    if (zirvo::piTextRoundTrips(v)) {
        const double back = zirvo::textToNumber(zirvo::piText(v));
        check(back == v, "piText does not read back", text, back, v);
    }

    // textToInteger: sign and digits exactly, saturated; anything else the number truncated.
    const std::int64_t n = zirvo::textToInteger(text);
    const QStringView t = QStringView(text).trimmed();
    const bool hasSign = !t.isEmpty() && isSign(t[0]);
    const QStringView digits = t.sliced(hasSign ? 1 : 0);
    bool allDigits = !digits.isEmpty();
    for (const QChar c : digits)
        allDigits = allDigits && c >= u'0' && c <= u'9';
    if (allDigits) {
        const std::int64_t exact = saturatedDigits(hasSign && t[0] != u'+', digits);
        check(n == exact, "textToInteger of digits is not their saturated value", text, double(n), double(exact));
    } else {
        // Truncated toward zero and clamped: long double holds every int64 exactly.
        const long double ln = n;
        const long double lv = v;
        constexpr long double two63 = 9223372036854775808.0L;
        bool ok;
        if (lv >= two63)
            ok = n == std::numeric_limits<std::int64_t>::max();
        else if (lv <= -two63)
            ok = n == std::numeric_limits<std::int64_t>::min();
        else
            ok = std::fabs(ln) <= std::fabs(lv) && std::fabs(lv - ln) < 1 && (n == 0 || (n < 0) == (v < 0));
        check(ok, "textToInteger is not the number truncated", text, double(n), v);
    }
}

// Any double: its kept text reads back as the kept number (PiValue's promise), and numberToText
// reads back as it.
void checkDouble(double d)
{
    const zirvo::PiValue pi = zirvo::PiValue::fromNumber(d);
    const double back = zirvo::piTextToNumber(pi.text());
    check(sameBits(back, pi.value) || (back == 0 && pi.value == 0) || (std::isnan(back) && std::isnan(pi.value)),
          "PiValue text does not read as its value", pi.text(), back, pi.value);
    if (zirvo::piTextRoundTrips(d))
        check(pi.value == d, "piText does not round-trip", pi.text(), pi.value, d);
    // Beyond every double the value is kept as it is: an infinity, or a NaN.
    if (!std::isfinite(d))
        check(std::isnan(d) ? std::isnan(pi.value) : pi.value == d, "a value beyond every double is not kept",
              pi.text(), pi.value, d);
    if (std::isfinite(d)) {
        const QString t = zirvo::numberToText(d);
        check(zirvo::textToNumber(t) == d, "numberToText does not read back", t, zirvo::textToNumber(t), d);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    checkText(QString::fromUtf8(bytes, qsizetype(size)));
    checkText(QString::fromLatin1(bytes, qsizetype(size)));
    if (size >= sizeof(double)) {
        double d;
        std::memcpy(&d, data, sizeof d);
        checkDouble(d);
    }
    return 0;
}
