// SPDX-License-Identifier: MIT
#pragma once
// What the controller's tests share: the series stepped as written, to check the run against bit
// for bit, and the ways a test reaches the controller's timers and thread.
#include "control/controller.h"
#include "engine/numtext.h"
#include "support/bits.h"
#include "support/controllerprobe.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <cstdint>

namespace zirvo::test {

// The run from "4" and tier 1 as the series is written: divide by 4, subtract 1/(tier + 2), add
// 1/(tier + 4), multiply by 4; two calculations a pass, the value shown when the count is the
// display frequency.
struct PlainRun {
    std::int64_t tier = 1;
    double value = 4;
    std::int64_t count = 0;
    double shown = 4;
    std::int64_t shownTier = 1;
    bool refreshed = false; // shown is a pass's value, not the opening "4"

    void passes(std::int64_t n, double frequency)
    {
        for (std::int64_t i = 0; i < n; ++i) {
            value = ((value / 4 - 1.0 / double(tier + 2)) + 1.0 / double(tier + 4)) * 4;
            tier += 4;
            count += 2;
            if (double(count) >= frequency) {
                shown = value;
                shownTier = tier;
                refreshed = true;
                count = 0;
            }
        }
    }
};

// Fastest mode on or not, then running or not, as a user sets them before the command tested.
inline void enterMode(Controller &c, bool fastest, bool running)
{
    if (fastest)
        c.setFastest(true);
    if (running)
        c.calculate();
}

// The snapshot through a const controller: what a display or a save reads.
inline Controller::Snapshot snap(const Controller &c)
{
    return c.snapshot();
}

// Whether the snapshot is exactly the plain run, bit for bit.
inline QString differences(const Controller::Snapshot &s, const PlainRun &p)
{
    QStringList d;
    if (s.tier != p.tier)
        d << QStringLiteral("tier %1, not %2").arg(s.tier).arg(p.tier);
    if (!sameBits(s.pi.value, p.value) || s.pi.text() != piText(p.value))
        d << QStringLiteral("pi %1, not %2").arg(s.pi.text(), piText(p.value));
    if (s.calculationNum != p.count)
        d << QStringLiteral("count %1, not %2").arg(s.calculationNum).arg(p.count);
    const QString shown = p.refreshed ? piText(p.shown) : QStringLiteral("4");
    if (s.display.text() != shown || (p.refreshed && !sameBits(s.display.value, p.shown)))
        d << QStringLiteral("shown %1, not %2").arg(s.display.text(), shown);
    if (s.displayTier != p.shownTier)
        d << QStringLiteral("shown at tier %1, not %2").arg(s.displayTier).arg(p.shownTier);
    return d.join(QStringLiteral("; "));
}

// The timers of the controller that are running.
inline QStringList activeTimers(const Controller &c)
{
    QStringList active;
    for (const QTimer *t : c.findChildren<QTimer *>()) {
        if (t->isActive())
            active << t->objectName();
    }
    if (ControllerProbe::pacedTimer(c)->isActive())
        active << QStringLiteral("Timer1 (paced)");
    return active;
}

inline bool waitForThreadEnd(Controller &c)
{
    if (!ControllerProbe::thread(c)->wait(10000))
        return false;
    // Its end reaches the controller as a queued call.
    QCoreApplication::sendPostedEvents(&c);
    return true;
}

} // namespace zirvo::test
