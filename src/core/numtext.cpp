/*
 * Converts between numbers and text independently of the locale. leadingNumber copies the number
 * at the front of a text as plain ASCII, which textToNumber hands to std::from_chars; whatever
 * follows the number is ignored. textToInteger reads plain digits itself and leaves other text to
 * textToNumber and truncateToInt64. Text without a number gives 0, and integers beyond 64 bits
 * stop at the limits of the range.
 */
#include "core/numtext.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace zirvo {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Copies the longest leading number of text into out as ASCII; false when there is none.
bool leadingNumber(QStringView text, std::string &out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    out.clear();
    // The Unicode minus sign U+2212 becomes an ASCII one, and a plus is dropped because
    // std::from_chars does not accept it.
    if (i < n && (text[i] == u'+' || text[i] == u'-' || text[i] == QChar(0x2212))) {
        if (text[i] != u'+')
            out += '-';
        ++i;
    }
    qsizetype digits = 0;
    while (i < n && isDigit(text[i])) {
        out += char(text[i].unicode());
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        out += '.';
        ++i;
        while (i < n && isDigit(text[i])) {
            out += char(text[i].unicode());
            ++i;
            ++digits;
        }
    }
    // Digits on both sides of the point count, so "5." and ".5" are numbers but "." and "-" are
    // not.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        // The exponent is read ahead with j and appended only once a digit is found, so "2e" and
        // "2e+" both read as 2.
        qsizetype j = i + 1;
        std::string exp = "e";
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            exp += char(text[j].unicode());
            ++j;
        }
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j])) {
                exp += char(text[j].unicode());
                ++j;
            }
            out += exp;
        }
    }
    return true;
}

QString fromAscii(const char *begin, const char *end)
{
    return QString::fromLatin1(begin, end - begin);
}

} // namespace

double textToNumber(QStringView text)
{
    std::string s;
    if (!leadingNumber(text, s))
        return 0.0;
    const char *first = s.data();
    const char *last = s.data() + s.size();
    const bool negative = *first == '-';
    double value = 0.0;
    // The sign is left out here and put back at the end, so an overflow such as "-1e400" becomes
    // minus infinity.
    const auto [ptr, ec] = std::from_chars(negative ? first + 1 : first, last, value);
    if (ec == std::errc::result_out_of_range) {
        // Either too large or too small for a double: decide by the decimal exponent.
        const auto e = s.find_first_of("eE");
        long long exponent = 0;
        if (e != std::string::npos)
            std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), last, exponent);
        const auto mantissa = s.substr(negative, e == std::string::npos ? std::string::npos : e - negative);
        const auto point = mantissa.find('.');
        const auto firstNonZero = mantissa.find_first_not_of("0.");
        long long magnitude = 0; // decimal exponent of the leading significant digit
        if (firstNonZero != std::string::npos) {
            const long long intDigits = point == std::string::npos ? mantissa.size() : point;
            // The point takes up one index, so digits after it need no further - 1: "123" gives 3
            // - 0 - 1 = 2, and "0.001" gives 1 - 4 = -3.
            magnitude = (long long)firstNonZero < intDigits ? intDigits - (long long)firstNonZero - 1
                                                            : intDigits - (long long)firstNonZero;
        }
        value = (exponent + magnitude > 0) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc()) {
        return 0.0;
    }
    (void)ptr;
    return negative ? -value : value;
}

QString numberToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Catches negative zero too, which std::to_chars would write as "-0".
    if (value == 0)
        return QStringLiteral("0");
    char buf[400];
    // Whole numbers go through an integer to keep plain digits; the shortest form of the double
    // 100000 would be "1e+05".
    if (value == std::trunc(value) && std::fabs(value) < 1e16) {
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
        return fromAscii(buf, r.ptr);
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return fromAscii(buf, r.ptr);
}

QString numberToText(std::int64_t value)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return fromAscii(buf, r.ptr);
}

QString piText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    constexpr int kPlaces = 77;
    char buf[512];
    // The shortest digits that read back as the same double are tried first. Asking for 77 places
    // at once would show the binary remainder, 3.14 as 3.14000000000000012 and so on.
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
        // The point is kept even for whole numbers, so 4 becomes "4." and the trimming below
        // cannot eat zeros of the integer part.
        s += '.';
        point = s.size() - 1;
    }
    while (s.size() > point + 1 && s.back() == '0')
        s.pop_back();
    // No leading zero: "#" shows nothing where the number has no significant digit.
    const std::size_t digitsStart = (s[0] == '-') ? 1 : 0;
    if (s.compare(digitsStart, 2, "0.") == 0)
        s.erase(digitsStart, 1);
    // Left by negative zero, or by a negative number too small for 77 places such as -1e-80; both
    // read the same as zero, ".".
    if (s == "-.")
        s = ".";
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

std::int64_t truncateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // The limit 2^63 is a double but does not fit the integer, hence >= here; -2^63 does fit,
    // hence < below. Casting a value outside the range would be undefined.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value < -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value); // truncates toward zero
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
        if (allDigits) {
            std::int64_t v = 0;
            for (qsizetype j = i; j < t.size(); ++j) {
                const int d = t[j].unicode() - u'0';
                // Digits of a negative number are subtracted as they come, so -9223372036854775808
                // is reached without passing through its positive counterpart, which would
                // overflow.
                if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, negative ? -d : d, &v))
                    return negative ? std::numeric_limits<std::int64_t>::min()
                                    : std::numeric_limits<std::int64_t>::max();
            }
            return v;
        }
    }
    // Takes fractions, exponents and trailing text: "12.9" gives 12, "1e3" gives 1000, and a lone
    // sign gives 0.
    return truncateToInt64(textToNumber(text));
}

} // namespace zirvo
