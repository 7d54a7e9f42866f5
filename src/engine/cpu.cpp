// SPDX-License-Identifier: MIT
#include "engine/cpu.h"

namespace zirvo {

bool cpuHasAvx2()
{
#if defined(__x86_64__)
    // The static local runs the query once, at the first call; later calls reuse its answer.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

} // namespace zirvo
