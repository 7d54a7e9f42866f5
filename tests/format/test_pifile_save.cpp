// SPDX-License-Identifier: MIT
#include "pifixtures.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace zirvo;
using namespace zirvo::test;

namespace {

const char *wayName(bool unnamed)
{
    return unnamed ? "unnamed" : "named";
}

#ifdef Q_OS_UNIX
mode_t modeOf(const QString &path)
{
    struct stat st;
    // lstat looks at a link itself, not at its target. The mask keeps the setuid, setgid and
    // sticky bits too, so a stray one shows up in a comparison. The failure value matches none of
    // the expected modes.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// Saves by one way or the other for as long as it lives.
class SaveWay {
public:
    explicit SaveWay(bool unnamed) { setUnnamedSaveFilesAllowed(unnamed); }
    // Goes back to allowed, not to the value found at the start, so a SaveWay nested in another
    // would change the way for the rest of the outer one's life.
    ~SaveWay() { setUnnamedSaveFilesAllowed(true); }
    SaveWay(const SaveWay &) = delete;
    SaveWay &operator=(const SaveWay &) = delete;
};

// Whether the folder's file system makes unnamed files, which the way that leaves nothing behind
// needs.
bool makesUnnamedFiles(const QString &folder)
{
    // O_TMPFILE takes the folder's path and makes a file without a name in it, which is gone once
    // its descriptor is closed, so the probe itself leaves nothing behind.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The save as an ordinary user's: root passes every permission check, so as root it runs in a
// child process that has given root up. Whatever goes wrong in the child comes back in *error.
bool saveAsOrdinaryUser(const QString &path, const SavedCalculation &saved, QString *error)
{
    if (::geteuid() != 0)
        return writeSavedCalculationFile(path, saved, error);
    const QByteArray report = asUser(kOtherUser, [&] {
        QString reason;
        return writeSavedCalculationFile(path, saved, &reason) ? QByteArray("saved") : "failed:" + reason.toUtf8();
    });
    if (report == "saved")
        return true;
    *error = report.startsWith("failed:") ? QString::fromUtf8(report.mid(7)) : QString::fromUtf8(report);
    return false;
}
#endif

} // namespace

// Qt Test calls the slots in turn, and one with a _data partner once for each row the partner
// adds. There are no fields to carry anything from one test to the next.
class TestPiFileSave : public QObject {
    Q_OBJECT
private slots:
    void saveReplacesWhole();
    void saveFailures();
    void saveFailureKeepsOldFile();
    void savePermissions_data();
    void savePermissions();
    void failedSaveLeavesNothing_data();
    void failedSaveLeavesNothing();
    void readOnlyPlacesFailCleanly_data();
    void readOnlyPlacesFailCleanly();
    void killedSaveLeavesNothing_data();
    void killedSaveLeavesNothing();
};

void TestPiFileSave::saveReplacesWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("My Pi.pi");
    // This makes 400 bytes of old text; if a shorter save wrote over them without cutting the
    // file, the tail would break the byte comparison.
    putFile(path, QByteArray("old\n").repeated(100));
    QString error;
    const SavedCalculation saved = calc("3.1", 5, "0:00:00:01", "01", "00", "00", "0");
    QVERIFY2(writeSavedCalculationFile(path, saved, &error), qPrintable(error));
    QCOMPARE(fileBytes(path), savedCalculationBytes(saved));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"My Pi.pi"});
}

void TestPiFileSave::saveFailures()
{
    QTemporaryDir dir;
    const SavedCalculation saved = calc("3.1", 5, "", "", "", "", "");
    QString error;

    QVERIFY(QDir(dir.path()).mkdir("folder.pi"));
    QVERIFY(!writeSavedCalculationFile(dir.filePath("folder.pi"), saved, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(dir.filePath("folder.pi")).isDir());

    // Emptied so that the text from the first failure cannot satisfy the second check.
    error.clear();
    QVERIFY(!writeSavedCalculationFile(dir.filePath("no such folder/x.pi"), saved, &error));
    QVERIFY(!error.isEmpty());

    // Shows as well that the missing folder was not created along the way.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"folder.pi"});
}

void TestPiFileSave::saveFailureKeepsOldFile()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    const QString path = dir.filePath("old.pi");
    const QByteArray old("3.14\n9\n0:00:00:02\n02\n00\n00\n0\n");
    putFile(path, old);
    const SavedCalculation saved = calc("3.1415926535897", 1001, "0:00:10:00", "00", "10", "00", "0");
    QString error;

    // Root would get past the folder's mode and the save would succeed, so this half is for other
    // users only.
    if (::geteuid() != 0) {
        // A folder the user may not write to.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(!writeSavedCalculationFile(path, saved, &error));
        QVERIFY(!error.isEmpty());
        // The folder must be writable again before the next half, or that save would fail for this
        // reason and not for the size limit.
        QVERIFY(QFile::setPermissions(dir.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QCOMPARE(fileBytes(path), old);
    }

    // A full disk, as the file-size limit makes it look to the writer (root is not exempt).
    struct rlimit saved_limit;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    // Past the limit the system sends SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with EFBIG and the save can report it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved_limit;
    // Only the soft limit goes down; with the hard one untouched, even an ordinary user may raise
    // it again.
    tiny.rlim_cur = 8;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    error.clear();
    // The limit covers any regular file this process writes, a redirected test log included, so
    // the result is only kept here and checked once the limit is back.
    const bool written = writeSavedCalculationFile(path, saved, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved_limit);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.pi"});
#else
    QSKIP("needs Unix file-size limits");
#endif
}

void TestPiFileSave::savePermissions_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<int>("oldMode"); // -1: no file there yet
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("mode");
    for (const bool unnamed : {true, false}) {
        const char *way = wayName(unnamed);
        // A new file should get 0666 less the umask: 022 gives 0644, 077 gives 0600 and 002 gives
        // 0664.
        QTest::addRow("new file, umask 022, %s", way) << unnamed << -1 << false << 022 << 0644;
        QTest::addRow("new file, umask 077, %s", way) << unnamed << -1 << false << 077 << 0600;
        QTest::addRow("new file, umask 002, %s", way) << unnamed << -1 << false << 002 << 0664;
        QTest::addRow("replacing 0640, %s", way) << unnamed << 0640 << false << 022 << 0640;
        // A replaced file should keep its mode whatever the umask. Applying 077 here would turn
        // 0604 into 0600, and treating the file as new under umask 0, two rows down, would widen
        // 0600 to 0666.
        QTest::addRow("replacing 0604 under umask 077, %s", way) << unnamed << 0604 << false << 077 << 0604;
        QTest::addRow("replacing 0755, %s", way) << unnamed << 0755 << false << 022 << 0755;
        QTest::addRow("replacing 0600 under umask 0, %s", way) << unnamed << 0600 << false << 0 << 0600;
        // Only root can save over another user's file and give it back.
        if (runningAsRoot())
            QTest::addRow("replacing another user's 0664, %s", way) << unnamed << 0664 << true << 022 << 0664;
    }
}

void TestPiFileSave::savePermissions()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, unnamed);
    QFETCH(int, oldMode);
    QFETCH(bool, otherOwner);
    QFETCH(int, umask);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath("My Pi.pi");
    if (oldMode >= 0) {
        putFile(path, kOld);
        setMode(path, mode_t(oldMode));
        if (otherOwner)
            QCOMPARE(::chown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser), 0);
    }
    const SaveWay way(unnamed);
    // Put back straight after the save, because a failing check returns from the function at once
    // and would leave the umask to later tests.
    const mode_t umaskBefore = ::umask(mode_t(umask));
    QString error;
    const bool saved = writeSavedCalculationFile(path, kSaved, &error);
    ::umask(umaskBefore);
    QVERIFY2(saved, qPrintable(error));
    QCOMPARE(fileBytes(path), savedCalculationBytes(kSaved));
    QCOMPARE(int(modeOf(path)), mode);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(st.st_uid, otherOwner ? kOtherUser : ::geteuid());
    // Without a change of owner the group is not compared, as a new file may take its group from
    // the folder.
    if (otherOwner)
        QCOMPARE(st.st_gid, gid_t(kOtherUser));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"My Pi.pi"});
#else
    QSKIP("Unix permissions");
#endif
}

void TestPiFileSave::failedSaveLeavesNothing_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sizeLimit");
    QTest::addColumn<QString>("error");
    for (const bool unnamed : {true, false}) {
        const char *way = wayName(unnamed);
        QTest::addRow("target is a pipe, %s", way) << unnamed << "pipe.pi" << false << "It is not a regular file";
        // The expected text is the system's own wording for EFBIG.
        QTest::addRow("file-size limit, %s", way) << unnamed << "old.pi" << true << "File too large";
        QTest::addRow("file-size limit, new file, %s", way) << unnamed << "new.pi" << true << "File too large";
    }
}

void TestPiFileSave::failedSaveLeavesNothing()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, unnamed);
    QFETCH(QString, name);
    QFETCH(bool, sizeLimit);
    QFETCH(QString, error);
    QTemporaryDir dir;
    putFile(dir.filePath("old.pi"), kOld);
    // Nobody opens the reading end, so a save that simply opened the pipe for writing would hang
    // here instead of failing.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe.pi")).constData(), 0600), 0);
    const auto before = tree(dir.path());

    const SaveWay way(unnamed);
    QString reason;
    bool saved = false;
    if (sizeLimit) {
        // A full disk, as the file-size limit makes it look to the writer (root is not exempt).
        struct rlimit limit;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = limit;
        tiny.rlim_cur = 8;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        saved = writeSavedCalculationFile(dir.filePath(name), kSaved, &reason);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, handler);
    } else {
        saved = writeSavedCalculationFile(dir.filePath(name), kSaved, &reason);
    }
    QVERIFY(!saved);
    // Comparing the exact reason makes sure the save failed for the cause the row sets up and not
    // for some other one.
    QCOMPARE(reason, error);
    QCOMPARE(tree(dir.path()), before);
#else
    QSKIP("Unix files");
#endif
}

void TestPiFileSave::readOnlyPlacesFailCleanly_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<bool>("readOnlyFolder"); // else the file is read-only
    for (const bool unnamed : {true, false}) {
        QTest::addRow("read-only folder, %s", wayName(unnamed)) << unnamed << true;
        QTest::addRow("read-only file, %s", wayName(unnamed)) << unnamed << false;
    }
}

void TestPiFileSave::readOnlyPlacesFailCleanly()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, unnamed);
    QFETCH(bool, readOnlyFolder);
    QTemporaryDir top;
    // QTemporaryDir makes its folder open to the owner alone.
    setMode(top.path(), 0755); // as root, the save runs as a user who must reach the folder
    const QString folder = top.filePath("folder");
    QVERIFY(QDir(top.path()).mkdir("folder"));
    const QString path = folder + "/old.pi";
    putFile(path, kOld);
    // In the read-only folder anyone may write the file, so that only the folder stands in the way.
    setMode(path, readOnlyFolder ? 0666 : 0444);
    // In a folder open to all, a rename may replace a file whatever that file's mode is, so in the
    // read-only file case the refusal has to come from the file's own mode being looked at.
    setMode(folder, readOnlyFolder ? 0555 : 0777);
    const auto before = tree(top.path());

    const SaveWay way(unnamed);
    QString error;
    const bool saved = saveAsOrdinaryUser(path, kSaved, &error);
    // Listed while the folder still has the mode it had for the first listing. The folder is then
    // made writable before the checks, so that it can be deleted even if one fails.
    const auto after = tree(top.path());
    setMode(folder, 0755);
    QVERIFY(!saved);
    // The exact text also rules out the helper's own errors, such as a failed fork, which return
    // false too.
    QCOMPARE(error, QStringLiteral("Permission denied"));
    QCOMPARE(after, before);
#else
    QSKIP("Unix permissions");
#endif
}

void TestPiFileSave::killedSaveLeavesNothing_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("unnamed") << true;
    QTest::newRow("named") << false;
}

void TestPiFileSave::killedSaveLeavesNothing()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, unnamed);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.pi");
    putFile(path, kOld);
    if (unnamed)
        QVERIFY2(
            makesUnnamedFiles(dir.path()),
            "the temporary folder's file system makes no unnamed files (O_TMPFILE): saves there take the named way");
    // Set before the fork, so that the child inherits it.
    const SaveWay way(unnamed);

    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        // The child dies in the middle of writing: past its first bytes the file-size limit raises
        // SIGXFSZ, whose default action ends it there, with no chance to clean up, as kill -9
        // would. (A handler that waited to be killed would not do: a sanitizer's runtime defers
        // caught signals, and the save would clean up first.)
        ::prctl(PR_SET_DUMPABLE, 0); // and leave no core
        // An ignored signal stays ignored across a fork, so the default action is asked for
        // outright.
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit limit;
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // The first 4 bytes still fit; the write that would go past them raises the signal.
        limit.rlim_cur = 4;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString error;
        writeSavedCalculationFile(path, kSaved, &error);
        ::_exit(1); // it was not stopped
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    // Asks for this very signal, so neither a save that ran to its end, which exits with 1, nor a
    // crash passes for a kill.
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ, "the save was not stopped half-way");

    QCOMPARE(fileBytes(path), kOld);
    const QStringList after =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (unnamed) {
        QCOMPARE(after, QStringList{"old.pi"});
    } else {
        // Where there are no unnamed files a kill leaves the temporary file behind: the same check
        // sees it, so its silence above means something.
        QCOMPARE(after.size(), 2);
        // The listing is sorted by name, which puts "old.pi" ahead of the longer name that begins
        // with it.
        QCOMPARE(after.first(), QStringLiteral("old.pi"));
        QVERIFY2(QRegularExpression("^old\\.pi\\.[A-Za-z0-9]{6}$").match(after.last()).hasMatch(),
                 qPrintable(after.last()));
        // Exactly the 4 bytes the limit let through, which shows that the kill came during the
        // writing and before the new file took the old one's place.
        QCOMPARE(fileBytes(dir.filePath(after.last())), savedCalculationBytes(kSaved).left(4));
    }
#else
    QSKIP("Unix processes");
#endif
}

// Makes a main with a QCoreApplication, so no display is needed. The include after it brings in
// the moc output, which a Q_OBJECT class declared in a .cpp file needs.
QTEST_GUILESS_MAIN(TestPiFileSave)
#include "test_pifile_save.moc"
