// SPDX-License-Identifier: MIT
// WalkedPath: a path walked a part at a time, links followed by it as the kernel follows them:
// where it ends (the folder as walked and the last name), and the system's reasons where the
// kernel would give them. Another user's links are in test_pifile_sticky.
#include "format/filepath.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace zirvo;

class TestFilePathWalk : public QObject {
    Q_OBJECT
private slots:
    void walk_data();
    void walk();
};

void TestFilePathWalk::walk_data()
{
    // In the test's folder ($): a/b/file, a/link -> b, a/up -> .., abs -> $/a/b, dangling ->
    // a/b/made, loop1 <-> loop2, dot -> .
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("walked"); // where it ends, "$" the test's folder; empty on failure
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("error");
    const QString none;
    QTest::newRow("plain") << "$/a/b/file"
                           << "$/a/b/file" << true << none;
    QTest::newRow("a missing last part") << "$/a/b/new"
                                         << "$/a/b/new" << false << none;
    QTest::newRow("a missing folder on the way") << "$/a/none/new" << none << false << "No such file or directory";
    QTest::newRow("a file as a folder") << "$/a/b/file/x" << none << false << "Not a directory";
    QTest::newRow("a trailing slash on a file") << "$/a/b/file/" << none << false << "Not a directory";
    QTest::newRow("a trailing slash on a folder") << "$/a/b/"
                                                  << "$/a/b" << true << none;
    QTest::newRow("a link on the way") << "$/a/link/file"
                                       << "$/a/b/file" << true << none;
    QTest::newRow(".. after a link is the target's parent") << "$/abs/../b/file"
                                                            << "$/a/b/file" << true << none;
    QTest::newRow("a link to ..") << "$/a/up/a/b/file"
                                  << "$/a/b/file" << true << none;
    QTest::newRow("an absolute link") << "$/abs/file"
                                      << "$/a/b/file" << true << none;
    QTest::newRow("a dangling link names its file") << "$/dangling"
                                                    << "$/a/b/made" << false << none;
    QTest::newRow("links in a loop") << "$/loop1" << none << false << "Too many levels of symbolic links";
    QTest::newRow("a link to its own folder") << "$/dot/dot/dot/a/b/file"
                                              << "$/a/b/file" << true << none;
    QTest::newRow("doubled separators and dots") << "$//a/./b//file"
                                                 << "$/a/b/file" << true << none;
    QTest::newRow("the root") << "/"
                              << "/" << true << none;
    QTest::newRow("above the root is the root") << "/../.."
                                                << "/" << true << none;
    QTest::newRow("empty") << "" << none << false << "No such file or directory";
    QTest::newRow("a NUL inside") << QString::fromUtf8("$/a\0/b/file", 11) << none << false
                                  << "No such file or directory";
    // Relative: from $/a, the working folder.
    QTest::newRow("relative") << "link/file"
                              << "b/file" << true << none;
    QTest::newRow("relative, out and back") << "../a/b/file"
                                            << "../a/b/file" << true << none;
    QTest::newRow("relative, the working folder") << "."
                                                  << "." << true << none;
}

void TestFilePathWalk::walk()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, path);
    QFETCH(QString, walked);
    QFETCH(bool, exists);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The test's folder without links of its own in its path, as the walk reports it.
    const QString root = QDir(dir.path()).canonicalPath();
    QVERIFY(QDir(root).mkpath("a/b"));
    QFile file(root + "/a/b/file");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const auto link = [&](const QString &at, const QString &to) {
        return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(root + '/' + at).constData()) == 0;
    };
    QVERIFY(link("a/link", "b"));
    QVERIFY(link("a/up", ".."));
    QVERIFY(link("abs", root + "/a/b"));
    QVERIFY(link("dangling", "a/b/made"));
    QVERIFY(link("loop1", "loop2"));
    QVERIFY(link("loop2", "loop1"));
    QVERIFY(link("dot", "."));
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root + "/a"));
    path.replace("$", root);
    walked.replace("$", root);

    WalkedPath walk;
    QString reason;
    const bool ok = walk.walk(QFile::encodeName(path), &reason);
    QVERIFY(QDir::setCurrent(cwd));
    QCOMPARE(reason, error);
    QCOMPARE(ok, error.isEmpty());
    if (!ok)
        return;
    QCOMPARE(QFile::decodeName(walk.walked()), walked);
    if (!walked.startsWith('/'))
        walked = root + "/a/" + walked;
    QCOMPARE(walk.exists(), exists);
    // The folder's descriptor is the folder that holds the name: the same file through it.
    struct stat through, named;
    if (exists) {
        QCOMPARE(::fstatat(walk.folder(), walk.name().constData(), &through, AT_SYMLINK_NOFOLLOW), 0);
        QCOMPARE(::lstat(QFile::encodeName(walked).constData(), &named), 0);
        QCOMPARE(through.st_ino, named.st_ino);
        QCOMPARE(through.st_dev, named.st_dev);
        QCOMPARE(walk.status().st_ino, named.st_ino);
    } else {
        QCOMPARE(::fstatat(walk.folder(), walk.name().constData(), &through, AT_SYMLINK_NOFOLLOW), -1);
    }
#else
    QFAIL("the walk is for Unix paths");
#endif
}

QTEST_GUILESS_MAIN(TestFilePathWalk)
#include "test_filepath_walk.moc"
