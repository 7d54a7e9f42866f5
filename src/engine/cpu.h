// SPDX-License-Identifier: MIT
#pragma once
// What the processor offers the fast paths, asked once.

namespace zirvo {

// Whether this x86-64 processor runs AVX2: the vector pass loop and the vector integer sums use
// nothing wider. False on every other architecture.
bool cpuHasAvx2();

} // namespace zirvo
