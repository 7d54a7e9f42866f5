// SPDX-License-Identifier: MIT
#include "format/background.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace zirvo {

namespace background {
namespace {

// One who asked for a run's outcome. Touched on the main thread only.
struct Waiter {
    QPointer<QObject> context;
    Deliver deliver;
    bool write = false;
    bool settled = false;
};

struct Run {
    enum class State { Queued, Working, Committed, Abandoned, Finished };
    Work work;
    bool write = false;
    // Under g_mutex.
    State state = State::Queued;
    std::shared_ptr<const void> outcome;
    std::condition_variable finished;
    // The main thread's own.
    std::vector<std::shared_ptr<Waiter>> waiters;
};

// The runs of one file and kind, worked one after another by one thread.
struct Lane {
    std::deque<std::shared_ptr<Run>> runs;
};

// Never destroyed: a thread stuck in the file system may still use them while the program ends.
std::mutex &g_mutex = *new std::mutex;
std::map<QByteArray, Lane> &g_lanes = *new std::map<QByteArray, Lane>; // a lane lives while its thread does
int g_threads = 0;
QObject *g_home = nullptr;                        // where finished runs are handed to the main thread
int g_writesAwaited = 0;                          // main thread only
std::chrono::milliseconds g_writeWaitForTests{0}; // main thread only
std::atomic<std::int64_t> g_readDelayMs{0};
std::atomic<std::int64_t> g_writeDelayMs{0};

// Lives on the main thread as the application's child; a run that finishes after it is gone
// has nobody left to tell.
class Home : public QObject {
public:
    using QObject::QObject;
    ~Home() override
    {
        std::lock_guard lock(g_mutex);
        g_home = nullptr;
    }
};

struct Watch {
    QPointer<QObject> context;
    std::function<void()> then;
};
std::vector<Watch> g_writesWatched; // main thread only

void settle(Waiter &waiter, const void *outcome, const QString &givenUp)
{
    waiter.settled = true;
    // Told first: a message about a failed save comes before the window that waited for it goes.
    if (waiter.context)
        waiter.deliver(outcome, givenUp);
    if (waiter.write && --g_writesAwaited == 0) {
        const std::vector<Watch> watched = std::move(g_writesWatched);
        g_writesWatched.clear();
        for (const Watch &watch : watched)
            if (watch.context)
                watch.then();
    }
}

// On the main thread: the run's outcome to everyone still waiting for it.
void handOut(const std::shared_ptr<Run> &run)
{
    std::shared_ptr<const void> outcome;
    {
        std::lock_guard lock(g_mutex);
        outcome = run->outcome;
    }
    const std::vector<std::shared_ptr<Waiter>> waiters = std::move(run->waiters);
    for (const std::shared_ptr<Waiter> &waiter : waiters)
        if (!waiter->settled)
            settle(*waiter, outcome.get(), QString());
}

void giveUp(const std::shared_ptr<Run> &run, const std::shared_ptr<Waiter> &waiter, std::chrono::milliseconds after)
{
    if (waiter->settled)
        return;
    std::shared_ptr<const void> in;
    {
        std::lock_guard lock(g_mutex);
        if (run->state == Run::State::Finished)
            in = run->outcome;
        // A write given up stops before its file takes the old one's place. A read goes on for
        // whoever names the file next.
        else if (run->write && (run->state == Run::State::Queued || run->state == Run::State::Working))
            run->state = Run::State::Abandoned;
    }
    // Told with the lock released: telling may show a message, and the program goes on under it.
    if (in) {
        // In, and on its way here: the outcome is told, not the give-up.
        settle(*waiter, in.get(), QString());
        return;
    }
    const int seconds = int((after.count() + 999) / 1000);
    settle(*waiter, nullptr,
           QCoreApplication::translate("zirvo::Background", "It did not answer within %n seconds", nullptr, seconds));
}

void serve(QByteArray laneKey)
{
    for (;;) {
        std::shared_ptr<Run> run;
        {
            std::lock_guard lock(g_mutex);
            Lane &lane = g_lanes[laneKey];
            while (!lane.runs.empty() && lane.runs.front()->state == Run::State::Abandoned)
                lane.runs.pop_front();
            if (lane.runs.empty()) {
                g_lanes.erase(laneKey);
                --g_threads;
                return;
            }
            run = lane.runs.front();
            run->state = Run::State::Working;
        }
        if (const std::int64_t ms = (run->write ? g_writeDelayMs : g_readDelayMs).load(); ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        std::shared_ptr<const void> outcome = run->work([run] {
            std::lock_guard lock(g_mutex);
            if (run->state == Run::State::Working)
                run->state = Run::State::Committed;
            return run->state == Run::State::Committed;
        });
        std::lock_guard lock(g_mutex);
        run->outcome = std::move(outcome);
        run->state = Run::State::Finished;
        run->work = nullptr; // what it holds (the bytes of a write) goes now
        g_lanes[laneKey].runs.pop_front();
        run->finished.notify_all();
        if (g_home)
            QMetaObject::invokeMethod(
                g_home, [run] { handOut(run); }, Qt::QueuedConnection);
    }
}

} // namespace

void start(const JobRequest &request, Work work, Deliver deliver)
{
    const bool write = request.kind == JobRequest::Kind::Write;
    auto waiter = std::make_shared<Waiter>();
    waiter->context = request.context;
    waiter->deliver = std::move(deliver);
    waiter->write = write;
    if (write)
        ++g_writesAwaited;
    const QByteArray laneKey = (write ? QByteArrayLiteral("w:") : QByteArrayLiteral("r:")) + request.key;

    std::unique_lock lock(g_mutex);
    if (!g_home && QCoreApplication::instance())
        g_home = new Home(QCoreApplication::instance());
    Lane *lane = nullptr;
    if (const auto it = g_lanes.find(laneKey); it != g_lanes.end())
        lane = &it->second;
    std::shared_ptr<Run> run;
    // A read of a file that is being read already waits for that read rather than starting one:
    // a file that never answers then holds one thread, however often it is named.
    if (!write && lane) {
        for (const std::shared_ptr<Run> &r : lane->runs)
            if (r->state == Run::State::Queued || r->state == Run::State::Working)
                run = r;
    }
    if (!run) {
        if (!lane && g_threads >= kMostJobs) {
            lock.unlock();
            settle(*waiter, nullptr,
                   QCoreApplication::translate("zirvo::Background",
                                               "Too many files are still being read or written; try again later"));
            return;
        }
        run = std::make_shared<Run>();
        run->work = std::move(work);
        run->write = write;
        if (!lane) {
            lane = &g_lanes[laneKey];
            ++g_threads;
            // Detached: a thread stuck in the file system cannot be called back, and must not
            // hold up the program's end either.
            std::thread(serve, laneKey).detach();
        }
        lane->runs.push_back(run);
    }
    run->waiters.push_back(waiter);

    const std::chrono::milliseconds quick =
        write && g_writeWaitForTests.count() > 0 ? g_writeWaitForTests : request.quick;
    if (run->finished.wait_for(lock, quick, [&] { return run->state == Run::State::Finished; })) {
        const std::shared_ptr<const void> outcome = run->outcome;
        lock.unlock();
        settle(*waiter, outcome.get(), QString());
        return;
    }
    lock.unlock();
    const std::chrono::milliseconds after = request.giveUp;
    // Given up even when whoever asked is gone, so that nothing waits on a write for ever.
    QTimer::singleShot(after, g_home, [run, waiter, after] { giveUp(run, waiter, after); });
}

} // namespace background

int jobsUnderWay()
{
    std::lock_guard lock(background::g_mutex);
    int runs = 0;
    for (const auto &[key, lane] : background::g_lanes)
        runs += int(lane.runs.size());
    return runs;
}

int writesAwaited()
{
    return background::g_writesAwaited;
}

void whenWritesSettled(QObject *context, std::function<void()> then)
{
    if (background::g_writesAwaited == 0) {
        then();
        return;
    }
    background::g_writesWatched.push_back({context, std::move(then)});
}

void setJobDelayForTests(JobRequest::Kind kind, std::chrono::milliseconds delay)
{
    (kind == JobRequest::Kind::Write ? background::g_writeDelayMs : background::g_readDelayMs) = delay.count();
}

void setWriteWaitForTests(std::chrono::milliseconds wait)
{
    background::g_writeWaitForTests = wait;
}

} // namespace zirvo
