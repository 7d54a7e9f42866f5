// SPDX-License-Identifier: MIT
#include "engine/numtext.h"

#include "engine/intmath.h"

#include <QCoreApplication>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace zirvo {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The digits as an integer with the given sign, saturating at the 64-bit limits.
std::int64_t saturatedInteger(QStringView digits, bool negative)
{
    std::int64_t v = 0;
    for (const QChar c : digits) {
        const int d = c.unicode() - u'0';
        if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, negative ? -d : d, &v))
            return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    return v;
}

// The longest leading decimal number of a text, taken apart: its value is
// d1.d2d3... × 10^exponent, where d1 d2 d3... are the significant digits.
struct LeadingNumber {
    bool found = false; // the text starts with a number (possibly zero)
    bool negative = false;
    std::string digits;        // significant digits: no leading or trailing zeros; empty for zero
    std::int64_t exponent = 0; // decimal exponent of the first significant digit, saturated
};

LeadingNumber leadingNumber(QStringView text)
{
    LeadingNumber r;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-' || text[i] == QChar(0x2212))) {
        r.negative = text[i] != u'+';
        ++i;
    }
    // Positions are bounded by the text's length, far from the 64-bit limits.
    qsizetype digits = 0;
    qsizetype integerDigits = 0;        // from the first significant one
    qsizetype leadingFractionZeros = 0; // before the first significant digit, when in the fraction
    while (i < n && isDigit(text[i])) {
        if (!r.digits.empty() || text[i] != u'0') {
            r.digits += char(text[i].unicode());
            ++integerDigits;
        }
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i])) {
            if (!r.digits.empty() || text[i] != u'0')
                r.digits += char(text[i].unicode());
            else
                ++leadingFractionZeros;
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return r;
    r.found = true;
    while (!r.digits.empty() && r.digits.back() == '0')
        r.digits.pop_back();
    if (r.digits.empty())
        return r;
    r.exponent = integerDigits > 0 ? std::int64_t(integerDigits) - 1 : -std::int64_t(leadingFractionZeros) - 1;
    // An exponent counts only when digits follow its letter and sign.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        bool negativeExponent = false;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            negativeExponent = text[j] == u'-';
            ++j;
        }
        const qsizetype first = j;
        while (j < n && isDigit(text[j]))
            ++j;
        if (j > first) {
            // Saturated at the 64-bit limits: a text is far shorter than 2^62 characters, so an
            // exponent beyond them still puts the number beyond every double, and the sum
            // below, saturated too, keeps that.
            const std::int64_t e = saturatedInteger(text.sliced(first, j - first), negativeExponent);
            r.exponent = saturatingAdd(r.exponent, e);
        }
    }
    return r;
}

QString fromAscii(const char *begin, const char *end)
{
    return QString::fromLatin1(begin, end - begin);
}

// What std::to_chars writes for the arguments. Only a long fixed or scientific form needs more
// than the first buffer.
template <typename... Args> QString charsText(Args... args)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, args...);
    if (r.ec == std::errc())
        return fromAscii(buf, r.ptr);
    std::string more(sizeof buf, '\0');
    for (;;) {
        more.resize(more.size() * 4);
        const auto m = std::to_chars(more.data(), more.data() + more.size(), args...);
        if (m.ec == std::errc())
            return fromAscii(more.data(), m.ptr);
    }
}

} // namespace

bool startsWithNumber(QStringView text)
{
    return leadingNumber(text).found;
}

double textToNumber(QStringView text)
{
    const LeadingNumber number = leadingNumber(text);
    if (!number.found)
        return 0.0;
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double sign = number.negative ? -1.0 : 1.0;
    if (number.digits.empty())
        return sign * 0.0;
    // From 1e309 on the number is beyond the largest double (about 1.8e308); below 1e-324 it is
    // less than half the smallest (about 4.9e-324) and rounds to zero. In between, the digits and
    // a small exponent go to from_chars, which rounds correctly however many digits there are.
    if (number.exponent > 308)
        return sign * inf;
    if (number.exponent < -324)
        return sign * 0.0;
    std::string s;
    s.reserve(number.digits.size() + 8);
    s += number.digits[0];
    s += '.';
    s.append(number.digits, 1, std::string::npos);
    s += 'e';
    char buf[8];
    const auto e = std::to_chars(buf, buf + sizeof buf, number.exponent);
    s.append(buf, e.ptr);
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) // rounds to infinity or to zero
        value = number.exponent > 0 ? inf : 0.0;
    else if (ec != std::errc())
        value = 0.0; // not reached: the text is a well-formed number
    return sign * value;
}

QString numberToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    if (value == std::trunc(value) && std::fabs(value) < 1e16)
        return charsText(static_cast<long long>(value));
    return shortestText(value);
}

QString numberToText(std::int64_t value)
{
    return charsText(value);
}

QString shortestText(double value)
{
    return charsText(value);
}

QString scientificText(double value, int decimals)
{
    return charsText(value, std::chars_format::scientific, decimals);
}

QString groupedText(std::int64_t value)
{
    QString digits = charsText(value);
    const qsizetype start = value < 0 ? 1 : 0;
    for (qsizetype i = digits.size() - 3; i > start; i -= 3)
        digits.insert(i, QChar(0x202F));
    return digits;
}

QLocale translationLocale()
{
    // Qt's own way to a translation's direction (QT_LAYOUT_DIRECTION), for its numbers.
    return QLocale(QCoreApplication::translate("zirvo::Numbers", "en",
                                               "The language code of this translation, whose decimal "
                                               "separator the Convergence window's numbers take: de for German"));
}

QString withDecimalSeparator(QString text, const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    if (point != QLatin1String("."))
        text.replace(u'.', point);
    return text;
}

QString piText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    constexpr int kPlaces = 77;
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string s(buf, r.ptr);
    auto point = s.find('.');
    if (point != std::string::npos && s.size() - point - 1 > kPlaces) {
        // Too fine for the pattern's places: round to them instead.
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, kPlaces);
        s.assign(buf, r.ptr);
        point = s.find('.');
    }
    if (point == std::string::npos) {
        s += '.';
        point = s.size() - 1;
    }
    while (s.size() > point + 1 && s.back() == '0')
        s.pop_back();
    // No leading zero: "#" shows nothing where the number has no significant digit.
    const std::size_t digitsStart = (s[0] == '-') ? 1 : 0;
    if (s.compare(digitsStart, 2, "0.") == 0)
        s.erase(digitsStart, 1);
    if (s == "-.")
        s = ".";
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

bool isNonFinitePiText(QStringView text)
{
    return text == u"INF" || text == u"-INF" || text == u"NAN";
}

double piTextToNumber(QStringView text)
{
    if (text == u"INF")
        return std::numeric_limits<double>::infinity();
    if (text == u"-INF")
        return -std::numeric_limits<double>::infinity();
    if (text == u"NAN")
        return std::numeric_limits<double>::quiet_NaN();
    return textToNumber(text);
}

std::int64_t textToInteger(QStringView text)
{
    // An integer in digits reads back exactly, beyond what a double holds.
    QStringView t = text.trimmed();
    bool negative = false;
    qsizetype i = 0;
    if (!t.isEmpty() && (t[0] == u'+' || t[0] == u'-' || t[0] == QChar(0x2212))) {
        negative = t[0] != u'+';
        i = 1;
    }
    if (i < t.size()) {
        bool allDigits = true;
        for (qsizetype j = i; j < t.size(); ++j)
            if (!isDigit(t[j])) {
                allDigits = false;
                break;
            }
        if (allDigits)
            return saturatedInteger(t.sliced(i), negative);
    }
    return truncateToInt64(textToNumber(text));
}

} // namespace zirvo
