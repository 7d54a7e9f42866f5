#include "engine/calculate.h"
#include "engine/intmath.h"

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

void Calculate::startRun(CalculationState::Section &)
{
    // The caller holds the state's lock, so the loop is either still going (it reads the caller's
    // flags at its next test) or has decided to end and touches the state no more: waiting for it
    // here cannot deadlock, and a new run starts after it.
    if (m_state.m_looping)
        return;
    wait();
    m_state.m_looping = true;
    ++m_runs;
    start();
}

void Calculate::stopAndWait()
{
    Q_ASSERT(m_state.m_depth == 0);
    {
        CalculationState::Section s(m_state);
        s.edit().stopRequested = true;
    }
    // Unconditionally: a thread that has left run() may still be finishing inside QThread.
    wait();
    CalculationState::Section s(m_state);
    s.edit().stopRequested = false;
}

void Calculate::pass(Local &l)
{
    if (seriesPass(l.tier, l.pi, l.calculationNum, kFastestFrequency)) {
        l.shown = l.pi;
        l.shownTier = l.tier;
        l.shownChanged = true;
    }
}

namespace {
// The state l holds is where the run ends: its text is its number's, and no later pass changes it.
RunEnd endAt(std::int64_t tier, const PiValue &pi)
{
    return pi.verbatim.isNull() ? runEnd(tier, pi.value) : RunEnd::Open;
}
} // namespace

std::int64_t Calculate::passes(Local &l, std::int64_t n, RunEnd &ended)
{
    // Plain passes made where the shortcut leaves off, before it is asked again: a state it does
    // not take costs it one look a block.
    constexpr std::int64_t kPlainRun = 256;
    const std::int64_t asked = n;
    ended = RunEnd::Open;
    while (n > 0) {
        if (!l.pi.verbatim.isNull()) {
            // The value's text is not its number (a loaded or reset text): one step replaces it.
            pass(l);
            --n;
            continue;
        }
        // The same passes on plain numbers held in registers, by the shortcut as far as it holds
        // and by the plain pass beyond; a value whose text would not read back exactly leaves this
        // loop before it is taken, for pass() to keep its text. The shortcut stops where the run
        // ends, and the plain pass looks before each pass.
        std::int64_t tier = l.tier;
        double value = l.pi.value;
        std::int64_t count = l.calculationNum;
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
        l.tier = tier;
        l.pi.value = value;
        l.calculationNum = count;
        if (refreshed) {
            l.shown = PiValue{shown, QString()};
            l.shownTier = shownTier;
            l.shownChanged = true;
        }
        if (ended != RunEnd::Open)
            return asked - n;
        if (n > 0) {
            pass(l);
            --n;
        }
    }
    ended = endAt(l.tier, l.pi);
    return asked;
}

void Calculate::publish(Local &l)
{
    auto &d = m_state.m_data;
    d.tier = l.tier;
    d.pi = l.pi;
    d.calculationNum = l.calculationNum;
    if (l.shownChanged) {
        d.display = l.shown;
        d.displayTier = l.shownTier;
        ++d.displaySerial;
        l.shownChanged = false;
    }
    if (l.tier >= m_state.m_nextMark && m_state.m_marks.size() < kMostMarks) {
        m_state.m_marks.push_back({l.tier, l.pi.value});
        m_state.m_nextMark = saturatingAdd(l.tier, std::max<std::int64_t>(l.tier / kMarkSpacing, 1));
    }
}

void Calculate::run()
{
    auto &d = m_state.m_data;
    Local l;
    std::uint64_t seen = 0;
    std::int64_t warmUp = 1; // the first batches of a run, or of a replaced state, double from 1
    RunEnd ended = RunEnd::Open;
    std::unique_lock lock(m_state.m_mutex);
    auto takeCopy = [&] {
        l = Local{d.tier, d.pi, d.calculationNum, PiValue(), false};
        seen = m_state.m_changes;
        warmUp = 1;
    };
    auto keepGoing = [&] {
        const std::int64_t budget = m_budget.load();
        return d.fastest && d.running && !d.stopRequested && (budget < 0 || m_published.load() < budget);
    };
    // Decided under the lock, so a start that sees it knows this loop is gone.
    auto end = [&] { m_state.m_looping = false; };

    if (d.stopRequested)
        return end();
    takeCopy();
    pass(l);
    ended = endAt(l.tier, l.pi);
    publish(l);
    ++m_published;

    for (;;) {
        if (!keepGoing())
            return end();
        if (ended != RunEnd::Open) {
            // Nothing a pass could add: the run is over where it stands, and says why.
            d.ended = ended;
            return end();
        }
        // About a millisecond of work a batch (kBatchWork divisions where the jump makes the
        // passes), so that a handler waits little for the lock and a pause ends at once. Not
        // longer than the room between two marks, so the run's early part keeps its marks.
        const bool sums = l.pi.verbatim.isNull() && fastLoopSums(l.tier, l.pi.value);
        const std::int64_t most =
            sums ? std::max<std::int64_t>(std::min(passesForWork(l.tier, kBatchWork), l.tier / (4 * kMarkSpacing)),
                                          kBatch)
                 : kBatch;
        std::int64_t n = std::min<std::int64_t>(most, warmUp);
        warmUp = std::min<std::int64_t>(warmUp * 2, most);
        const std::int64_t budget = m_budget.load();
        if (budget >= 0)
            n = std::clamp<std::int64_t>(budget - m_published.load(), 0, n);
        lock.unlock();
        RunEnd stopped = RunEnd::Open;
        const std::int64_t made = passes(l, n, stopped);
        lock.lock();
        if (m_state.m_changes == seen) {
            publish(l);
            m_published += made;
            ended = stopped;
        } else {
            // A handler ran after the last published pass: these passes never happened.
            takeCopy();
            ended = RunEnd::Open;
        }
    }
}

} // namespace zirvo
