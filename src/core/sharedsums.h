#pragma once
// The integer sums of core/integersums.h shared among helper threads on the machine's other
// cores.
//
// A run of passes is cut into blocks on a grid that the tier alone fixes: a block is kSharedBlock
// passes and starts where tier / 4 is a multiple of kSharedBlock. A block's sum depends only on
// where it starts, never on the value, so helpers make the sums of the blocks a caller will reach
// next while it is still adding earlier ones, and the caller adds them in order: the same integer
// as one core's, since integers add in any order. The caller never waits for a helper: it takes
// the sums that are done, makes those nobody has begun, and makes again one a helper has begun
// but not finished rather than wait for it. The helpers run below every other thread's priority
// where the system allows it, so the window's thread always has a core when it wants one.

#include <cstdint>

namespace zirvo {

inline constexpr std::int64_t kSharedBlock = std::int64_t(1) << 20;

// Passes from tier to the next block's start (0 on one): a caller whose calls end on a block's
// start uses every sum the helpers made.
inline std::int64_t passesToSharedBlock(std::int64_t tier)
{
    const std::int64_t into = (tier / 4) % kSharedBlock;
    return into == 0 ? 0 : kSharedBlock - into;
}

// passUnits(tier, n, avx2), made with the helpers. goesOn says that the caller's next call likely
// begins where this one ends (the fastest-mode loop): the helpers then go on making the sums that
// follow, a bounded number ahead, and sleep when they have them. Without it they make no more
// than this call needs. One caller has the helpers at a time; a second sums alone meanwhile.
std::int64_t sharedPassUnits(std::int64_t tier, std::int64_t n, bool avx2, bool goesOn = false);

// Passes summed by sharedPassUnits so far, in all its calls: in the blocks, and alone, off them (a
// head or a tail between boundaries, or with no helpers to share with). A caller whose calls miss
// the boundaries sums nearly everything alone, on one core.
struct SharedPassCounts {
    std::int64_t inBlocks = 0;
    std::int64_t alone = 0;
};
SharedPassCounts sharedPassCounts();

// How many helper threads there are (0: none, all on the caller), and setting it. The default
// is the cores this process may run on less one, for the caller, at most kMostPassUnitHelpers;
// they are started on first use.
int passUnitHelpers();
void setPassUnitHelpers(int helpers);
inline constexpr int kMostPassUnitHelpers = 15;

} // namespace zirvo
