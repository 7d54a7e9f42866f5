// SPDX-License-Identifier: MIT
#pragma once
// What the tests of numbers as text share.

#include <cstring>

namespace zirvo::test {

// QCOMPARE on doubles is fuzzy (it takes any subnormal for zero, and -0.0 for 0.0): compare the
// bits, so that 4.9e-324 is not 0 and -0.0 is not 0.0.
inline bool sameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace zirvo::test
