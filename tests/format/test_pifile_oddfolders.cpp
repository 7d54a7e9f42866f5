// SPDX-License-Identifier: MIT
// Another user's links on the way to a folder that is slow, stalled or full (a FUSE folder under
// the test's control, tests/support/testfs.py): a planted link is refused before anything of the
// folder it leads to is touched, so a stalled folder cannot hold the refusal up and a full one
// cannot turn it into another error; a link the rule trusts leads to the folder's own behaviour,
// which the writer and the reader report as before. The links are planted by that user itself.
#include "pifixtures.h"

#include "format/boundedread.h"
#include "format/durablefile.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <future>
#include <memory>
#include <thread>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace zirvo;
using namespace zirvo::test;

namespace {

#ifdef Q_OS_UNIX
const QByteArray kTheirs("2.71\n7\n0:00:00:02\n02\n00\n00\n0\n");

QString refusal(const QString &link)
{
    return QString::fromUtf8("The link \u201c%1\u201d belongs to another user and lies in a shared folder; it is "
                             "not followed")
        .arg(link);
}

// The test file system mounted on a folder of its own, over a backing folder; unmounted when it
// goes, its server ended first, so that whatever waits on a stalled call is let go.
class TestFs {
public:
    ~TestFs()
    {
        if (m_server.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_server.processId()), SIGKILL);
            m_server.waitForFinished(30000);
        }
        ::umount2(QFile::encodeName(m_mount.path()).constData(), MNT_DETACH);
    }

    QString backing() const { return m_backing.path(); }
    QString path() const { return m_mount.path(); }

    // Mounts it with that misbehaviour; false with the reason when it cannot.
    bool mount(const QString &mode, const QString &value, QString *why)
    {
        const QString python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
        if (python.isEmpty() || !QFile::exists("/dev/fuse")) {
            *why = "needs /usr/bin/python3 and /dev/fuse (scripts/bootstrap test installs python3-fusepy)";
            return false;
        }
        ::chmod(QFile::encodeName(m_mount.path()).constData(), 0755);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(python, {ZIRVO_TESTFS, m_backing.path(), m_mount.path(), mode, value});
        // Mounted when the folder is on another device than its parent.
        struct stat parent, here;
        ::stat(QFile::encodeName(QFileInfo(m_mount.path()).path()).constData(), &parent);
        for (int i = 0; i < 300; ++i) {
            if (::stat(QFile::encodeName(m_mount.path()).constData(), &here) == 0 && here.st_dev != parent.st_dev)
                return true;
            if (m_server.waitForFinished(100))
                break;
        }
        *why = "the test file system did not mount: " + QString::fromUtf8(m_server.readAll());
        return false;
    }

private:
    QTemporaryDir m_backing;
    QTemporaryDir m_mount;
    QProcess m_server;
};

// The call on a thread of its own, so that one stuck in a stalled folder fails the case instead of
// holding up the test; "stuck" when it has not come back within 30 s (it is let go when the test
// file system ends).
QByteArray bounded(std::function<QByteArray()> call)
{
    auto task = std::make_shared<std::packaged_task<QByteArray()>>(std::move(call));
    std::future<QByteArray> result = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        return "stuck";
    return result.get();
}

QByteArray operate(const QString &operation, const QString &path)
{
    return bounded([operation, path]() -> QByteArray {
        QString error;
        bool ok = false;
        if (operation == "save") {
            ok = writeSavedCalculationFile(path, kSaved, &error);
        } else if (operation == "export") {
            ok = writeFileDurably(path, "exported\n", &error);
        } else {
            SavedCalculation calc;
            ok = readSavedCalculationFile(FilePath::fromText(path), calc, &error);
            if (ok)
                return "read: " + calc.pi.toUtf8();
        }
        return ok ? QByteArray("done") : "failed: " + error.toUtf8();
    });
}
#endif

} // namespace

class TestPiFileOddFolders : public QObject {
    Q_OBJECT
private slots:
    void linksIntoOddFolders_data();
    void linksIntoOddFolders();
    void openThroughLinksIntoAStalledFolder_data();
    void openThroughLinksIntoAStalledFolder();
};

void TestPiFileOddFolders::linksIntoOddFolders_data()
{
    // On the test file system F: mine/in.pi (root's), theirs/ (the other user's, 0777) with in.pi
    // (0666), trap/ (looking it up stalls) and shared/ (01777). The other user planted, in the
    // local sticky/ (01777): evil -> F/theirs and snare -> F/trap; in F/shared: evil -> ../theirs.
    // Root made sticky/own -> F/mine.
    QTest::addColumn<QString>("mode"); // the folder's misbehaviour: slow, stalled or full
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("operation"); // save or export
    QTest::addColumn<QString>("name");      // "F" is the test file system
    QTest::addColumn<QString>("result");    // "refused LINK", "done" or "failed: reason"
    for (const char *operation : {"save", "export"}) {
        // Slow: every write and flush waits a second; the refusal needs none of them.
        QTest::addRow("slow, %s: a planted link to it", operation) << "slow"
                                                                   << "1" << operation << "sticky/evil/in.pi"
                                                                   << "refused sticky/evil";
        QTest::addRow("slow, %s: a planted link in a shared folder on it", operation)
            << "slow"
            << "1" << operation << "F/shared/evil/new.pi"
            << "refused F/shared/evil";
        QTest::addRow("slow, %s: an own link to it", operation) << "slow"
                                                                << "1" << operation << "sticky/own/in.pi"
                                                                << "done";
        // Stalled: a save through a planted link never looks the stalled folder up.
        QTest::addRow("stalled, %s: a planted link to the stalled folder", operation)
            << "stalled"
            << "trap" << operation << "sticky/snare/new.pi"
            << "refused sticky/snare";
        QTest::addRow("stalled, %s: a planted link beside it", operation) << "stalled"
                                                                          << "trap" << operation << "sticky/evil/in.pi"
                                                                          << "refused sticky/evil";
        // Full: the refusal comes first, not the disk's error; an own link meets the disk's.
        QTest::addRow("full, %s: a planted link to it", operation) << "full"
                                                                   << "8" << operation << "sticky/evil/in.pi"
                                                                   << "refused sticky/evil";
        QTest::addRow("full, %s: a planted link in a shared folder on it", operation)
            << "full"
            << "8" << operation << "F/shared/evil/in.pi"
            << "refused F/shared/evil";
        QTest::addRow("full, %s: an own link to it", operation) << "full"
                                                                << "8" << operation << "sticky/own/in.pi"
                                                                << "failed: No space left on device";
    }
}

void TestPiFileOddFolders::linksIntoOddFolders()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, mode);
    QFETCH(QString, value);
    QFETCH(QString, operation);
    QFETCH(QString, name);
    QFETCH(QString, result);
    // Mounting and planting as another user need root; a run that cannot is a failure, not a pass.
    QVERIFY2(runningAsRoot(), "mounting the test file system and planting another user's links need root");
    // The local folder goes after the test file system (declared first), whose end lets go of
    // whatever its stalled folder holds; removing the folder looks through the links.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestFs fs;
    QString why;
    // Made in the backing folder, as it is before the test file system shows it.
    const QString b = fs.backing();
    setMode(b, 0755);
    for (const char *folder : {"mine", "theirs", "trap", "shared"})
        QVERIFY(QDir(b).mkdir(folder));
    putFile(b + "/mine/in.pi", kOld);
    putFile(b + "/theirs/in.pi", kTheirs);
    setMode(b + "/mine/in.pi", 0644);
    setMode(b + "/theirs/in.pi", 0666);
    setMode(b + "/theirs", 0777);
    setMode(b + "/shared", 01777);
    for (const char *file : {"theirs", "theirs/in.pi"})
        QCOMPARE(::chown(QFile::encodeName(b + '/' + file).constData(), kOtherUser, kOtherUser), 0);
    QVERIFY2(fs.mount(mode, value, &why), qPrintable(why));

    setMode(dir.path(), 0755);
    QVERIFY(QDir(dir.path()).mkdir("sticky"));
    setMode(dir.filePath("sticky"), 01777);
    const auto plant = [](uid_t owner, const QString &link, const QString &to) {
        const QByteArray at = QFile::encodeName(link), target = QFile::encodeName(to);
        return asUser(owner, [&] {
            return ::symlink(target.constData(), at.constData()) == 0 ? QByteArray("done")
                                                                      : "symlink: " + QByteArray(std::strerror(errno));
        });
    };
    const QString f = fs.path();
    QCOMPARE(plant(kOtherUser, dir.filePath("sticky/evil"), f + "/theirs"), QByteArray("done"));
    QCOMPARE(plant(kOtherUser, dir.filePath("sticky/snare"), f + "/trap"), QByteArray("done"));
    QCOMPARE(plant(kOtherUser, f + "/shared/evil", "../theirs"), QByteArray("done"));
    QCOMPARE(plant(::geteuid(), dir.filePath("sticky/own"), f + "/mine"), QByteArray("done"));
    // The link the test file system made is the other user's, as the walk sees it.
    struct stat st;
    QCOMPARE(::lstat(QFile::encodeName(f + "/shared/evil").constData(), &st), 0);
    QCOMPARE(st.st_uid, kOtherUser);

    const auto where = [&](QString path) { return path.startsWith("F/") ? path.replace(0, 1, f) : dir.filePath(path); };
    const auto before = tree(b);
    const mode_t umaskBefore = ::umask(022);
    const QByteArray got = operate(operation, where(name));
    ::umask(umaskBefore);
    if (result.startsWith("refused ")) {
        QCOMPARE(got, "failed: " + refusal(where(result.mid(8))).toUtf8());
        QCOMPARE(tree(b), before); // nothing written, nothing replaced
    } else if (result == "done") {
        QCOMPARE(got, QByteArray("done"));
        auto expected = before;
        expected["mine/in.pi"] =
            "file 644: " + (operation == "save" ? savedCalculationBytes(kSaved) : QByteArray("exported\n"));
        QCOMPARE(tree(b), expected);
    } else {
        QCOMPARE(got, result.toUtf8());
        QCOMPARE(tree(b), before); // the old file whole, no piece of the new one left
    }
#else
    QFAIL("Unix links, users and FUSE");
#endif
}

void TestPiFileOddFolders::openThroughLinksIntoAStalledFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refused"); // the link refused; empty when the read waits on the folder
    QTest::newRow("a planted link to the stalled folder") << "sticky/snare/in.pi"
                                                          << "sticky/snare";
    QTest::newRow("a planted link through a folder of its own") << "sticky/evil/trap/in.pi"
                                                                << "sticky/evil";
    QTest::newRow("an own link to the stalled folder") << "sticky/own/in.pi"
                                                       << "";
}

void TestPiFileOddFolders::openThroughLinksIntoAStalledFolder()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, name);
    QFETCH(QString, refused);
    QVERIFY2(runningAsRoot(), "mounting the test file system and planting another user's links need root");
    QTemporaryDir dir; // goes after the test file system, as above
    QVERIFY(dir.isValid());
    TestFs fs;
    QString why;
    QVERIFY(QDir(fs.backing()).mkpath("trap"));
    QVERIFY(QDir(fs.backing()).mkpath("theirs/trap"));
    QVERIFY2(fs.mount("stalled", "trap", &why), qPrintable(why));
    setMode(dir.path(), 0755);
    QVERIFY(QDir(dir.path()).mkdir("sticky"));
    setMode(dir.filePath("sticky"), 01777);
    const auto plant = [](uid_t owner, const QString &link, const QString &to) {
        const QByteArray at = QFile::encodeName(link), target = QFile::encodeName(to);
        return asUser(owner, [&] { return ::symlink(target.constData(), at.constData()) == 0 ? "done" : "failed"; });
    };
    QCOMPARE(plant(kOtherUser, dir.filePath("sticky/snare"), fs.path() + "/trap"), QByteArray("done"));
    QCOMPARE(plant(kOtherUser, dir.filePath("sticky/evil"), fs.path() + "/theirs"), QByteArray("done"));
    QCOMPARE(plant(::geteuid(), dir.filePath("sticky/own"), fs.path() + "/trap"), QByteArray("done"));

    // The window's way to open: a quick look, then a later answer or a reason after a bound.
    QObject context;
    std::optional<ReadOutcome> late;
    const ReadOutcome quick = readSavedCalculationBounded(
        FilePath::fromText(dir.filePath(name)), &context, [&](const ReadOutcome &outcome) { late = outcome; },
        refused.isEmpty() ? kQuickRead : std::chrono::milliseconds(30000), std::chrono::milliseconds(1000));
    if (!refused.isEmpty()) {
        // Refused without a look at the stalled folder: the answer is in at once.
        QVERIFY2(!quick.isPending(), "the refusal waited on the stalled folder");
        QVERIFY(quick.isFailed());
        QCOMPARE(quick.reason, refusal(dir.filePath(refused)));
        return;
    }
    // Followed: the walk waits on the stalled folder on the worker, and the window is told why.
    QVERIFY(quick.isPending());
    QTRY_VERIFY_WITH_TIMEOUT(late.has_value(), 30000);
    QVERIFY(late->isFailed());
    QCOMPARE(late->reason, QString("It did not answer within 1 seconds"));
#else
    QFAIL("Unix links, users and FUSE");
#endif
}

QTEST_GUILESS_MAIN(TestPiFileOddFolders)
#include "test_pifile_oddfolders.moc"
