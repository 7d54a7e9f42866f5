// SPDX-License-Identifier: MIT
// Another user's links in sticky, world-writable folders: the writer (Save, export) and the reader
// (Open) refuse such a link wherever it stands on the way, and say which one; links the rule
// trusts are followed. The links are planted by that other user itself, and each case runs twice:
// with root as the follower, and with an ordinary user, for whom the system's own permission
// checks apply as they do for anyone who runs Zirvo.
#include "pifixtures.h"

#include "format/boundedread.h"
#include "format/durablefile.h"

#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace zirvo;
using namespace zirvo::test;

namespace {

#ifdef Q_OS_UNIX
constexpr uid_t kOrdinaryUser = 4242; // no one's account: a user with no rights but its own

const QByteArray kTheirs("2.71\n7\n0:00:00:02\n02\n00\n00\n0\n");
const QByteArray kExported("exported\n");

QByteArray outcome(bool ok, const QString &error)
{
    return ok ? QByteArray("done") : "failed: " + error.toUtf8();
}

// The operation on path: "done", "read: <its pi>", or "failed: <reason>".
QByteArray operate(const QString &operation, const QString &path)
{
    QString error;
    if (operation == "save")
        return outcome(writeSavedCalculationFile(path, kSaved, &error), error);
    if (operation == "export")
        return outcome(writeFileDurably(path, kExported, &error), error);
    // Long bounds: the read is expected in; a late one is a failure of its own.
    QObject context;
    const ReadOutcome read = readSavedCalculationBounded(
        FilePath::fromText(path), &context, [](const ReadOutcome &) {}, std::chrono::seconds(30),
        std::chrono::seconds(30));
    if (read.isPending())
        return "failed: not read within 30 s";
    return read.isDone() ? "read: " + read.value.pi.toUtf8() : "failed: " + read.reason.toUtf8();
}
#endif

} // namespace

class TestPiFileSticky : public QObject {
    Q_OBJECT
private slots:
    void anotherUsersLinks_data();
    void anotherUsersLinks();
    void valuesBeyondEveryDouble_data();
    void valuesBeyondEveryDouble();
};

void TestPiFileSticky::anotherUsersLinks_data()
{
    // The folder: sticky/ (01777, root's), nobody/ (01777, the other user's), plain/ (0777, not
    // sticky), mine/ (the follower's, with in.pi) and theirs/ (the other user's, 0777, with in.pi
    // 0666: a folder the follower may write in but never named). The other user planted
    // sticky/evil -> ../theirs, sticky/evil.pi -> ../theirs/in.pi, sticky/far -> <folder>/theirs,
    // nobody/ok -> ../mine and plain/evil -> ../theirs; the follower made sticky/own -> ../mine
    // and mine/hop -> ../sticky/evil.
    QTest::addColumn<QString>("follower");  // root or ordinary
    QTest::addColumn<QString>("operation"); // save, export or open
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refused"); // the link named in the refusal; empty when followed
    QTest::addColumn<QString>("lands");   // the file written or read when followed
    struct Case {
        const char *tag, *name, *refused, *lands;
    };
    const Case cases[] = {
        {"a planted folder link, an existing file", "sticky/evil/in.pi", "sticky/evil", ""},
        {"a planted folder link, a new file", "sticky/evil/new.pi", "sticky/evil", ""},
        {"a planted link as the last part", "sticky/evil.pi", "sticky/evil.pi", ""},
        {"a planted absolute link", "sticky/far/in.pi", "sticky/far", ""},
        {"an own link leading to a planted one", "mine/hop/in.pi", "sticky/evil", ""},
        {"through .. after a planted link", "sticky/evil/../mine/in.pi", "sticky/evil", ""},
        {"an own link in a shared folder", "sticky/own/in.pi", "", "mine/in.pi"},
        {"the folder owner's link", "nobody/ok/in.pi", "", "mine/in.pi"},
        {"a link in a folder that is not sticky", "plain/evil/in.pi", "", "theirs/in.pi"},
    };
    for (const char *follower : {"root", "ordinary"})
        for (const char *operation : {"save", "export", "open"})
            for (const Case &c : cases)
                QTest::addRow("%s, %s: %s", follower, operation, c.tag)
                    << follower << operation << c.name << c.refused << c.lands;
}

void TestPiFileSticky::anotherUsersLinks()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, follower);
    QFETCH(QString, operation);
    QFETCH(QString, name);
    QFETCH(QString, refused);
    QFETCH(QString, lands);
    // Only root can act as another user; a run that cannot is a failure, not a pass.
    QVERIFY2(runningAsRoot(), "planting another user's links needs root");
    const uid_t uid = follower == "root" ? ::geteuid() : kOrdinaryUser;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    setMode(dir.path(), 0755);
    const auto native = [&](const QString &name) { return QFile::encodeName(dir.filePath(name)); };
    for (const char *folder : {"sticky", "nobody", "plain", "mine", "theirs"})
        QVERIFY(QDir(dir.path()).mkdir(folder));
    setMode(dir.filePath("sticky"), 01777);
    setMode(dir.filePath("nobody"), 01777);
    setMode(dir.filePath("plain"), 0777);
    setMode(dir.filePath("theirs"), 0777);
    putFile(dir.filePath("mine/in.pi"), kOld);
    putFile(dir.filePath("theirs/in.pi"), kTheirs);
    setMode(dir.filePath("mine/in.pi"), 0644);
    setMode(dir.filePath("theirs/in.pi"), 0666);
    for (const char *file : {"mine", "mine/in.pi"})
        QCOMPARE(::chown(native(file).constData(), uid, uid), 0);
    for (const char *file : {"nobody", "theirs", "theirs/in.pi"})
        QCOMPARE(::chown(native(file).constData(), kOtherUser, kOtherUser), 0);

    // Each link made by its owner, so that the system gives it that owner as it would anyone's.
    const auto plant = [&](uid_t owner, const QByteArray &link, const QByteArray &to) {
        const QByteArray at = native(QString::fromUtf8(link));
        return asUser(owner, [&] {
            return ::symlink(to.constData(), at.constData()) == 0 ? QByteArray("done")
                                                                  : "symlink: " + QByteArray(std::strerror(errno));
        });
    };
    QCOMPARE(plant(kOtherUser, "sticky/evil", "../theirs"), QByteArray("done"));
    QCOMPARE(plant(kOtherUser, "sticky/evil.pi", "../theirs/in.pi"), QByteArray("done"));
    QCOMPARE(plant(kOtherUser, "sticky/far", native("theirs")), QByteArray("done"));
    QCOMPARE(plant(kOtherUser, "nobody/ok", "../mine"), QByteArray("done"));
    QCOMPARE(plant(kOtherUser, "plain/evil", "../theirs"), QByteArray("done"));
    QCOMPARE(plant(uid, "sticky/own", "../mine"), QByteArray("done"));
    QCOMPARE(plant(uid, "mine/hop", "../sticky/evil"), QByteArray("done"));
    struct stat st;
    QCOMPARE(::lstat(native("sticky/evil").constData(), &st), 0);
    QCOMPARE(st.st_uid, kOtherUser);

    auto expected = tree(dir.path());
    QByteArray want = "done";
    if (!refused.isEmpty()) {
        want = "failed: " + QString::fromUtf8("The link \u201c%1\u201d belongs to another user and lies in a shared "
                                              "folder; it is not followed")
                                .arg(dir.filePath(refused))
                                .toUtf8();
    } else if (operation == "open") {
        want = "read: " + (lands.startsWith("mine") ? QByteArray("3.14") : QByteArray("2.71"));
    } else {
        const QByteArray bytes = operation == "save" ? savedCalculationBytes(kSaved) : kExported;
        const QByteArray mode = lands.startsWith("mine") ? "644" : "666";
        expected[lands] = "file " + mode + ": " + bytes;
    }
    const mode_t umaskBefore = ::umask(022);
    const QByteArray got = asUser(uid, [&] { return operate(operation, dir.filePath(name)); });
    ::umask(umaskBefore);
    QCOMPARE(got, want);
    // Nothing else changed: no file in their folder, none replaced, no temporary file left.
    QCOMPARE(tree(dir.path()), expected);
#else
    QFAIL("Unix links and users");
#endif
}

void TestPiFileSticky::valuesBeyondEveryDouble_data()
{
    // Files whose value no double holds: through a link the rule trusts, each reads as it does by
    // its own name, whatever that is; through a planted one, none is read at all.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("planted");
    for (const char *value : {"INF", "-INF", "NAN", "1e309", "-1e309"}) {
        QTest::addRow("%s through an own link", value) << QByteArray(value) << false;
        QTest::addRow("%s through a planted link", value) << QByteArray(value) << true;
    }
}

void TestPiFileSticky::valuesBeyondEveryDouble()
{
#ifdef Q_OS_UNIX
    QFETCH(QByteArray, value);
    QFETCH(bool, planted);
    QVERIFY2(runningAsRoot(), "planting another user's links needs root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    setMode(dir.path(), 0755);
    QVERIFY(QDir(dir.path()).mkdir("sticky"));
    QVERIFY(QDir(dir.path()).mkdir("files"));
    setMode(dir.filePath("sticky"), 01777);
    putFile(dir.filePath("files/odd.pi"), value + "\n1001\n0:00:10:00\n00\n10\n00\n0\n");
    const QByteArray link = QFile::encodeName(dir.filePath("sticky/link"));
    const QByteArray to = QFile::encodeName(dir.filePath("files"));
    QCOMPARE(asUser(planted ? kOtherUser : ::geteuid(),
                    [&] { return QByteArray(::symlink(to.constData(), link.constData()) == 0 ? "done" : "failed"); }),
             QByteArray("done"));
    QObject context;
    const auto read = [&context](const QString &path) {
        return readSavedCalculationBounded(
            FilePath::fromText(path), &context, [](const ReadOutcome &) {}, std::chrono::seconds(30),
            std::chrono::seconds(30));
    };
    const ReadOutcome direct = read(dir.filePath("files/odd.pi"));
    const ReadOutcome linked = read(dir.filePath("sticky/link/odd.pi"));
    QVERIFY(!direct.isPending() && !linked.isPending());
    if (planted) {
        QVERIFY(linked.isFailed());
        QCOMPARE(linked.reason, QString::fromUtf8("The link \u201c%1\u201d belongs to another user and lies in a "
                                                  "shared folder; it is not followed")
                                    .arg(dir.filePath("sticky/link")));
        return;
    }
    QCOMPARE(linked.progress, direct.progress);
    QCOMPARE(linked.reason, direct.reason);
    compareLines(linked.value, direct.value);
#else
    QFAIL("Unix links and users");
#endif
}

QTEST_GUILESS_MAIN(TestPiFileSticky)
#include "test_pifile_sticky.moc"
