#include "referenceloops.h"

#include "core/calculate.h"
#include "core/calculation.h"
#include "core/fastloop.h"
#include "core/forecast.h"
#include "core/integersums.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zirvo::bench {

namespace {

constexpr int kChunk = 1 << 16;

// The plain pass as the program writes it: divide by 4, subtract 1/a, add 1/b, multiply by 4,
// count two calculations and refresh at 100.
void plainSteps(benchmark::State &state)
{
    std::int64_t tier = 1;
    double value = 4;
    std::int64_t count = 0;
    double shown = 4;
    for (auto _ : state) {
        for (int i = 0; i < kChunk; ++i) {
            value = seriesStepValue(tier, value);
            count = saturatingAdd(count, 2);
            if (count == 100) {
                shown = value;
                count = 0;
            }
        }
        benchmark::DoNotOptimize(value);
    }
    benchmark::DoNotOptimize(shown);
    state.SetItemsProcessed(state.iterations() * kChunk);
}

// Two dependent additions a step and nothing else: what any loop keeping the step's rounding
// must wait for.
void addChainLimit(benchmark::State &state)
{
    double a = 1.0 / 3;
    double b = 1.0 / 5;
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    double s = 1;
    for (auto _ : state) {
        for (int i = 0; i < kChunk; ++i) {
            s = s - a;
            s = s + b;
        }
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * kChunk);
}

// The fast pass loop from the start of the series, asked for a thread's batch at a time.
void fastLoop(benchmark::State &state, FastLoopPath path)
{
    constexpr std::int64_t kBatch = 4096;
    FastLoop f{1, 4.0, 0, 4.0, 1, false};
    std::int64_t made = 0;
    for (auto _ : state) {
        for (int i = 0; i < kChunk / kBatch; ++i) {
            const std::int64_t n = fastLoopPasses(f, kBatch, path);
            made += n;
            if (n != kBatch) {
                state.SkipWithError("the fast loop left passes to the plain one");
                return;
            }
        }
        benchmark::DoNotOptimize(f);
    }
    state.SetItemsProcessed(made);
}

// Keeps each loop's rate by name and stays silent: the figures are printed in our own format.
class Rates : public benchmark::BenchmarkReporter {
public:
    std::map<std::string, double> byName;
    bool ReportContext(const Context &) override { return true; }
    // A loop that stopped with an error (or was skipped) has no rate worth keeping.
    static bool failed(const Run &r)
    {
#ifdef ZIRVO_BENCHMARK_RUN_HAS_SKIPPED
        return static_cast<bool>(r.skipped);
#else
        return r.error_occurred;
#endif
    }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            auto it = r.counters.find("items_per_second");
            if (it != r.counters.end() && !failed(r))
                byName[r.run_name.function_name] = it->second.value;
        }
    }
};

void print(const char *name, double value)
{
    std::printf("%s: %.6g\n", name, value);
    std::fflush(stdout);
}

} // namespace

ReferenceRates measureReferenceLoops()
{
    benchmark::RegisterBenchmark("plain_steps", plainSteps)->MinTime(1.0)->UseRealTime();
    benchmark::RegisterBenchmark("add_chain_limit", addChainLimit)->MinTime(1.0)->UseRealTime();
    benchmark::RegisterBenchmark("fastloop_chain", fastLoop, FastLoopPath::Chain)->MinTime(1.0)->UseRealTime();
    benchmark::RegisterBenchmark("fastloop_scalar", fastLoop, FastLoopPath::Scalar)->MinTime(1.0)->UseRealTime();
    if (cpuHasAvx2())
        benchmark::RegisterBenchmark("fastloop_avx2", fastLoop, FastLoopPath::Avx2)->MinTime(1.0)->UseRealTime();
    Rates rates;
    benchmark::RunSpecifiedBenchmarks(&rates, "^(plain_steps|add_chain_limit|fastloop_)");
    ReferenceRates r;
    r.plain = rates.byName["plain_steps"];
    r.addChainLimit = rates.byName["add_chain_limit"];
    r.fastLoopChain = rates.byName["fastloop_chain"];
    r.fastLoopScalar = rates.byName["fastloop_scalar"];
    r.fastLoopAvx2 = rates.byName["fastloop_avx2"];
    return r;
}

void printReferenceLoops(const ReferenceRates &rates, double fastestStepsPerSecond)
{
    print("plain_steps_per_s", rates.plain);
    print("fastest_vs_plain", rates.plain > 0 ? fastestStepsPerSecond / rates.plain : 0);
    print("add_chain_limit_steps_per_s", rates.addChainLimit);
    // The window's thread with its helpers; the pass loop alone on one core (its batches are too
    // short to share).
    const double chain = rates.addChainLimit;
    const double oneCore = std::max(rates.fastLoopScalar, rates.fastLoopAvx2);
    print("fastest_vs_chain", chain > 0 ? fastestStepsPerSecond / chain : 0);
    print("fastest_single_core_vs_chain", chain > 0 ? oneCore / chain : 0);
    print("fastloop_chain_steps_per_s", rates.fastLoopChain);
    print("fastloop_scalar_steps_per_s", rates.fastLoopScalar);
    print("fastloop_avx2_steps_per_s", rates.fastLoopAvx2);
    // The state at a count, at once, from the first state the sums take.
    for (const auto &[name, passes] : {std::pair{"jump_seconds_1e9", std::int64_t(1000000000)},
                                       std::pair{"jump_seconds_1e10", std::int64_t(10000000000)},
                                       std::pair{"jump_seconds_1e11", std::int64_t(100000000000)}}) {
        std::int64_t tier = 1;
        double value = seriesStepValue(tier, 4.0);
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = jumpPasses(tier, value, passes);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
        benchmark::DoNotOptimize(value);
        print(name, ok ? took.count() : -1);
    }
    // A whole run's future from the start, ten counts a decade up to where denominators reach 2^53.
    {
        const auto t0 = std::chrono::steady_clock::now();
        const Forecast f = forecastRun(1, 4.0, 10);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
        print("forecast_whole_run_s", f.points.empty() ? -1 : took.count());
    }
}

} // namespace zirvo::bench
