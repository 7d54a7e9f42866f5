#pragma once
// The series loops the fastest mode is measured against: the plain pass as written, the two
// dependent additions no step can do without, and the fast pass loop alone on each of its paths.

namespace zirvo::bench {

// Steps per second, each loop timed by Google Benchmark for about a second.
struct ReferenceRates {
    double plain = 0;
    double addChainLimit = 0;
    double fastLoopChain = 0; // the additions in order, without the integer sums
    double fastLoopScalar = 0;
    double fastLoopAvx2 = 0; // 0: this CPU has no AVX2
};

// After benchmark::Initialize.
ReferenceRates measureReferenceLoops();
// Their figures, and the thread's rate in the window over the plain loop's.
void printReferenceLoops(const ReferenceRates &rates, double fastestStepsPerSecond);

} // namespace zirvo::bench
