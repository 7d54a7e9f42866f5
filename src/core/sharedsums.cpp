#include "core/sharedsums.h"

#include "core/integersums.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace zirvo {

namespace {

int usableCores()
{
#if defined(__linux__)
    // The affinity mask, not the machine: under taskset or a container's cpuset the helpers would
    // otherwise crowd the few cores there are.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void becomeHelper()
{
#if defined(__linux__)
    // Named for what it does, not after the thread that started it, in top and a debugger.
    pthread_setname_np(pthread_self(), "zirvo-sums");
    // Idle class: the thread runs on what no other thread of the system wants, so the window's
    // thread is never kept from a core by a helper. Refused (some sandboxes), it stays as it is.
    sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
#endif
}

// The blocks a caller will take next, made ahead. The window is the blocks [m_first, m_first +
// m_window) below m_limit, each in the slot of its number modulo kSlots; only the caller moves
// the window, and all of it is guarded by m_mutex.
class Helpers {
public:
    static Helpers &instance()
    {
        // Never destroyed: its threads sleep until the process ends.
        static Helpers *helpers = new Helpers;
        return *helpers;
    }

    int count()
    {
        std::lock_guard lock(m_mutex);
        return m_wanted;
    }

    void setCount(int n)
    {
        {
            std::lock_guard lock(m_mutex);
            m_wanted = std::clamp(n, 0, kMostPassUnitHelpers);
        }
        m_work.notify_all();
    }

    std::int64_t sum(std::int64_t tier, std::int64_t n, bool avx2, bool goesOn)
    {
        std::int64_t total = 0;
        std::int64_t alone = 0;
        const std::int64_t head = std::min(n, passesToSharedBlock(tier));
        if (head > 0) {
            total += passUnits(tier, head, avx2);
            tier += 4 * head;
            n -= head;
            alone += head;
        }
        const std::int64_t blocks = n / kSharedBlock;
        if (blocks > 0) {
            std::unique_lock caller(m_callerMutex, std::try_to_lock);
            if (caller.owns_lock() && count() > 0) {
                total += takeBlocks(tier, blocks, avx2, goesOn);
                m_inBlocks.fetch_add(blocks * kSharedBlock, std::memory_order_relaxed);
            } else {
                // Another caller has the helpers (a forecast beside the fastest-mode loop), or
                // there are none: this one sums alone.
                total += passUnits(tier, blocks * kSharedBlock, avx2);
                alone += blocks * kSharedBlock;
            }
            tier += 4 * blocks * kSharedBlock;
            n -= blocks * kSharedBlock;
        }
        if (n > 0) {
            total += passUnits(tier, n, avx2);
            alone += n;
        }
        m_alone.fetch_add(alone, std::memory_order_relaxed);
        return total;
    }

    SharedPassCounts counts() const
    {
        return {m_inBlocks.load(std::memory_order_relaxed), m_alone.load(std::memory_order_relaxed)};
    }

private:
    static constexpr int kSlots = 64;
    static constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

    enum class Progress { Free, Begun, Done };
    struct Slot {
        std::int64_t block = -1;
        Progress progress = Progress::Free;
        std::int64_t result = 0;
    };

    Helpers() { m_wanted = std::clamp(usableCores() - 1, 0, kMostPassUnitHelpers); }

    // Where a block starts, on the caller's side of the grid (tiers of one residue modulo 4).
    std::int64_t blockTier(std::int64_t block) const { return 4 * block * kSharedBlock + m_residue; }
    Slot &slot(std::int64_t block) { return m_slots[std::size_t(block % kSlots)]; }
    // A block comes into the window, in the slot of one that has left it (the window is at most
    // kSlots long, so no block in it shares the slot).
    void enter(std::int64_t block) { slot(block) = Slot{block, Progress::Free, 0}; }

    // Blocks ahead of the caller: enough for each helper to have several to go on with while the
    // caller wakes it.
    int windowFor(int helpers) const { return std::clamp(4 * (helpers + 1), 8, kSlots); }

    // Puts the window at block `first`, keeping what it can of the blocks already made. True
    // where that gives the helpers blocks to begin that they did not have: elsewhere, past
    // skipped ones, or past the last call's end.
    bool moveWindow(std::int64_t first, std::int64_t residue, bool avx2, std::int64_t limit) // under m_mutex
    {
        const int window = windowFor(m_wanted);
        const bool same = residue == m_residue && avx2 == m_avx2 && window == m_window && first >= m_first &&
                          first < m_first + m_window;
        const bool more = !same || first > m_first || limit > m_limit;
        if (same) {
            // Blocks skipped (the caller made a halfway pass, or a head, itself) leave their slots.
            for (std::int64_t b = m_first; b < first; ++b)
                enter(b + m_window);
        } else {
            ++m_generation;
            m_residue = residue;
            m_avx2 = avx2;
            m_window = window;
            m_entered = 0;
            for (std::int64_t b = first; b < first + m_window; ++b)
                enter(b);
        }
        m_first = first;
        m_limit = limit;
        startThreads();
        return more;
    }

    // The lowest block in the window that nobody has begun, or -1.
    std::int64_t freeBlock() const // under m_mutex
    {
        const std::int64_t end = std::min(m_first + m_window, m_limit);
        for (std::int64_t b = m_first; b < end; ++b) {
            const Slot &s = m_slots[std::size_t(b % kSlots)];
            if (s.block == b && s.progress == Progress::Free)
                return b;
        }
        return -1;
    }

    // Makes a block's sum outside the lock and keeps it, unless the window has moved meanwhile
    // or somebody else has kept it already.
    void make(std::unique_lock<std::mutex> &lock, std::int64_t block)
    {
        const std::uint64_t generation = m_generation;
        const std::int64_t tier = blockTier(block);
        const bool avx2 = m_avx2;
        lock.unlock();
        const std::int64_t result = passUnits(tier, kSharedBlock, avx2);
        lock.lock();
        Slot &s = slot(block);
        if (generation == m_generation && s.block == block && s.progress != Progress::Done) {
            s.progress = Progress::Done;
            s.result = result;
        }
    }

    std::int64_t takeBlocks(std::int64_t tier, std::int64_t blocks, bool avx2, bool goesOn)
    {
        const std::int64_t first = (tier / 4) / kSharedBlock;
        std::unique_lock lock(m_mutex);
        // A call that goes on where the last one ended brings nothing new: the helpers are woken
        // as the window moves on, below.
        if (moveWindow(first, tier % 4, avx2, goesOn ? kNoLimit : first + blocks) && m_sleeping > 0)
            m_work.notify_all();
        std::int64_t total = 0;
        for (std::int64_t b = first; b < first + blocks;) {
            Slot &s = slot(b);
            if (s.progress == Progress::Done) {
                total += s.result;
                enter(b + m_window);
                m_first = ++b;
                // The sleeping helpers are woken once there is a share of the window for each
                // of them, not at every block: a wake-up costs the caller a system call.
                if (m_sleeping > 0 && ++m_entered >= std::max(1, m_window / 4)) {
                    m_entered = 0;
                    lock.unlock();
                    m_work.notify_all();
                    lock.lock();
                }
                continue;
            }
            if (s.progress == Progress::Free) {
                s.progress = Progress::Begun;
                make(lock, b);
                continue;
            }
            // A helper has it under way: make a later one meanwhile, or, with none left to
            // begin, this one again rather than wait for a helper that may not get a core.
            const std::int64_t other = freeBlock();
            if (other >= 0) {
                slot(other).progress = Progress::Begun;
                make(lock, other);
            } else {
                make(lock, b);
            }
        }
        return total;
    }

    void startThreads() // under m_mutex
    {
        while (int(m_threads.size()) < m_wanted) {
            const int index = int(m_threads.size());
            m_threads.emplace_back([this, index] { helperLoop(index); });
            m_threads.back().detach();
        }
    }

    void helperLoop(int index)
    {
        becomeHelper();
        std::unique_lock lock(m_mutex);
        for (;;) {
            std::int64_t block = -1;
            auto found = [&] {
                if (index >= m_wanted)
                    return false;
                block = freeBlock();
                return block >= 0;
            };
            if (!found()) {
                ++m_sleeping;
                m_work.wait(lock, found);
                --m_sleeping;
            }
            slot(block).progress = Progress::Begun;
            make(lock, block);
        }
    }

    std::atomic<std::int64_t> m_inBlocks{0};
    std::atomic<std::int64_t> m_alone{0};
    std::mutex m_callerMutex;
    std::mutex m_mutex;
    std::condition_variable m_work;
    // All below guarded by m_mutex.
    int m_wanted = 0;
    std::array<Slot, kSlots> m_slots{};
    std::int64_t m_first = 0;
    std::int64_t m_limit = 0;
    std::int64_t m_residue = -1;
    bool m_avx2 = false;
    int m_window = 0;
    int m_sleeping = 0; // helpers waiting for a block to make
    int m_entered = 0;  // blocks come into the window since the sleepers were last woken
    std::uint64_t m_generation = 0;
    std::vector<std::thread> m_threads;
};

} // namespace

std::int64_t sharedPassUnits(std::int64_t tier, std::int64_t n, bool avx2, bool goesOn)
{
    return Helpers::instance().sum(tier, n, avx2, goesOn);
}

SharedPassCounts sharedPassCounts()
{
    return Helpers::instance().counts();
}

int passUnitHelpers()
{
    return Helpers::instance().count();
}

void setPassUnitHelpers(int helpers)
{
    Helpers::instance().setCount(helpers);
}

} // namespace zirvo
