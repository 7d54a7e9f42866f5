// SPDX-License-Identifier: MIT
#pragma once
// The calculation: its numbers, the series step and the texts derived from them.

#include "engine/intmath.h"
#include "engine/numtext.h"

#include <QString>
#include <array>
#include <cmath>
#include <cstdint>

namespace zirvo {

// The approximation: its number, and its text when that text did not come from formatting the
// number (a loaded line, Start Over's "4", or a tiny value whose pi text cannot read back exactly).
// A value beyond every double keeps its number, ±infinity or NaN, and its text is "INF", "-INF" or
// "NAN", which reads back as that number: the arithmetic goes on from it, and a save and a load
// bring it back as it was.
struct PiValue {
    double value = 0.0;
    QString verbatim; // null: the text is piText(value)

    QString text() const { return verbatim.isNull() ? piText(value) : verbatim; }

    static PiValue fromText(const QString &text)
    {
        return PiValue{piTextToNumber(text), text.isNull() ? QStringLiteral("") : text};
    }
    static PiValue fromNumber(double v)
    {
        if (piTextRoundTrips(v) || !std::isfinite(v))
            return PiValue{v, QString()};
        // Too tiny for the text's places: the calculation goes on from what its text reads as.
        const QString t = piText(v);
        return PiValue{textToNumber(t), t};
    }
    friend bool operator==(const PiValue &a, const PiValue &b) { return a.text() == b.text(); }
};

// Where every run from the start begins: the first term, 4, at tier 1, with "4" as its text
// (kept as it is until the first step replaces it).
inline constexpr std::int64_t kFirstTier = 1;
inline constexpr double kFirstSum = 4;
inline PiValue firstSum()
{
    return PiValue::fromText(QStringLiteral("4"));
}

// One series step, in the order that fixes its rounding: divide by 4, subtract 1/(tier + 2),
// add 1/(tier + 4), multiply by 4. The denominators saturate at the 64-bit limit.
// Returns the raw new sum; callers keep it through PiValue::fromNumber semantics.
inline double seriesStepValue(std::int64_t &tier, double value)
{
    double s = value / 4;
    tier = saturatingAdd(tier, 2);
    s = s - 1.0 / static_cast<double>(tier);
    tier = saturatingAdd(tier, 2);
    s = s + 1.0 / static_cast<double>(tier);
    return s * 4;
}

// The series step on a whole approximation, keeping its text exact.
inline void seriesStep(std::int64_t &tier, PiValue &pi)
{
    const double v = seriesStepValue(tier, pi.value);
    if (Q_LIKELY(piTextRoundTrips(v))) {
        pi.value = v;
        if (Q_UNLIKELY(!pi.verbatim.isNull()))
            pi.verbatim = QString();
    } else {
        pi = PiValue::fromNumber(v);
    }
}

// The series step on a plain number, as the fastest-mode loop keeps it in registers.
inline void seriesStep(std::int64_t &tier, double &value)
{
    value = seriesStepValue(tier, value);
}

// Fastest mode shows the approximation every this many calculations.
inline constexpr int kFastestFrequency = 100;

// One pass of a run, paced or fastest: the series step, two calculations counted, and true when
// the count reaches or passes the display frequency, which starts the count again from 0 and asks
// for the new value to be shown. The count grows by 2, so an odd frequency refreshes at the next
// even count and 0 (an empty field) at every pass; a frequency lowered below the count refreshes
// at once. Compared for equality, those would never refresh and the display would freeze.
// Value is a PiValue (its text kept exact) or a plain double.
template <typename Value>
inline bool seriesPass(std::int64_t &tier, Value &value, std::int64_t &count, double frequency)
{
    seriesStep(tier, value);
    count = saturatingAdd(count, 2);
    if (!(static_cast<double>(count) >= frequency))
        return false;
    count = 0;
    return true;
}

// "1/" and the denominator: the caption beside "Accuracy:".
QString lastTermCaption(std::int64_t tier);
// (tier + 1) / 2: the caption beside "Calculation #:". Both are exact at every tier: a double
// would round the digits past 2^53 and show a number that is not the count.
QString termCountCaption(std::int64_t tier);

// A shorter form of a caption's number for a rectangle too narrow for all its digits: the first
// `digits` significant digits (cut, never rounded up, so each one shown is right) and the power of
// ten, as in "9.223e18"; "1/" and a sign are kept. A number short enough, or text that is not a
// plain number, comes back as it is.
QString compactCaption(const QString &caption, int digits);
// A caption and its forms for ever narrower rectangles: itself, then its compact captions of
// 4, 3, 2 and 1 digits.
using CaptionForms = std::array<QString, 5>;
CaptionForms captionForms(const QString &caption);

} // namespace zirvo
