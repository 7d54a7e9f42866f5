// SPDX-License-Identifier: MIT
#include "referenceloops.h"

#include "analysis/forecast.h"
#include "engine/calculate.h"
#include "engine/calculation.h"
#include "engine/fastloop.h"
#include "engine/integersums.h"
#include "engine/intmath.h"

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

// The fast pass loop's chain from the start of the series, asked for a thread's batch at a time:
// term by term, as it goes where the jump does not take a state.
void fastLoopChain(benchmark::State &state)
{
    constexpr std::int64_t kBatch = 4096;
    FastLoop f{1, 4.0, 0, 4.0, 1, false};
    std::int64_t made = 0;
    for (auto _ : state) {
        for (int i = 0; i < kChunk / kBatch; ++i) {
            const std::int64_t n = fastLoopPasses(f, kBatch, FastLoopPath::Chain);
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
    benchmark::RegisterBenchmark("fastloop_chain", fastLoopChain)->MinTime(1.0)->UseRealTime();
    Rates rates;
    benchmark::RunSpecifiedBenchmarks(&rates, "^(plain_steps|add_chain_limit|fastloop_chain)");
    ReferenceRates r;
    r.plain = rates.byName["plain_steps"];
    r.addChainLimit = rates.byName["add_chain_limit"];
    r.fastLoopChain = rates.byName["fastloop_chain"];
    return r;
}

double chainSecondsFor1e9Terms()
{
    constexpr std::int64_t kSteps = 500000000; // two terms a step
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        double a = 1.0 / 3;
        double b = 1.0 / 5;
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        double s = 1;
        const auto t0 = std::chrono::steady_clock::now();
        // Without reassociation (no fast-math) the additions stay one after the other.
        for (std::int64_t i = 0; i < kSteps; ++i) {
            s = s - a;
            s = s + b;
        }
        benchmark::DoNotOptimize(s);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
        if (run == 0 || took.count() < best)
            best = took.count();
    }
    return best;
}

double printReferenceLoops(const ReferenceRates &rates, double chainSeconds)
{
    print("plain_steps_per_s", rates.plain);
    print("add_chain_limit_steps_per_s", rates.addChainLimit);
    print("fastloop_chain_steps_per_s", rates.fastLoopChain);
    print("chain_seconds_1e9_terms", chainSeconds);
    // The state at a count, at once, from the first state the sums take; each the best of three.
    double worst = 0;
    for (const auto &[name, passes] : {std::pair{"jump_seconds_1e9", std::int64_t(1000000000)},
                                       std::pair{"jump_seconds_1e10", std::int64_t(10000000000)},
                                       std::pair{"jump_seconds_1e11", std::int64_t(100000000000)},
                                       std::pair{"jump_seconds_1e12", std::int64_t(1000000000000)},
                                       std::pair{"jump_seconds_1e13", std::int64_t(10000000000000)},
                                       std::pair{"jump_seconds_1e14", std::int64_t(100000000000000)},
                                       std::pair{"jump_seconds_1e15", std::int64_t(1000000000000000)}}) {
        double best = -1;
        for (int run = 0; run < 3; ++run) {
            std::int64_t tier = 1;
            double value = seriesStepValue(tier, 4.0);
            const auto t0 = std::chrono::steady_clock::now();
            const bool ok = jumpPasses(tier, value, passes);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
            benchmark::DoNotOptimize(value);
            if (!ok) {
                best = -1;
                break;
            }
            if (best < 0 || took.count() < best)
                best = took.count();
        }
        print(name, best);
        worst = best < 0 ? 1e9 : std::max(worst, best);
    }
    print("jump_seconds_worst", worst);
    print("jump_worst_vs_chain", chainSeconds > 0 ? worst / chainSeconds : 0);
    // A whole run's future from the start, ten counts a decade up to where denominators reach 2^53.
    {
        const auto t0 = std::chrono::steady_clock::now();
        const Forecast f = forecastRun(1, 4.0, 10);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
        print("forecast_whole_run_s", f.points.empty() ? -1 : took.count());
    }
    return worst;
}

} // namespace zirvo::bench
