// SPDX-License-Identifier: MIT
#pragma once
// The series loops the fastest mode is measured against: the plain pass as written, the two
// dependent additions no step can do without, the fast pass loop's chain alone, and the jump.

namespace zirvo::bench {

// Steps per second, each loop timed by Google Benchmark for about a second.
struct ReferenceRates {
    double plain = 0;
    double addChainLimit = 0;
    double fastLoopChain = 0; // the additions in order, term by term
};

// After benchmark::Initialize.
ReferenceRates measureReferenceLoops();
// The two-addition chain for 10^9 terms (5 · 10^8 steps), timed whole: the best of three.
double chainSecondsFor1e9Terms();
// Their figures, the chain's 10^9 terms among them, and the jump's; returns the worst jump's
// seconds.
double printReferenceLoops(const ReferenceRates &rates, double chainSeconds);

} // namespace zirvo::bench
