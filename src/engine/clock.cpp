// SPDX-License-Identifier: MIT
#include "engine/clock.h"

#include "engine/numtext.h"

namespace zirvo {

namespace {
// The text goes through a number, so a leading zero is lost: "08" becomes "9", and pad() restores
// the width at the end of tick().
QString incremented(const QString &field)
{
    return numberToText(textToNumber(field) + 1);
}
void pad(QString &field)
{
    if (field.size() == 1)
        field.prepend(u'0');
}
} // namespace

QString ClockFields::caption() const
{
    return days + u':' + hours + u':' + minutes + u':' + seconds;
}

void ClockFields::tick()
{
    for (QString *f : {&seconds, &minutes, &hours})
        if (f->isEmpty())
            *f = QStringLiteral("00");
    if (days.isEmpty())
        days = QStringLiteral("0");

    // Smallest unit first, so that one tick can carry through every field: 0:23:59:59 becomes
    // 1:00:00:00.
    seconds = incremented(seconds);
    if (seconds == u"60") {
        seconds = QStringLiteral("00");
        minutes = incremented(minutes);
    }
    if (minutes == u"60") {
        minutes = QStringLiteral("00");
        hours = incremented(hours);
    }
    if (hours == u"24") {
        hours = QStringLiteral("00");
        days = incremented(days);
    }
    // Padding waits until the carries are done, since an incremented field may be one digit; days
    // stay unpadded.
    pad(seconds);
    pad(minutes);
    pad(hours);
}

ClockFields ClockFields::zero()
{
    return {QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("0")};
}

} // namespace zirvo
