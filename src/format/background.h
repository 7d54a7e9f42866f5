// SPDX-License-Identifier: MIT
#pragma once
// Work that may take as long as a file system likes (reading a file, writing one) runs off the
// main thread, so the window answers whatever the disk does. One way for all of it:
//  - a job comes back at once when it is in within a moment, otherwise later, by a queued call on
//    the main thread, or not at all once the object that asked is gone;
//  - a job that does not finish within its bound is given up with a plain reason, and what it
//    finds afterwards is dropped;
//  - jobs name what they work on (a key, the file): a read asked for while another read of the
//    same file is under way shares that read, so a stuck file holds one thread however often it
//    is named; writes of one file run one after another, never at once;
//  - a write given up before its new file took the old one's place never takes it.
// QtCore only.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace zirvo {

// What became of a job: done, still under way (the outcome comes later), or failed with its
// reason (for the user, without a final point).
template <typename T> struct Outcome {
    enum class Progress { Done, Pending, Failed };
    Progress progress = Progress::Pending;
    T value{};
    QString reason;

    static Outcome done(T v = T{}) { return {Progress::Done, std::move(v), QString()}; }
    static Outcome pending() { return {Progress::Pending, T{}, QString()}; }
    static Outcome failed(QString why) { return {Progress::Failed, T{}, std::move(why)}; }
    bool isDone() const { return progress == Progress::Done; }
    bool isPending() const { return progress == Progress::Pending; }
    bool isFailed() const { return progress == Progress::Failed; }
};

// For jobs that bring nothing back but whether they worked.
struct Nothing {};
using Result = Outcome<Nothing>;

// How long the main thread waits for a job before it goes on without it.
inline constexpr std::chrono::milliseconds kQuickJob{50};
// When a job is given up.
inline constexpr std::chrono::milliseconds kJobGiveUp{5000};
// Files read or written at once; a stuck one keeps its thread until the file system lets it go.
inline constexpr int kMostJobs = 16;

// What a job of a kind is asked to do, and by whom.
struct JobRequest {
    enum class Kind { Read, Write };
    Kind kind = Kind::Read;
    QByteArray key;             // the file, as the system names it
    QObject *context = nullptr; // required: the outcome goes to it, on its thread, while it lives
    std::chrono::milliseconds quick = kQuickJob;
    std::chrono::milliseconds giveUp = kJobGiveUp;
};

namespace background {

// The untyped machinery under runJob. The work runs once for all who share it and returns the
// outcome it made; `deliver` gets that outcome, or the reason the job was given up.
using Work = std::function<std::shared_ptr<const void>(const std::function<bool()> &mayCommit)>;
using Deliver = std::function<void(const void *outcome, const QString &givenUp)>;
// Calls deliver before returning when the job is in within request.quick or is refused at once;
// otherwise later, on the context's thread, while the context lives.
void start(const JobRequest &request, Work work, Deliver deliver);

} // namespace background

// Runs work(mayCommit) off the main thread. Returns its outcome when it is in within
// request.quick; otherwise pending, and `late` is called on the context's thread with the
// outcome once it is in, or with a reason after request.giveUp. A write's work calls mayCommit()
// just before its new file takes the old one's place and stops there when it says false. Reads
// of one key share their work, so T must be the same for every read.
template <typename T>
Outcome<T> runJob(const JobRequest &request, std::function<Outcome<T>(const std::function<bool()> &mayCommit)> work,
                  std::function<void(const Outcome<T> &)> late)
{
    auto now = std::make_shared<Outcome<T>>(Outcome<T>::pending());
    auto atOnce = std::make_shared<bool>(true);
    background::start(
        request,
        [work = std::move(work)](const std::function<bool()> &mayCommit) -> std::shared_ptr<const void> {
            return std::make_shared<const Outcome<T>>(work(mayCommit));
        },
        [now, atOnce, late = std::move(late)](const void *outcome, const QString &givenUp) {
            const Outcome<T> o = outcome ? *static_cast<const Outcome<T> *>(outcome) : Outcome<T>::failed(givenUp);
            if (*atOnce)
                *now = o;
            else if (late)
                late(o);
        });
    *atOnce = false;
    return *now;
}

// Files being read or written that have not finished, given up or not.
int jobsUnderWay();
// Writes asked for that have not come back: done, failed or given up.
int writesAwaited();

// Calls `then` on the main thread once no write is awaited (at once when none is), while context
// lives.
void whenWritesSettled(QObject *context, std::function<void()> then);

// Tests: the main thread waits this long for every write, not request.quick (none: as asked), so
// that a test about what a save writes need not wait for it itself.
void setWriteWaitForTests(std::chrono::milliseconds wait);

// Tests: every job of that kind first waits this long, as a slow file system would make it.
void setJobDelayForTests(JobRequest::Kind kind, std::chrono::milliseconds delay);

} // namespace zirvo
