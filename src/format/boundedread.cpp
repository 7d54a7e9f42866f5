#include "format/boundedread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace zirvo {

namespace {

std::atomic<int> g_reads{0};
std::atomic<std::int64_t> g_delayMs{0};

// What the worker and the window share of one read.
struct Read {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    ReadOutcome outcome;
};

// Whether the read is in, or has taken too long; its outcome then.
bool settled(Read &read, const QElapsedTimer &started, std::chrono::milliseconds giveUp, ReadOutcome &outcome)
{
    std::lock_guard lock(read.mutex);
    if (read.done) {
        outcome = read.outcome;
        return true;
    }
    if (started.elapsed() < giveUp.count())
        return false;
    const int seconds = int(giveUp.count() / 1000);
    outcome.error =
        QCoreApplication::translate("zirvo::SavedCalculation", "It did not answer within %n seconds", nullptr, seconds);
    return true;
}

// The file read where the path leads, its links followed by the rule the writer keeps: a link
// another user put in a shared folder, anywhere on the way, is refused, or it could pass off their
// file as the one the user named. Walked on the worker, as a stuck file system may hold any part
// of the walk; read through the walk's folder, so a link put on the way after the walk is not
// followed either.
bool readThroughLinks(const FilePath &path, SavedCalculation &out, QString *error)
{
#ifdef Q_OS_UNIX
    if (!path.isElsewhere()) {
        WalkedPath walked;
        if (!walked.walk(path.native(), error))
            return false;
        return readSavedCalculationFile(FilePath::fromNative(walked.throughFolder()), out, error);
    }
#endif
    return readSavedCalculationFile(path, out, error);
}

} // namespace

std::optional<ReadOutcome> readSavedCalculationBounded(const FilePath &path, QObject *context,
                                                       std::function<void(const ReadOutcome &)> late,
                                                       std::chrono::milliseconds quick,
                                                       std::chrono::milliseconds giveUp)
{
    if (g_reads.fetch_add(1) >= kMostReads) {
        --g_reads;
        ReadOutcome busy;
        busy.error = QCoreApplication::translate("zirvo::SavedCalculation",
                                                 "Too many files are still being read; try again later");
        return busy;
    }
    auto read = std::make_shared<Read>();
    // Detached: a read stuck in the file system cannot be called back, and must not hold up
    // the program's end either.
    std::thread([read, path] {
        if (const std::int64_t ms = g_delayMs.load(); ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ReadOutcome outcome;
        outcome.ok = readThroughLinks(path, outcome.calc, &outcome.error);
        {
            std::lock_guard lock(read->mutex);
            read->outcome = std::move(outcome);
            read->done = true;
        }
        read->finished.notify_all();
        --g_reads;
    }).detach();

    {
        std::unique_lock lock(read->mutex);
        if (read->finished.wait_for(lock, quick, [&] { return read->done; }))
            return read->outcome;
    }
    // Looked at from the window's own thread, so nothing of Qt is touched by the worker.
    auto *poll = new QTimer(context);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, context, [poll, read, started, giveUp, late = std::move(late)] {
        ReadOutcome outcome;
        if (!settled(*read, *started, giveUp, outcome))
            return;
        poll->stop();
        poll->deleteLater();
        late(outcome);
    });
    poll->start(20);
    return std::nullopt;
}

void setReadDelayForTests(std::chrono::milliseconds delay)
{
    g_delayMs = delay.count();
}

} // namespace zirvo
