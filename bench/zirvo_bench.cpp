// SPDX-License-Identifier: MIT
// Fresh fastest runs through the real thread inside a real window, to 10^12 terms and to where
// they end (alone and with the Convergence window open), the cores they take, how the main
// thread's timer keeps its pace meanwhile, Pause, the paced mode at its fastest, the cost of a
// paused window, the memory it all takes, and the loops and jumps they are set against.
//
// Every figure comes from this one process, on this machine: the bare series loop first (Google
// Benchmark), then an offscreen main window driven through its own handlers.
//
// With --one-core the process keeps to the CPU it started on, every thread it makes after
// included, as on a machine with one core: there the Convergence window's drawing and the
// fastest thread take turns. It measures the fresh runs' figures only, named with _one_core.
#include "app/app.h"
#include "control/controller.h"
#include "engine/calculation.h"
#include "engine/state.h"
#include "format/doctype.h"
#include "format/pifile.h"
#include "support/controllerprobe.h"
#include "support/lookup.h"
#include "support/window1probe.h"
#include "ui/convergence/convergencewindow.h"
#include "ui/mainwindow/window1.h"

#include "referenceloops.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSlider>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The core's own pass on plain numbers with nothing around it: the ceiling the thread is
// measured against.
void bareSteps(benchmark::State &state)
{
    constexpr int kChunk = 1 << 16;
    std::int64_t tier = 1;
    double value = 4;
    std::int64_t count = 0;
    double shown = 4;
    for (auto _ : state) {
        for (int i = 0; i < kChunk; ++i) {
            if (zirvo::seriesPass(tier, value, count, zirvo::kFastestFrequency))
                shown = value;
        }
        benchmark::DoNotOptimize(value);
    }
    benchmark::DoNotOptimize(shown);
    state.SetItemsProcessed(state.iterations() * kChunk);
}

// Keeps the rate and stays silent: the figures are printed in our own format.
class RateReporter : public benchmark::BenchmarkReporter {
public:
    double rate = 0;
    bool ReportContext(const Context &) override { return true; }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            auto it = r.counters.find("items_per_second");
            if (it != r.counters.end())
                rate = it->second.value;
        }
    }
};

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

std::int64_t tierOf(zirvo::Window1 *w)
{
    return zirvo::Window1Probe::tier(*w);
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double residentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Appended to every figure's name: "" or "_one_core".
std::string g_suffix;

void print(const char *name, double value)
{
    std::printf("%s%s: %.6g\n", name, g_suffix.c_str(), value);
    std::fflush(stdout);
}

// Keeps this thread, and so every thread started after it, to the CPU it is on. False when the
// system refuses.
bool keepToOneCpu()
{
    const int cpu = sched_getcpu();
    if (cpu < 0)
        return false;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
}

bool takeFlag(int &argc, char **argv, const char *flag)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0) {
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Before any other thread is started, so that they all inherit it.
    const bool oneCore = takeFlag(argc, argv, "--one-core");
    if (oneCore) {
        if (!keepToOneCpu()) {
            std::fprintf(stderr, "zirvo_bench: could not keep to one CPU: %s\n", std::strerror(errno));
            return 1;
        }
        g_suffix = "_one_core";
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("bare_steps", bareSteps)->MinTime(1.0)->UseRealTime();
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.rate;
    // The loops the thread is compared with are of the many cores' figures only.
    const zirvo::bench::ReferenceRates reference =
        oneCore ? zirvo::bench::ReferenceRates{} : zirvo::bench::measureReferenceLoops();

    zirvo::App app(argc, argv);
    app.setUp();
    zirvo::Window1 *w = app.mainWindow();
    w->show();
    spin(200);

    // Fresh fastest runs through the real thread, each from Start Over to where it ends by
    // itself, with a 60 Hz main-thread timer that also reads the state, as the display does,
    // and records how late it fires.
    zirvo::test::control<QCheckBox>(w, QStringLiteral("CheckBox1"))->setChecked(true);
    std::vector<double> lateMs;
    QTimer tick;
    tick.setSingleShot(true);
    tick.setTimerType(Qt::PreciseTimer);
    constexpr int kTickMs = 16;
    Clock::time_point due;
    auto arm = [&] {
        due = Clock::now() + std::chrono::milliseconds(kTickMs);
        tick.start(kTickMs);
    };
    // Kept while a run goes on: what the run costs the main thread, not what the bench's own
    // Start Over and Calculate between the runs do.
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        if (zirvo::Window1Probe::isRunning(*w))
            lateMs.push_back(std::max(0.0, seconds(Clock::now() - due) * 1e3));
        (void)tierOf(w);
        arm();
    });
    struct FreshRun {
        double toTrillion = -1; // seconds to 10^12 terms
        double toEnd = -1;      // seconds to the run's end
        double cpu = 0;         // the process's CPU seconds meanwhile
    };
    // The run's end comes as the controller's news that it stopped running, at once. With
    // `poll` the tier is also looked at every millisecond, for when it passes 10^12 terms; the
    // main thread sleeps in between. Without, nothing but the run and the 60 Hz timer is on it.
    auto freshRun = [&](bool poll) {
        w->PushButton3_Action(); // Start Over
        spin(30);
        FreshRun r;
        QEventLoop loop;
        Clock::time_point t0;
        const QMetaObject::Connection ended = QObject::connect(
            &zirvo::Window1Probe::controller(*w), &zirvo::Controller::runningChanged, &loop, [&](bool running) {
                if (!running) {
                    r.toEnd = seconds(Clock::now() - t0);
                    // The end came first: it is past 10^12 terms, and the last stretch is quick.
                    if (r.toTrillion < 0 && tierOf(w) >= 2 * std::int64_t(1000000000000) - 1)
                        r.toTrillion = r.toEnd;
                    loop.quit();
                }
            });
        QTimer look;
        look.setTimerType(Qt::PreciseTimer);
        look.setInterval(1);
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (r.toTrillion < 0 && tierOf(w) >= 2 * std::int64_t(1000000000000) - 1)
                r.toTrillion = seconds(Clock::now() - t0);
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        const double cpu0 = processCpuSeconds();
        t0 = Clock::now();
        w->PushButton1_Action();
        if (poll)
            look.start();
        if (zirvo::Window1Probe::isRunning(*w))
            loop.exec();
        r.cpu = processCpuSeconds() - cpu0;
        QObject::disconnect(ended);
        return r;
    };
    auto medianOf = [](const std::vector<FreshRun> &runs, double FreshRun::*field) {
        std::vector<double> v;
        for (const FreshRun &r : runs)
            v.push_back(r.*field);
        return median(v);
    };
    // Eight runs looked at every millisecond, for 10^12 terms; then five seconds of runs back to
    // back with nothing else on the main thread, for the timer's lateness, the runs' end and the
    // cores they take.
    std::vector<FreshRun> looked;
    for (int i = 0; i < 8; ++i)
        looked.push_back(freshRun(true));
    const double toTrillion = medianOf(looked, &FreshRun::toTrillion);
    std::vector<FreshRun> runs;
    arm();
    const auto runsStart = Clock::now();
    while (runs.size() < 8 || seconds(Clock::now() - runsStart) < 5)
        runs.push_back(freshRun(false));
    tick.stop();
    const double rss = residentMb();
    double runCpu = 0, runWall = 0;
    bool allEnded = true;
    for (const FreshRun &r : runs) {
        runCpu += r.cpu;
        runWall += r.toEnd;
        allEnded = allEnded && r.toEnd > 0;
    }
    const double toEnd = allEnded ? medianOf(runs, &FreshRun::toEnd) : -1;
    const double cores = runWall > 0 ? runCpu / runWall : 0;
    const std::int64_t endTier = tierOf(w);

    // The same runs with the Convergence window open: it samples the run and draws it.
    w->CalculateConvergence_Action();
    spin(300);
    std::vector<FreshRun> openRuns;
    bool convergenceSampled = true;
    for (int i = 0; i < 8; ++i) {
        openRuns.push_back(freshRun(false));
        spin(100);
        // A window that did not follow the run proves nothing.
        convergenceSampled = convergenceSampled && w->convergenceWindow()->samples().size() > 10;
    }
    w->convergenceWindow()->close();
    const double toEndOpen = convergenceSampled ? medianOf(openRuns, &FreshRun::toEnd) : -1;
    const double vsWithout = toEndOpen > 0 && toEnd > 0 ? toEnd / toEndOpen : 0;

    if (oneCore) {
        print("fastest_seconds_to_1e12_terms", toTrillion);
        print("fastest_seconds_to_end", toEnd);
        print("fastest_cpu_cores", cores);
        print("fastest_seconds_to_end_with_convergence", toEndOpen);
        print("fastest_with_convergence_vs_without", vsWithout);
        w->close();
        return 0;
    }

    // From Pause to the end of the thread, the worst of fresh runs paused at random moments.
    double pauseToEnd = 0;
    for (int i = 0; i < 20; ++i) {
        w->PushButton3_Action();
        spin(20);
        w->PushButton1_Action();
        spin(2 + (i * 37) % 60);
        if (!zirvo::Window1Probe::isRunning(*w))
            continue; // ended by itself before the pause
        const auto p = Clock::now();
        w->PushButton2_Action();
        zirvo::ControllerProbe::thread(zirvo::Window1Probe::controller(*w))->wait();
        pauseToEnd = std::max(pauseToEnd, seconds(Clock::now() - p) * 1e3);
        spin(5);
    }

    // Paced mode at the slider's fastest.
    zirvo::test::control<QCheckBox>(w, QStringLiteral("CheckBox1"))->setChecked(false);
    zirvo::test::control<QSlider>(w, QStringLiteral("Slider1"))->setValue(1);
    w->PushButton3_Action();
    w->PushButton1_Action();
    spin(200);
    const std::int64_t ptier0 = tierOf(w);
    const auto pt0 = Clock::now();
    spin(3000);
    const std::int64_t ptier1 = tierOf(w);
    const auto pt1 = Clock::now();
    w->PushButton2_Action();
    const double paced = static_cast<double>(ptier1 - ptier0) / 4 / seconds(pt1 - pt0);

    // A paused window.
    spin(200);
    const double cpu0 = processCpuSeconds();
    spin(5000);
    const double pausedCpu = processCpuSeconds() - cpu0;

    // A thousand saved states of 10^6 terms loaded one after another, as a hand-over of that
    // many files does: each load proves whether its value is the series' from the start.
    zirvo::SavedCalculation saved;
    {
        std::int64_t tier = 1;
        zirvo::PiValue value = zirvo::PiValue::fromText(QStringLiteral("4"));
        for (int pass = 0; pass < 499999; ++pass) // 999,999 terms: within what a load proves
            zirvo::seriesStep(tier, value);
        saved.pi = value.text();
        saved.tier = tier;
        saved.caption = QStringLiteral("0:00:00:05");
    }
    double loads = 0;
    {
        zirvo::Controller c;
        c.open();
        const auto l0 = Clock::now();
        for (int i = 0; i < 1000; ++i)
            c.load(saved);
        loads = seconds(Clock::now() - l0);
    }

    const double chain = zirvo::bench::chainSecondsFor1e9Terms();
    print("bare_steps_per_s", bare);
    print("fastest_seconds_to_1e12_terms", toTrillion);
    print("fastest_seconds_to_end", toEnd);
    print("fastest_end_terms", double(endTier / 2 + 1));
    print("fastest_to_end_vs_chain", chain > 0 && toEnd > 0 ? toEnd / chain : 0);
    print("fastest_cpu_cores", cores);
    print("fastest_runs", double(runs.size()));
    print("fastest_seconds_to_end_with_convergence", toEndOpen);
    // The run's time closed over its time open: 1 is no cost.
    print("fastest_with_convergence_vs_without", vsWithout);
    print("tick_late_p50_ms", percentile(lateMs, 0.50));
    print("tick_late_p99_ms", percentile(lateMs, 0.99));
    print("pause_to_end_ms", pauseToEnd);
    print("paced_1ms_steps_per_s", paced);
    print("paused_cpu_s", pausedCpu);
    print("rss_mb", rss);
    print("load_1000_states_s", loads);
    zirvo::bench::printReferenceLoops(reference, chain);

    w->close();
    return 0;
}
