// SPDX-License-Identifier: MIT
#pragma once
// Conversions between the numbers the window shows and their texts.

#include <QLocale>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace zirvo {

// The longest leading decimal number of the text (leading spaces or tabs, a sign '+', '-' or
// U+2212, digits, a point, an exponent), as the nearest double; 0 when the text does not start
// with a number. Any number of digits and any exponent read as a double would: beyond the largest
// double ±inf, below half the smallest 0 with the sign kept (so "-1e-999" and "-0" give -0.0).
// Never NaN, never throws.
double textToNumber(QStringView text);
// Whether the text starts with a number that textToNumber reads (at least one digit).
bool startsWithNumber(QStringView text);

// Plain digits for whole numbers ("1", "60", "-3"), the shortest round-trip form otherwise ("5.5").
QString numberToText(double value);
QString numberToText(std::int64_t value);

// As std::to_chars writes them. The shortest text that reads back as the same double ("3.25",
// "4", "1e+15", "-0", "inf", "nan"); and one digit, a point, that many decimals and an exponent
// of at least two digits ("8.58e-01").
QString shortestText(double value);
QString scientificText(double value, int decimals);

// Whole numbers in groups of three digits split by narrow no-break spaces: "-1 234 567".
QString groupedText(std::int64_t value);

// The locale of the translation loaded, whose decimal separator the numbers of a window written in
// its words take ("3,25" in German); English where none is loaded. Files and the main window's
// value keep the point whatever the language.
QLocale translationLocale();
// A number's text as the functions above write it ("3.25", "8.58e-01", "3.1415…"), with that
// locale's decimal separator in place of the point.
QString withDecimalSeparator(QString text, const QLocale &locale);

// The approximation as text: integer digits, a point, at most 77 fractional digits, no trailing
// zeros, the shortest decimal that reads back as the same double. A digit position shows nothing
// where the number has no significant digit, so 0.5 reads ".5" and 4 reads "4.".
// Non-finite values give "INF", "-INF" and "NAN".
QString piText(double value);

// Whether the text is one that piText writes for a value beyond every double: "INF", "-INF" or
// "NAN", exactly.
bool isNonFinitePiText(QStringView text);
// The number a pi text stands for: ±infinity and NaN for the texts above, so that a value beyond
// every double reads back as itself; textToNumber of any other text.
double piTextToNumber(QStringView text);

// Whether piText(value) reads back as exactly value by textToNumber: 0 and the finite values from
// 1e-60 on. (Values beyond every double read back as themselves by piTextToNumber.)
inline bool piTextRoundTrips(double value)
{
    const double a = value < 0 ? -value : value;
    return value == 0 || (a >= 1e-60 && a <= 1.7976931348623157e308);
}

// Integer line of a saved file: the digits read back exactly when the text is an integer in
// digits (saturating at the 64-bit limits), otherwise the number read as truncateToInt64 takes it.
std::int64_t textToInteger(QStringView text);

} // namespace zirvo
