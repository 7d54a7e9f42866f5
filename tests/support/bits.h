#pragma once
// Doubles compared as the bits they are: +0 and -0 differ, a NaN equals the same NaN. Header only,
// without Qt, so the core tests and the fuzz targets share it.

#include <cstring>

namespace zirvo::test {

inline bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace zirvo::test
