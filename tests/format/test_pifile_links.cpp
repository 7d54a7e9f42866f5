// SPDX-License-Identifier: MIT
#include "pifixtures.h"

#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace zirvo;
using namespace zirvo::test;

namespace {

#ifdef Q_OS_UNIX
// Saves through symbolic links in a temporary folder and compares the whole folder afterwards.
// Each row describes links as strings; the test makes them, takes a listing with tree(), changes
// in it the one entry the save should touch, saves, and expects the new listing to equal the
// changed one. So links must stay links, other files stay as they were, and a failed save changes
// nothing. fileEntry has to give the form tree() uses, with the mode in octal: 0640 becomes "file
// 640: ".
QByteArray fileEntry(mode_t mode, const QByteArray &bytes)
{
    return "file " + QByteArray::number(mode, 8) + ": " + bytes;
}
#endif

} // namespace

class TestPiFileLinks : public QObject {
    Q_OBJECT
private slots:
    void saveThroughLinks_data();
    void saveThroughLinks();
};

void TestPiFileLinks::saveThroughLinks_data()
{
    // Beside the links: real.pi and sub/real.pi (0640), the folder dir.pi and the sticky,
    // world-writable folder shared. A link is "name>target"; "$" in a target is the test's folder,
    // and a trailing "!" gives the link to another user.
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written"); // the file that then holds the save; empty when it fails
    QTest::addColumn<QString>("error");   // "$" is the test's folder here too
    const QString none;
    QTest::newRow("link to a file") << QStringList{"link.pi>real.pi"} << "link.pi"
                                    << "real.pi" << none;
    QTest::newRow("chain of links") << QStringList{"b.pi>real.pi", "a.pi>b.pi"} << "a.pi"
                                    << "real.pi" << none;
    QTest::newRow("link into another folder") << QStringList{"link.pi>sub/real.pi"} << "link.pi"
                                              << "sub/real.pi" << none;
    // A relative target counts from the folder that holds the link, so this is sub/../real.pi.
    QTest::newRow("link from another folder") << QStringList{"sub/link.pi>../real.pi"} << "sub/link.pi"
                                              << "real.pi" << none;
    QTest::newRow("absolute link") << QStringList{"link.pi>$/sub/real.pi"} << "link.pi"
                                   << "sub/real.pi" << none;
    // The target does not exist yet: the save creates made.pi, and link.pi stays a link to it.
    QTest::newRow("dangling link makes its file") << QStringList{"link.pi>made.pi"} << "link.pi"
                                                  << "made.pi" << none;
    QTest::newRow("links in a loop") << QStringList{"a.pi>b.pi", "b.pi>a.pi"} << "a.pi" << none
                                     << "Too many levels of symbolic links";
    QTest::newRow("link to a folder") << QStringList{"link.pi>dir.pi"} << "link.pi" << none
                                      << "Filename refers to a directory";
    QTest::newRow("own link in a shared folder") << QStringList{"shared/link.pi>../real.pi"} << "shared/link.pi"
                                                 << "real.pi" << none;
    // Only root can make a link that belongs to someone else.
    if (runningAsRoot())
        QTest::newRow("another user's link in a shared folder")
            << QStringList{"shared/link.pi>../real.pi!"} << "shared/link.pi" << none
            << QString::fromUtf8("The link \u201c$/shared/link.pi\u201d belongs to another user and lies in a "
                                 "shared folder; it is not followed");
}

void TestPiFileLinks::saveThroughLinks()
{
#ifdef Q_OS_UNIX
    QFETCH(QStringList, links);
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("sub"));
    QVERIFY(QDir(dir.path()).mkpath("dir.pi"));
    QVERIFY(QDir(dir.path()).mkpath("shared"));
    // Set after the folder is made, since the umask takes write bits from the mode a folder is
    // created with.
    setMode(dir.filePath("shared"), 01777);
    // 0640 differs from the 0644 a new file would get, so a save that loses the old mode shows.
    for (const char *file : {"real.pi", "sub/real.pi"}) {
        putFile(dir.filePath(file), kOld);
        setMode(dir.filePath(file), 0640);
    }
    for (QString link : links) {
        const bool other = link.endsWith('!');
        link.chop(other ? 1 : 0);
        const QString from = dir.filePath(link.section('>', 0, 0));
        const QString to = link.section('>', 1).replace("$", dir.path());
        const QByteArray native = QFile::encodeName(from);
        QCOMPARE(::symlink(QFile::encodeName(to).constData(), native.constData()), 0);
        // lchown changes the link itself; chown would follow it and give away real.pi.
        if (other)
            QCOMPARE(::lchown(native.constData(), kOtherUser, kOtherUser), 0);
    }
    auto expected = tree(dir.path());
    if (!written.isEmpty()) {
        // A file that was there keeps its mode; a new one has the umask's.
        const mode_t mode = expected.contains(written) ? 0640 : 0644;
        // Assigning adds a missing entry, so contains() has to be asked first. For made.pi the
        // mode is 0666 less the umask 022, which is 0644.
        expected[written] = fileEntry(mode, savedCalculationBytes(kSaved));
    }

    // The umask belongs to the whole process: it is fixed so that 0644 holds for whoever runs
    // this, and put back before the comparisons, as a failed one returns at once.
    const mode_t umaskBefore = ::umask(022);
    QString reason;
    const bool saved = writeSavedCalculationFile(dir.filePath(name), kSaved, &reason);
    ::umask(umaskBefore);
    QCOMPARE(saved, error.isEmpty());
    QCOMPARE(reason, saved ? QString() : error.replace("$", dir.path()));
    // A temporary file left behind would be an extra entry and fail here too.
    QCOMPARE(tree(dir.path()), expected);
#else
    QSKIP("Unix links");
#endif
}

QTEST_GUILESS_MAIN(TestPiFileLinks)
#include "test_pifile_links.moc"
