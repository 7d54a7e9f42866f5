// SPDX-License-Identifier: MIT
#pragma once
// The elapsed-time clock: four text fields that count the clock timer's firings.

#include <QString>

namespace zirvo {

struct ClockFields {
    QString seconds;
    QString minutes;
    QString hours;
    QString days;

    // days:hours:minutes:seconds
    QString caption() const;
    // Adds one second. The rollovers compare the incremented texts with "60", "60" and "24" (so a
    // loaded "60" that was never incremented does not roll over), and one-digit fields are padded.
    void tick();
    // Start Over's fields.
    static ClockFields zero();
};

} // namespace zirvo
