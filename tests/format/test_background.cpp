// SPDX-License-Identifier: MIT
// Work off the main thread (format/background.h) with jobs the test holds and lets go: what
// comes back at once and what later, the give-up, reads of one file shared, writes of one file
// one after another, a write given up not committing, the limit of files at once, and nothing
// told to an object that is gone.
#include "format/background.h"
#include "format/durablefile.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace zirvo;
using namespace std::chrono_literals;

namespace {

// A job's work waits at it until the test opens it; counts who came and who is inside.
class Gate {
public:
    // The flag stays set once open, so a job that reaches the gate later goes straight through.
    // The notify comes after the lock is let go, so woken workers need not wait for this thread to
    // release it.
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
    }
    // Called on the worker. A job is counted before it waits, so a test can poll came() to know
    // that work has really started and is being held.
    void pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_came;
        ++m_inside;
        m_maxInside = std::max(m_maxInside, m_inside);
        // The wait releases the mutex, which lets other jobs come in and be counted while this one
        // is held. The predicate covers spurious wakeups and a gate that was opened before the job
        // arrived.
        m_cv.wait(lock, [this] { return m_open; });
        --m_inside;
    }
    int came() const
    {
        std::lock_guard lock(m_mutex);
        return m_came;
    }
    int mostInsideAtOnce() const
    {
        std::lock_guard lock(m_mutex);
        return m_maxInside;
    }

private:
    // Mutable so that the const counters can lock it: they are read on the test's thread while
    // workers change them.
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    int m_came = 0, m_inside = 0, m_maxInside = 0;
};

using IntOutcome = Outcome<int>;

// The 50 ms of quick is far less than a test holds a gate, so a gated job comes back pending while
// one that returns at once gives its outcome directly. Requests are told apart by kind and key,
// which tests repeat to make jobs meet on one file.
JobRequest request(JobRequest::Kind kind, const char *key, QObject *context, std::chrono::milliseconds giveUp = 2000ms)
{
    JobRequest r;
    r.kind = kind;
    r.key = key;
    r.context = context;
    r.quick = 50ms;
    r.giveUp = giveUp;
    return r;
}

// The outcomes a job came back with later, in order.
struct Heard {
    QList<IntOutcome> outcomes;
    // The callback captures this, so the Heard must stay where it is for as long as an outcome may
    // still be delivered.
    std::function<void(const IntOutcome &)> hear()
    {
        return [this](const IntOutcome &o) { outcomes.append(o); };
    }
};

} // namespace

// Lets the enum travel in a QVariant, which the "kind" test data column needs. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(zirvo::JobRequest::Kind)

class TestBackground : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void aQuickJobComesBackAtOnce_data();
    void aQuickJobComesBackAtOnce();
    void aSlowJobComesBackLater();
    void aJobPastItsBoundIsGivenUpAndWhatItFindsIsDropped();
    void readsOfOneFileShareOneRead();
    void writesOfOneFileRunOneAfterTheOther();
    void aWriteGivenUpMayNotCommit_data();
    void aWriteGivenUpMayNotCommit();
    void filesAtOnceAreBounded();
    void nothingIsToldToAnObjectThatIsGone();
    void closingWaitsForWrites();
    void aDurableWriteToldNoLeavesWhatWasThere_data();
    void aDurableWriteToldNoLeavesWhatWasThere();

private:
    // Keeps every gate a test made reachable for cleanup(), even when a failed check left the test
    // before it opened its own.
    std::vector<std::shared_ptr<Gate>> m_gates;
    std::shared_ptr<Gate> gate()
    {
        m_gates.push_back(std::make_shared<Gate>());
        return m_gates.back();
    }
};

// Runs after each data row, also after a failed one. The gates must open first, or held workers
// would never finish and the waits below would time out. Clearing the list drops only this
// object's share, as the work lambdas hold their own. Waiting for both counts to reach 0 keeps one
// row's jobs out of the next row's numbers.
void TestBackground::cleanup()
{
    for (const std::shared_ptr<Gate> &g : m_gates)
        g->open();
    m_gates.clear();
    QTRY_COMPARE(jobsUnderWay(), 0);
    QTRY_COMPARE(writesAwaited(), 0);
}

void TestBackground::aQuickJobComesBackAtOnce_data()
{
    QTest::addColumn<JobRequest::Kind>("kind");
    QTest::addColumn<bool>("fails");
    QTest::newRow("read done") << JobRequest::Kind::Read << false;
    QTest::newRow("read failed") << JobRequest::Kind::Read << true;
    QTest::newRow("write done") << JobRequest::Kind::Write << false;
    QTest::newRow("write failed") << JobRequest::Kind::Write << true;
}

void TestBackground::aQuickJobComesBackAtOnce()
{
    QFETCH(JobRequest::Kind, kind);
    QFETCH(bool, fails);
    QObject context;
    Heard heard;
    const IntOutcome now = runJob<int>(
        request(kind, "quick", &context),
        [fails](const std::function<bool()> &) { return fails ? IntOutcome::failed("no room") : IntOutcome::done(7); },
        heard.hear());
    QCOMPARE(now.progress, fails ? IntOutcome::Progress::Failed : IntOutcome::Progress::Done);
    // A failed outcome carries the default value 0, not the 7 of the successful branch.
    QCOMPARE(now.value, fails ? 0 : 7);
    QCOMPARE(now.reason, fails ? QStringLiteral("no room") : QString());
    QCOMPARE(writesAwaited(), 0);
    // Told once: not again later.
    QTRY_COMPARE(jobsUnderWay(), 0);
    // Gives a second delivery, had one been queued, the chance to arrive before the list is
    // checked for being empty.
    QCoreApplication::processEvents();
    QVERIFY(heard.outcomes.isEmpty());
}

// The closed gate outlasts the quick wait, so the call returns pending and the write counts as
// awaited. Once the gate opens, the work asks mayCommit, is still within its bound, and its 3
// reaches the callback.
void TestBackground::aSlowJobComesBackLater()
{
    QObject context;
    Heard heard;
    auto g = gate();
    const IntOutcome now = runJob<int>(
        request(JobRequest::Kind::Write, "later", &context),
        [g](const std::function<bool()> &mayCommit) {
            g->pass();
            return mayCommit() ? IntOutcome::done(3) : IntOutcome::failed("late");
        },
        heard.hear());
    QVERIFY(now.isPending());
    QCOMPARE(writesAwaited(), 1);
    g->open();
    QTRY_COMPARE(heard.outcomes.size(), 1);
    QVERIFY(heard.outcomes.first().isDone());
    QCOMPARE(heard.outcomes.first().value, 3);
    QCOMPARE(writesAwaited(), 0);
}

void TestBackground::aJobPastItsBoundIsGivenUpAndWhatItFindsIsDropped()
{
    QObject context;
    Heard heard;
    auto g = gate();
    const IntOutcome now = runJob<int>(
        request(JobRequest::Kind::Read, "stuck", &context, 1000ms),
        [g](const std::function<bool()> &) {
            g->pass();
            return IntOutcome::done(1);
        },
        heard.hear());
    QVERIFY(now.isPending());
    // The macro runs the event loop while it polls, so the give-up can be delivered here although
    // the worker is still held at the gate.
    QTRY_COMPARE_WITH_TIMEOUT(heard.outcomes.size(), 1, 5000);
    QVERIFY(heard.outcomes.first().isFailed());
    QCOMPARE(heard.outcomes.first().reason, QStringLiteral("It did not answer within 1 seconds"));
    QCOMPARE(jobsUnderWay(), 1); // still in the file system
    g->open();
    QTRY_COMPARE(jobsUnderWay(), 0);
    QCoreApplication::processEvents();
    // The work has now returned done(1), yet the count stays at 1: the failure already told is the
    // only outcome.
    QCOMPARE(heard.outcomes.size(), 1);
}

// Three requests with two distinct keys make two runs of the work, yet each of the three callbacks
// is told. The gate keeps the first read of "one" unfinished, so the second request finds it under
// way.
void TestBackground::readsOfOneFileShareOneRead()
{
    QObject context;
    Heard first, second, other;
    auto g = gate();
    const auto work = [g](const std::function<bool()> &) {
        g->pass();
        return IntOutcome::done(g->came());
    };
    QVERIFY(runJob<int>(request(JobRequest::Kind::Read, "one", &context), work, first.hear()).isPending());
    QVERIFY(runJob<int>(request(JobRequest::Kind::Read, "one", &context), work, second.hear()).isPending());
    QVERIFY(runJob<int>(request(JobRequest::Kind::Read, "another", &context), work, other.hear()).isPending());
    QTRY_COMPARE(g->came(), 2); // "one" once, "another" once
    QCOMPARE(jobsUnderWay(), 2);
    g->open();
    QTRY_COMPARE(first.outcomes.size() + second.outcomes.size() + other.outcomes.size(), 3);
    QCOMPARE(first.outcomes.first().value, second.outcomes.first().value);
    QCOMPARE(g->came(), 2);
}

void TestBackground::writesOfOneFileRunOneAfterTheOther()
{
    QObject context;
    Heard heard;
    auto g = gate();
    std::vector<int> order;
    // The work runs off the main thread, so the shared list of finished writes needs its own lock.
    std::mutex orderMutex;
    for (int i = 0; i < 3; ++i)
        QVERIFY(runJob<int>(
                    request(JobRequest::Kind::Write, "same", &context),
                    [g, i, &order, &orderMutex](const std::function<bool()> &) {
                        g->pass();
                        std::lock_guard lock(orderMutex);
                        order.push_back(i);
                        return IntOutcome::done(i);
                    },
                    heard.hear())
                    .isPending());
    QTRY_COMPARE(g->came(), 1);
    // Came() is already 1 when the first write arrives, so the check alone would prove little. The
    // pause gives a second write time to show up if it were let through, and stays well inside the
    // 2000 ms bound.
    QTest::qWait(200);
    QCOMPARE(g->came(), 1); // the others wait their turn
    g->open();
    QTRY_COMPARE(heard.outcomes.size(), 3);
    QCOMPARE(g->mostInsideAtOnce(), 1);
    // Writes with the same key run in the order they were asked for, not just one at a time.
    QCOMPARE(order, (std::vector<int>{0, 1, 2}));
}

void TestBackground::aWriteGivenUpMayNotCommit_data()
{
    QTest::addColumn<bool>("started"); // given up while working, or while waiting its turn
    QTest::newRow("working") << true;
    QTest::newRow("waiting its turn") << false;
}

// In both rows the write being tested has a 500 ms bound and is told it failed while the gate is
// still closed. What differs is whether its work has begun by then, which the two counters show
// afterwards.
void TestBackground::aWriteGivenUpMayNotCommit()
{
    QFETCH(bool, started);
    QObject context;
    Heard ahead, heard;
    auto g = gate();
    // The counters are shared with the work by pointer, so they stay valid if a failed check ends
    // this function while a job is still held.
    auto committed = std::make_shared<std::atomic<int>>(0);
    auto asked = std::make_shared<std::atomic<int>>(0);
    const auto work = [g, committed, asked](const std::function<bool()> &mayCommit) {
        g->pass();
        ++*asked;
        if (!mayCommit())
            return IntOutcome::failed("given up");
        ++*committed;
        return IntOutcome::done(1);
    };
    if (!started) // one ahead of it holds the file, within its bound
        QVERIFY(
            runJob<int>(request(JobRequest::Kind::Write, "kept", &context, 60000ms), work, ahead.hear()).isPending());
    QVERIFY(runJob<int>(request(JobRequest::Kind::Write, "kept", &context, 500ms), work, heard.hear()).isPending());
    QTRY_COMPARE_WITH_TIMEOUT(heard.outcomes.size(), 1, 5000);
    // A 500 ms bound is reported as 1 seconds, the same text as for 1000 ms.
    QCOMPARE(heard.outcomes.first().reason, QStringLiteral("It did not answer within 1 seconds"));
    g->open();
    QTRY_COMPARE(jobsUnderWay(), 0);
    // Working, it asked and was told no; waiting its turn, it never ran.
    QCOMPARE(committed->load(), started ? 0 : 1);
    // One in both rows. Working: the given-up write itself asks and is refused. Waiting: only the
    // write ahead asks, and it commits, which makes committed 1.
    QCOMPARE(asked->load(), 1);
    if (!started)
        QTRY_COMPARE(ahead.outcomes.size(), 1);
}

void TestBackground::filesAtOnceAreBounded()
{
    QObject context;
    Heard heard;
    auto g = gate();
    const auto work = [g](const std::function<bool()> &) {
        g->pass();
        return IntOutcome::done(1);
    };
    // Each number is a key of its own, so the held reads take up every place there is.
    for (int i = 0; i < kMostJobs; ++i)
        QVERIFY(runJob<int>(request(JobRequest::Kind::Read, QByteArray::number(i).constData(), &context), work,
                            heard.hear())
                    .isPending());
    // A file already being read is not one more; a new one is refused at once, saying why.
    QVERIFY(runJob<int>(request(JobRequest::Kind::Read, "0", &context), work, heard.hear()).isPending());
    const IntOutcome refused = runJob<int>(request(JobRequest::Kind::Read, "new", &context), work, heard.hear());
    QVERIFY(refused.isFailed());
    QCOMPARE(refused.reason, QStringLiteral("Too many files are still being read or written; try again later"));
    g->open();
    // The extra one is the second request for "0", which joined the read under way and is told as
    // well. The refused request got its answer from the call itself.
    QTRY_COMPARE(heard.outcomes.size(), kMostJobs + 1);
    QTRY_COMPARE(jobsUnderWay(), 0);
    // A place again, once they are in.
    QVERIFY(!runJob<int>(request(JobRequest::Kind::Read, "new", &context), work, heard.hear()).isFailed());
}

void TestBackground::nothingIsToldToAnObjectThatIsGone()
{
    Heard heard;
    auto g = gate();
    auto context = std::make_unique<QObject>();
    QVERIFY(runJob<int>(
                request(JobRequest::Kind::Write, "gone", context.get()),
                [g](const std::function<bool()> &) {
                    g->pass();
                    return IntOutcome::done(1);
                },
                heard.hear())
                .isPending());
    // The context goes while the gate is still closed, so the outcome cannot have been delivered
    // before. Heard outlives it and would record a late call.
    context.reset();
    g->open();
    QTRY_COMPARE(jobsUnderWay(), 0);
    // The write stops counting as awaited even though nobody can be told, so code waiting for
    // writes to settle is not held up by it.
    QTRY_COMPARE(writesAwaited(), 0);
    QCoreApplication::processEvents();
    QVERIFY(heard.outcomes.isEmpty());
}

void TestBackground::closingWaitsForWrites()
{
    QObject context;
    Heard heard;
    auto g = gate();
    int closed = 0;
    whenWritesSettled(&context, [&closed] { ++closed; });
    QCOMPARE(closed, 1); // none under way: at once
    for (const char *key : {"a", "b"})
        QVERIFY(runJob<int>(
                    request(JobRequest::Kind::Write, key, &context),
                    [g](const std::function<bool()> &) {
                        g->pass();
                        return IntOutcome::done(1);
                    },
                    heard.hear())
                    .isPending());
    // With two writes held, the callback has to wait. A failed QCOMPARE in the lambda returns
    // before the increment, so closed would stay at 1 and the last check would fail too.
    whenWritesSettled(&context, [&closed, &heard] {
        // After both are told.
        QCOMPARE(heard.outcomes.size(), 2);
        ++closed;
    });
    QCOMPARE(closed, 1);
    g->open();
    QTRY_COMPARE(closed, 2);
}

void TestBackground::aDurableWriteToldNoLeavesWhatWasThere_data()
{
    QTest::addColumn<bool>("unnamed"); // the new file has no name until complete, or a temporary one
    QTest::addColumn<bool>("exists");
    QTest::newRow("unnamed, over a file") << true << true;
    QTest::newRow("unnamed, new") << true << false;
    QTest::newRow("named, over a file") << false << true;
    QTest::newRow("named, new") << false << false;
}

void TestBackground::aDurableWriteToldNoLeavesWhatWasThere()
{
    QFETCH(bool, unnamed);
    QFETCH(bool, exists);
    // The checks below return from the function when they fail. The destructor puts the setting
    // back on each way out, so later rows and tests start from the same state.
    struct Restore {
        ~Restore() { setUnnamedSaveFilesAllowed(true); }
    } restore;
    setUnnamedSaveFilesAllowed(unnamed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("x.pi"));
    if (exists) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    int asked = 0;
    QString error;
    // The callback is the last word on the save: its no makes the write return false with the
    // system's text for ECANCELED, after being asked exactly once.
    QVERIFY(!writeFileDurably(path, "new\n", &error, [&asked] {
        ++asked;
        return false;
    }));
    QCOMPARE(asked, 1);
    QCOMPARE(error, qt_error_string(ECANCELED));
    // Hidden entries are listed too, so a temporary file left in the folder would make this fail.
    // In the rows without an old file the folder must be empty.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             exists ? QStringList{QStringLiteral("x.pi")} : QStringList{});
    if (exists) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old\n"));
    }
    // Told yes, the same write is made.
    QVERIFY2(writeFileDurably(path, "new\n", &error, [] { return true; }), qPrintable(error));
    QFile now(path);
    QVERIFY(now.open(QIODevice::ReadOnly));
    QCOMPARE(now.readAll(), QByteArray("new\n"));
}

QTEST_GUILESS_MAIN(TestBackground)
#include "test_background.moc"
