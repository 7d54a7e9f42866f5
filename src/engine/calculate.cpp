// SPDX-License-Identifier: MIT
#include "engine/calculate.h"

#include "engine/fastloop.h"
#include "engine/integersums.h"
#include "engine/runend.h"

#include <algorithm>

namespace zirvo {

Calculate::Calculate(CalculationState &state, QObject *parent) : QThread(parent), m_state(state)
{
    setObjectName(QStringLiteral("timer3"));
}

Calculate::~Calculate()
{
    stopAndWait();
}

void Calculate::startRun(CalculationState::Section &section)
{
    // The caller holds the state's lock, so the loop is either still going (it reads the caller's
    // flags at its next test) or has decided to end and touches the state no more: waiting for it
    // here cannot deadlock, and a new run starts after it.
    if (!section.claimLoop())
        return;
    wait();
    ++m_runs;
    start();
}

void Calculate::stopAndWait()
{
    Q_ASSERT(!m_state.inSection());
    {
        CalculationState::Section s(m_state);
        s.edit().stopRequested = true;
    }
    // Unconditionally: a thread that has left run() may still be finishing inside QThread.
    wait();
    CalculationState::Section s(m_state);
    s.edit().stopRequested = false;
}

void Calculate::pass(Copy &c)
{
    if (seriesPass(c.tier, c.pi, c.calculationNum, kFastestFrequency)) {
        c.shown = c.pi;
        c.shownTier = c.tier;
        c.shownChanged = true;
    }
}

namespace {
// The state a copy holds is where the run ends: its text is its number's, and no later pass changes it.
RunEnd endAt(std::int64_t tier, const PiValue &pi)
{
    return pi.verbatim.isNull() ? runEnd(tier, pi.value) : RunEnd::Open;
}
} // namespace

std::int64_t Calculate::passes(Copy &copy, std::int64_t n, RunEnd &ended)
{
    // Plain passes made where the shortcut leaves off, before it is asked again: a state it does
    // not take costs it one look a block.
    constexpr std::int64_t kPlainRun = 256;
    const std::int64_t asked = n;
    ended = RunEnd::Open;
    while (n > 0) {
        if (!copy.pi.verbatim.isNull()) {
            // The value's text is not its number (a loaded or reset text): one step replaces it.
            pass(copy);
            --n;
            continue;
        }
        // The same passes on plain numbers held in registers, by the shortcut as far as it holds
        // and by the plain pass beyond; a value whose text would not read back exactly leaves this
        // loop before it is taken, for pass() to keep its text. The shortcut stops where the run
        // ends, and the plain pass looks before each pass.
        std::int64_t tier = copy.tier;
        double value = copy.pi.value;
        std::int64_t count = copy.calculationNum;
        double shown = 0;
        std::int64_t shownTier = 0;
        bool refreshed = false;
        std::int64_t plainLeft = 0;
        for (; n > 0; --n) {
            if (plainLeft == 0) {
                FastLoop f{tier, value, count, shown, shownTier, refreshed};
                n -= fastLoopPasses(f, n);
                tier = f.tier;
                value = f.value;
                count = f.count;
                shown = f.shown;
                shownTier = f.shownTier;
                refreshed = f.refreshed;
                if (n == 0)
                    break;
                plainLeft = kPlainRun;
            }
            --plainLeft;
            ended = runEnd(tier, value);
            if (ended != RunEnd::Open)
                break;
            // The pass on copies: it is kept only when its value's text reads back exactly.
            std::int64_t t = tier;
            double next = value;
            std::int64_t c = count;
            const bool refresh = seriesPass(t, next, c, kFastestFrequency);
            if (Q_UNLIKELY(!piTextRoundTrips(next)))
                break;
            tier = t;
            value = next;
            count = c;
            if (refresh) {
                shown = value;
                shownTier = tier;
                refreshed = true;
            }
        }
        copy.tier = tier;
        copy.pi.value = value;
        copy.calculationNum = count;
        if (refreshed) {
            copy.shown = PiValue{shown, QString()};
            copy.shownTier = shownTier;
            copy.shownChanged = true;
        }
        if (ended != RunEnd::Open)
            return asked - n;
        if (n > 0) {
            pass(copy);
            --n;
        }
    }
    ended = endAt(copy.tier, copy.pi);
    return asked;
}

void Calculate::run()
{
    CalculationState::Run r(m_state);
    if (r->stopRequested)
        return;
    // The first pass under the lock, after the whole handler that started the run.
    Copy c = r.takeCopy();
    std::int64_t warmUp = 1; // the first batches of a run, or of a replaced state, double from 1
    pass(c);
    RunEnd ended = endAt(c.tier, c.pi);
    r.publish(c);
    ++m_published;

    for (;;) {
        const std::int64_t budget = m_budget.load();
        if (!(r->fastest && r->running && !r->stopRequested && (budget < 0 || m_published.load() < budget)))
            return;
        if (ended != RunEnd::Open) {
            // Nothing a pass could add: the run is over where it stands, and says why.
            r.endBy(ended);
            return;
        }
        // About a millisecond of work a batch (kBatchWork divisions where the jump makes the
        // passes), so that a handler waits little for the lock and a pause ends at once. Not
        // longer than the room between two marks, so the run's early part keeps its marks.
        constexpr std::int64_t kMarkRoom = 4 * CalculationState::kMarkSpacing; // tier / this: passes between marks
        std::int64_t most = kBatch;
        if (c.pi.verbatim.isNull() && fastLoopSums(c.tier, c.pi.value))
            most = std::max<std::int64_t>(std::min(passesForWork(c.tier, kBatchWork), c.tier / kMarkRoom), kBatch);
        std::int64_t n = std::min<std::int64_t>(most, warmUp);
        warmUp = std::min<std::int64_t>(warmUp * 2, most);
        if (budget >= 0)
            n = std::clamp<std::int64_t>(budget - m_published.load(), 0, n);
        r.unlock();
        RunEnd stopped = RunEnd::Open;
        const std::int64_t made = passes(c, n, stopped);
        r.lock();
        if (r.publish(c)) {
            m_published += made;
            ended = stopped;
        } else {
            // A handler ran after the last published pass: go on from what it left.
            c = r.takeCopy();
            warmUp = 1;
            ended = RunEnd::Open;
        }
    }
}

} // namespace zirvo
