/*
 * Checks that a saved calculation survives writing and reading, and that a refused read or a
 * failed save changes nothing. Tables of bytes go through readBytes or readsWholeAndInPieces,
 * which start from a filled-in value so that a field left unset shows up, and the result is
 * compared line by line. The save tests work in temporary folders: they list the folder with tree,
 * save, and compare a second listing with the first or with an edited copy of it. Several of them
 * change state that belongs to the whole process, such as the umask, the file-size limit, a
 * signal's handling and the way of saving, and put it back after the save so that later tests
 * start from the usual state.
 */
#include "format/doctype.h"
#include "format/pifile.h"
#include "support/files.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <limits>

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
using test::fileBytes;
using test::putFile;

// QTest's addColumn and QFETCH carry values by their meta type, so the type must be declared
// before the first table that uses it, and outside any namespace.
Q_DECLARE_METATYPE(zirvo::SavedCalculation)

namespace {

// Every line of a read calculation against what it should be, one comparison each so that a
// failure names the line.
void compareLines(const SavedCalculation &got, const SavedCalculation &want)
{
    // A failing QCOMPARE returns from this function and not from the test that called it. The
    // remaining lines are then skipped, and a caller that has more to do must ask
    // QTest::currentTestFailed() first.
    QCOMPARE(got.pi, want.pi);
    QCOMPARE(got.tier, want.tier);
    QCOMPARE(got.caption, want.caption);
    QCOMPARE(got.seconds, want.seconds);
    QCOMPARE(got.minutes, want.minutes);
    QCOMPARE(got.hours, want.hours);
    QCOMPARE(got.days, want.days);
}

// The four time parts go from the smallest unit to the largest, the reverse of the caption:
// "2:23:59:59" is followed by "59", "59", "23", "2".
SavedCalculation calc(const QString &pi, qint64 tier, const QString &caption, const QString &s, const QString &m,
                      const QString &h, const QString &d)
{
    // The fields are filled by position, so this order must match the order in which
    // SavedCalculation declares them. Six of them are strings, and a swap among those would still
    // compile.
    return SavedCalculation{pi, tier, caption, s, m, h, d};
}

// Reads from memory with the same function that the device tests call directly. Passing a small
// maxBytes lets a test reach the size bound with a few dozen bytes.
bool readBytes(const QByteArray &bytes, SavedCalculation &out, QString *error = nullptr,
               qint64 maxBytes = kMaxSavedCalculationBytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readSavedCalculation(buffer, out, error, maxBytes);
}

// A device whose reads fail, as a file on a vanished disk would.
class FailingDevice : public QIODevice {
public:
    // The device must be open, or QIODevice would refuse the read itself and readData would not be
    // reached.
    FailingDevice() { open(QIODevice::ReadOnly); }

protected:
    qint64 readData(char *, qint64) override
    {
        // The text set here is what the reader has to hand on as its own error; deviceError
        // compares the two.
        setErrorString(QStringLiteral("Input/output error"));
        return -1;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
};

// A device that hands out its bytes a few at a time, as a pipe may: a line end, a UTF-16 unit
// or the byte-order mark then falls across two reads.
class TrickleDevice : public QIODevice {
public:
    // Unbuffered keeps QIODevice from filling a buffer of its own with bigger requests, so the
    // short pieces reach the reader as they are.
    explicit TrickleDevice(const QByteArray &data) : m_data(data) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    // A sequential device has no size to ask for and no way to seek, so a reader has to take what
    // comes until the end.
    bool isSequential() const override { return true; }
    // The count takes in a last call that finds no more data, if the reader makes one.
    int reads() const { return m_reads; }

protected:
    qint64 readData(char *to, qint64 max) override
    {
        // The piece sizes go 1, 2, 3, 1, 2, 3 and so on, cut to what was asked for and to what is
        // left. Ten bytes come as 1, 2, 3, 1, 2 and 1, so a two-byte unit is sometimes whole and
        // sometimes split. At the end n is 0, which tells the reader that there is no more for
        // now.
        const qint64 n = std::min({max, qint64(1 + m_reads % 3), qint64(m_data.size() - m_pos)});
        ++m_reads;
        memcpy(to, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
    int m_reads = 0;
};

// Text as a UTF-16 file holds it: the byte-order mark, then each unit in the given byte order.
QByteArray utf16File(const QString &text, bool bigEndian = false)
{
    // The mark is U+FEFF in the file's own byte order. An empty text gives these two bytes alone.
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    // The loop goes over UTF-16 units and not over characters, so a surrogate pair is written as
    // its two units and a lone surrogate goes out unchanged. The tests with broken pairs depend on
    // that.
    for (const QChar c : text) {
        const auto high = char(c.unicode() >> 8);
        const auto low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

#ifdef Q_OS_UNIX
// It serves as the group number too, wherever a file or a process is given to this user.
constexpr uid_t kOtherUser = 65534; // nobody: where root needs an ordinary user to be, or to own a file

// What a folder holds, everything under it by path: each file's mode and bytes, each link's
// target, each folder and pipe. Two listings are equal only if nothing was added, lost or changed.
QMap<QString, QByteArray> tree(const QString &root)
{
    QMap<QString, QByteArray> found;
    // Hidden and System are needed to see temporary files with a leading dot, pipes and links
    // whose target is missing. Links are listed but not entered, so a link to a folder adds one
    // entry and a loop of links can't trap the walk.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray native = QFile::encodeName(path);
        struct stat st;
        // Keys are relative to the root, so an expected entry can be written as "sub/real.pi". The
        // reference stays valid because nothing else is put into the map before it is filled.
        QByteArray &what = found[QDir(root).relativeFilePath(path)];
        // lstat looks at the link itself. With stat, a link replaced by a regular file with the
        // same content could pass for unchanged.
        if (::lstat(native.constData(), &st) != 0) {
            what = "gone";
        } else if (S_ISLNK(st.st_mode)) {
            char to[4096];
            // readlink doesn't end its result with a nul, so the length must come from n; a
            // failure gives an empty target.
            const ssize_t n = ::readlink(native.constData(), to, sizeof to);
            what = "link to " + QByteArray(to, n < 0 ? 0 : n);
        } else if (S_ISREG(st.st_mode)) {
            // The mode is written in octal, so a file of mode 0640 holding "x" becomes "file 640:
            // x". The owner and the times are not recorded, and a test that cares about the owner
            // has to ask for it separately.
            what = "file " + QByteArray::number(st.st_mode & 07777, 8) + ": " + fileBytes(path);
        } else {
            // A folder's mode is left out, so a test may change it between two listings without
            // making them differ.
            what = S_ISDIR(st.st_mode) ? "folder" : S_ISFIFO(st.st_mode) ? "pipe" : "other";
        }
    }
    return found;
}

// Builds the text that tree gives for a regular file, so that a test can put the expected result
// of a save into a listing. The two formats must stay the same.
QByteArray fileEntry(mode_t mode, const QByteArray &bytes)
{
    return "file " + QByteArray::number(mode, 8) + ": " + bytes;
}

mode_t modeOf(const QString &path)
{
    struct stat st;
    // On failure the result is all ones, which as an int is -1 and equals none of the modes in the
    // tables, so a missing file fails the comparison.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

void setMode(const QString &path, mode_t mode)
{
    // chmod is not subject to the umask, so the file gets exactly these bits. If the check fails,
    // it ends this helper only and the calling test goes on, already marked as failed.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Saves by one way or the other for as long as it lives.
class SaveWay {
public:
    // The setting is process-wide, so two of these should not be alive at once: the end of the
    // inner one would change the way for the outer one too.
    explicit SaveWay(bool unnamed) { setUnnamedSaveFilesAllowed(unnamed); }
    // Goes back to true whatever the setting was before, and also when a failed check leaves the
    // test early.
    ~SaveWay() { setUnnamedSaveFilesAllowed(true); }
    SaveWay(const SaveWay &) = delete;
    SaveWay &operator=(const SaveWay &) = delete;
};

// Whether the folder's file system makes unnamed files, which the way that leaves nothing behind
// needs.
bool makesUnnamedFiles(const QString &folder)
{
    // With O_TMPFILE the path names the folder, and the new file has no name in it. Closing the
    // descriptor without linking the file drops it, so the probe leaves nothing behind.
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
    // An ordinary user needs no child process, and the result and the error come straight from the
    // save.
    if (::geteuid() != 0)
        return writeSavedCalculationFile(path, saved, error);
    // The pipe must exist before the fork so that both processes hold it: the child reports
    // through fds[1] and the parent listens on fds[0].
    int fds[2];
    if (::pipe(fds) != 0) {
        *error = QStringLiteral("no pipe to the child");
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        *error = QStringLiteral("no child");
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        // This text is what the parent gets if one of the three calls below fails. The save is
        // then not tried, because as root it would pass checks that it is meant to fail.
        QByteArray report = "the child could not give up root";
        // The order matters: setgroups and setgid need root, which setuid gives away for good. The
        // extra groups go first because root's groups could otherwise still open a file or folder.
        if (::setgroups(0, nullptr) == 0 && ::setgid(kOtherUser) == 0 && ::setuid(kOtherUser) == 0) {
            QString reason;
            // The report is either exactly "saved" or "failed:" and the reason. The prefix keeps
            // an empty reason apart from a child that wrote nothing.
            report = writeSavedCalculationFile(path, saved, &reason) ? "saved" : "failed:" + reason.toUtf8();
        }
        (void)!::write(fds[1], report.constData(), size_t(report.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent closed its own writing end just before; otherwise the read below would not see
    // the end of the data and would wait for ever.
    QByteArray report;
    char buffer[256];
    for (;;) {
        // The pipe is emptied before waitpid, so a child with a long report can't block on a full
        // pipe while the parent waits for it to end. A read broken off by a signal is tried again.
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            report.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    // The child ends with 0 on every path of its own, so another status or a signal means that it
    // crashed, and its report is not used.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = QStringLiteral("the child did not end well");
        return false;
    }
    if (report == "saved")
        return true;
    *error = report.startsWith("failed:") ? QString::fromUtf8(report.mid(7)) : QString::fromUtf8(report);
    return false;
}

#endif

// Each field has a value that the tables do not expect. After a refusal the value must still be
// this one; after a successful read an "x" or 77 left over shows that a short file did not reset
// the missing lines.
const SavedCalculation kUntouched = calc("untouched", 77, "x", "x", "x", "x", "x");

// Reads the bytes whole, then in pieces of one to three bytes: both give the expected lines.
// Returns how many reads the pieces took.
qint64 readsWholeAndInPieces(const QByteArray &bytes, const SavedCalculation &expected)
{
    SavedCalculation out = kUntouched;
    QString error;
    // QVERIFY2 returns without a value when it fails, which doesn't compile in a function that
    // returns a number. The lambda takes that return, and the check after it stops the function.
    [&] { QVERIFY2(readBytes(bytes, out, &error), qPrintable(error)); }();
    if (QTest::currentTestFailed())
        return 0;
    compareLines(out, expected);
    if (QTest::currentTestFailed())
        return 0;
    TrickleDevice trickle(bytes);
    // Filled in again, so that the second read can't pass on what the first one left there.
    out = kUntouched;
    [&] { QVERIFY2(readSavedCalculation(trickle, out, &error), qPrintable(error)); }();
    if (QTest::currentTestFailed())
        return 0;
    compareLines(out, expected);
    return trickle.reads();
}

} // namespace

// QTest runs the private slots in the order of their declaration. A slot whose name ends in _data
// is not a test: it fills the table for the slot of the same name, which then runs once for each
// row.
class TestPiFile : public QObject {
    Q_OBJECT
private slots:
    void documentType();
    void roundTrip_data();
    void roundTrip();
    void writtenForm_data();
    void writtenForm();
    void reading_data();
    void reading();
    void lineEndSplitAcrossReads();
    void sizeBound_data();
    void sizeBound();
    void hugeFileIsNotReadWhole();
    void deviceError();
    void openFailures();
    void pipeIsRefusedWithoutWaiting();
    void saveReplacesWhole();
    void saveFailures();
    void saveFailureKeepsOldFile();
    void utf16Reading_data();
    void utf16Reading();
    void utf32IsRefused_data();
    void utf32IsRefused();
    void savePermissions_data();
    void savePermissions();
    void failedSaveLeavesNothing_data();
    void failedSaveLeavesNothing();
    void readOnlyPlacesFailCleanly_data();
    void readOnlyPlacesFailCleanly();
    void saveThroughLinks_data();
    void saveThroughLinks();
    void killedSaveLeavesNothing_data();
    void killedSaveLeavesNothing();
};

void TestPiFile::documentType()
{
    QCOMPARE(kPiDocument.name, QLatin1String("pi"));
    QCOMPARE(kPiDocument.extension, QLatin1String(".pi"));
    QVERIFY(hasPiExtension("My Pi.pi"));
    QVERIFY(hasPiExtension("/tmp/A.PI"));
    QVERIFY(!hasPiExtension("My Pi.pie"));
    QVERIFY(!hasPiExtension("notes.txt"));
    // "api" ends in the letters but has no dot, so a plain check for "pi" at the end would wrongly
    // take it.
    QVERIFY(!hasPiExtension("api"));
}

void TestPiFile::roundTrip_data()
{
    QTest::addColumn<SavedCalculation>("saved");
    // The tier is a 64-bit number, and the rows below step over the places where a narrower type
    // would fail: a 32-bit integer at 2147483647 and a double at 2^53.
    const auto max32 = qint64(std::numeric_limits<qint32>::max());
    const auto max64 = std::numeric_limits<qint64>::max();
    const auto min64 = std::numeric_limits<qint64>::min();
    // clang-format off
    QTest::newRow("fresh") << calc("4", 1, "0:00:00:00", "", "", "", "");
    QTest::newRow("tier 57") << calc("3.17786501551353", 57, "0:00:00:03", "03", "00", "00", "0");
    QTest::newRow("32-bit maximum")
        << calc("3.1415926526583734", max32, "0:01:02:03", "03", "02", "01", "0");
    QTest::newRow("beyond 32 bits")
        << calc("3.1415926535897687", max32 + 2, "2:23:59:59", "59", "59", "23", "2");
    // 9007199254740993 has no exact double. A path through floating point would bring back
    // 9007199254740992.
    QTest::newRow("2^53 + 1")
        << calc("3.141592653589793", (qint64(1) << 53) + 1, "400:00:00:00", "00", "00", "00", "400");
    QTest::newRow("64-bit maximum") << calc("3.141592653589793", max64, "1:00:00:00", "00", "00", "00", "1");
    // The minimum has no positive counterpart in 64 bits, so a parser that reads the digits first
    // and negates them afterwards would overflow on it.
    QTest::newRow("64-bit minimum") << calc("-INF", min64, "0:00:00:00", "00", "00", "00", "0");
    // Apart from the tier, the fields are text and not numbers: spaces, a comma and letters must
    // come back unchanged, and twenty digits must not be cut to an integer.
    QTest::newRow("text kept as is")
        << calc(" 3,14 π ", 21, "caption: ünïcode", " 7", "x", "-1", "99999999999999999999");
    // clang-format on
}

void TestPiFile::roundTrip()
{
    // No expected bytes appear here; this shows only that reading undoes writing. The exact form
    // is checked by writtenForm, since a mistake made in both directions would cancel out here.
    QFETCH(SavedCalculation, saved);
    SavedCalculation back;
    QVERIFY(readBytes(savedCalculationBytes(saved), back));
    compareLines(back, saved);
    if (QTest::currentTestFailed())
        return;

    // Through a real file too.
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.pi");
    QString error;
    QVERIFY2(writeSavedCalculationFile(path, saved, &error), qPrintable(error));
    SavedCalculation fromFile;
    QVERIFY2(readSavedCalculationFile(FilePath::fromText(path), fromFile, &error), qPrintable(error));
    // Compares the whole value at once, which also uses the type's own operator==.
    QVERIFY(fromFile == saved);
}

void TestPiFile::writtenForm_data()
{
    // The form has seven lines, each ended by "\n", the last one included. An empty field still
    // gives its line end, so four empty time parts after the caption appear as four bare "\n"
    // after the caption's own.
    QTest::addColumn<SavedCalculation>("saved");
    QTest::addColumn<QByteArray>("bytes");
    // clang-format off
    QTest::newRow("fresh window") << calc("4", 1, "0:00:00:00", "", "", "", "")
                                  << QByteArray("4\n1\n0:00:00:00\n\n\n\n\n");
    QTest::newRow("after start over") << calc("4", 1, "0:00:00:00", "00", "00", "00", "0")
                                      << QByteArray("4\n1\n0:00:00:00\n00\n00\n00\n0\n");
    QTest::newRow("digits only, no grouping")
        << calc("3.1", 2147483649LL, "0:00:00:01", "01", "00", "00", "0")
        << QByteArray("3.1\n2147483649\n0:00:00:01\n01\n00\n00\n0\n");
    QTest::newRow("2^53 + 1 exactly")
        << calc("3.1", 9007199254740993LL, "", "", "", "", "")
        << QByteArray("3.1\n9007199254740993\n\n\n\n\n\n");
    QTest::newRow("utf-8, no byte-order mark") << calc("π", 1, "", "", "", "", "")
                                               << QByteArray("\xCF\x80\n1\n\n\n\n\n\n");
    // clang-format on
}

void TestPiFile::writtenForm()
{
    QFETCH(SavedCalculation, saved);
    QFETCH(QByteArray, bytes);
    QCOMPARE(savedCalculationBytes(saved), bytes);
}

// Each row gives the raw bytes and what the reader must make of them. In these rows damage is
// repaired or ignored, not refused, so each one expects a successful read.
void TestPiFile::reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<SavedCalculation>("expected");
    const auto max64 = std::numeric_limits<qint64>::max();
    const auto min64 = std::numeric_limits<qint64>::min();
    const QString e;

    // clang-format off
    QTest::newRow("line 2 fraction") << QByteArray("3.1\n12.9\nc\n1\n2\n3\n4\n")
                                     << calc("3.1", 12, "c", "1", "2", "3", "4");
    // The fraction is cut towards zero: -3.7 gives -3, where rounding down or to the nearest would
    // give -4.
    QTest::newRow("line 2 negative fraction") << QByteArray("3.1\n-3.7\nc\n1\n2\n3\n4\n")
                                              << calc("3.1", -3, "c", "1", "2", "3", "4");
    // The literal is split because a hex escape takes in all the hex digits after it, and the "3"
    // would become part of "\x92". The byte-order marks further down are split for the same
    // reason.
    QTest::newRow("line 2 unicode minus") << QByteArray("3.1\n\xE2\x88\x92" "3.7\n\n\n\n\n\n")
                                          << calc("3.1", -3, e, e, e, e, e);
    // A number too large for 64 bits stops at the limit on its side; it neither wraps round nor
    // becomes 0.
    QTest::newRow("line 2 beyond range") << QByteArray("4\n1e30\n\n\n\n\n\n") << calc("4", max64, e, e, e, e, e);
    QTest::newRow("line 2 beyond range negative")
        << QByteArray("4\n-1e30\n\n\n\n\n\n") << calc("4", min64, e, e, e, e, e);
    QTest::newRow("line 2 digits beyond 64 bits")
        << QByteArray("4\n123456789012345678901234567890\n\n\n\n\n\n") << calc("4", max64, e, e, e, e, e);
    QTest::newRow("line 2 letters") << QByteArray("4\nabc\n\n\n\n\n\n") << calc("4", 0, e, e, e, e, e);
    // The number at the start of the line counts and the rest is dropped, while a line that starts
    // with no number, such as "abc", gives 0.
    QTest::newRow("line 2 number then junk") << QByteArray("4\n21 terms\n\n\n\n\n\n")
                                             << calc("4", 21, e, e, e, e, e);
    QTest::newRow("eight and more lines")
        << QByteArray("3.1\n21\n0:00:00:05\n05\n00\n00\n0\neight\nnine\n")
        << calc("3.1", 21, "0:00:00:05", "05", "00", "00", "0");
    QTest::newRow("three lines") << QByteArray("3.1\n21\n0:00:00:05\n")
                                 << calc("3.1", 21, "0:00:00:05", e, e, e, e);
    QTest::newRow("no final line end") << QByteArray("3.1\n21\n0:00:00:05\n05\n00\n00\n0")
                                       << calc("3.1", 21, "0:00:00:05", "05", "00", "00", "0");
    // No bytes at all are a valid file with seven missing lines: the texts are empty and the tier
    // is 0.
    QTest::newRow("empty file") << QByteArray() << calc(e, 0, e, e, e, e, e);
    QTest::newRow("crlf") << QByteArray("3.1\r\n21\r\n0:00:00:05\r\n05\r\n00\r\n00\r\n0\r\n")
                          << calc("3.1", 21, "0:00:00:05", "05", "00", "00", "0");
    QTest::newRow("cr") << QByteArray("3.1\r21\r0:00:00:05\r05\r00\r00\r0\r")
                        << calc("3.1", 21, "0:00:00:05", "05", "00", "00", "0");
    // The lines are "a", "", "b", "", "c", "", "d". The empty second line gives tier 0, and the
    // others show that "\r\n" counts once while "\r\r" and "\n\n" count twice.
    QTest::newRow("empty lines by every ending") << QByteArray("a\n\nb\r\n\r\nc\r\rd")
                                                 << calc("a", 0, "b", e, "c", e, "d");
    QTest::newRow("cr then crlf") << QByteArray("a\r\r\n7\n") << calc("a", 0, "7", e, e, e, e);
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "3.1\n21\n\n\n\n\n\n")
                                     << calc("3.1", 21, e, e, e, e, e);
    QTest::newRow("byte-order mark and crlf") << QByteArray("\xEF\xBB\xBF" "3.1\r\n21\r\n")
                                              << calc("3.1", 21, e, e, e, e, e);
    QTest::newRow("byte-order mark on a later line is text")
        << QByteArray("3.1\n21\n\xEF\xBB\xBF" "0:00:00:05\n") << calc("3.1", 21, QString(QChar(0xFEFF)) + "0:00:00:05", e, e, e, e);
    // The first byte is also how a UTF-16 mark starts, but "\n" follows it, so the file stays
    // UTF-8 and the bad byte becomes U+FFFD.
    QTest::newRow("invalid utf-8 is replaced, not fatal")
        << QByteArray("\xFF\n21\n") << calc(QString(QChar::ReplacementCharacter), 21, e, e, e, e, e);
    // The length is given because the constructor would otherwise stop at the nul: "4", nul, "x",
    // "\n", "2", "1" and "\n" are seven bytes.
    QTest::newRow("nul bytes kept") << QByteArray("4\0x\n21\n", 7)
                                    << calc(QString::fromUtf8("4\0x", 3), 21, e, e, e, e, e);
    // clang-format on
}

void TestPiFile::reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(SavedCalculation, expected);
    readsWholeAndInPieces(bytes, expected);
}

void TestPiFile::lineEndSplitAcrossReads()
{
    // Line 1 long enough that its "\r\n" straddles the boundary between two reads of the device:
    // the "\n" must not make an extra empty line.
    for (int length : {64 * 1024 - 1, 64 * 1024, 128 * 1024 - 1}) {
        // With 65535 digits the "\r" is the last byte of the first 64 KiB and the "\n" the first
        // byte of the next; 131071 does the same at 128 KiB. With 65536 the pair stays together
        // just past the boundary.
        QByteArray bytes(length, '3');
        bytes += "\r\n21\r\n0:00:00:01\r\n";
        SavedCalculation out;
        QVERIFY(readBytes(bytes, out));
        QCOMPARE(out.pi.size(), length);
        QCOMPARE(out.tier, 21);
        QCOMPARE(out.caption, QStringLiteral("0:00:00:01"));
    }
}

void TestPiFile::sizeBound_data()
{
    // The seven lines, their line ends included, against a bound of 64 bytes.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    const QByteArray six("2\n3\n4\n5\n6\n7"); // lines 2 to 7 without the last line end: 11 bytes
    // clang-format off
    QTest::newRow("exactly the bound") << QByteArray(51, '1') + "\n" + six + "\n" << true;
    QTest::newRow("one byte over") << QByteArray(52, '1') + "\n" + six + "\n" << false;
    QTest::newRow("over only after line 7") << QByteArray(51, '1') + "\n" + six + "\n" + QByteArray(1000, 'x')
                                            << true;
    QTest::newRow("unended, exactly the bound") << QByteArray(52, '1') + "\n" + six << true;
    // The "\r" is byte 64 and the "\n" byte 65. Both belong to the line end, so the file is one
    // byte too long.
    QTest::newRow("crlf ending one past") << QByteArray(51, '1') + "\n" + six + "\r\n" << false;
    // Here the "\r" is byte 64 and an "m" follows, so the line end is complete within the bound.
    // The reader has to look one byte further to tell this from the row above.
    QTest::newRow("cr ending at the bound") << QByteArray(51, '1') + "\n" + six + "\rmore" << true;
    QTest::newRow("short file under the bound") << QByteArray("4\n1\n") << true;
    QTest::newRow("one long line") << QByteArray(65, '1') << false;
    QTest::newRow("long line 7") << QByteArray("1\n2\n3\n4\n5\n6\n") + QByteArray(60, '7') << false;
    // 3 + 49 + 1 + 11 + 1 = 65: without the mark the text would fit.
    QTest::newRow("byte-order mark counts") << QByteArray("\xEF\xBB\xBF") + QByteArray(49, '1') + "\n" + six + "\n"
                                            << false;
    // clang-format on
    // UTF-16: the bound is on bytes, the mark's two included, so 31 units after it fill 64 bytes.
    const QString six16 = QString::fromLatin1(six); // 11 units
    // 18 + 1 + 11 + 1 = 31 units are 62 bytes, and the mark makes 64.
    QTest::newRow("utf-16, exactly the bound") << utf16File(QString(18, '1') + "\n" + six16 + "\n") << true;
    QTest::newRow("utf-16 big endian, exactly the bound")
        << utf16File(QString(18, '1') + "\n" + six16 + "\n", true) << true;
    QTest::newRow("utf-16, one unit over") << utf16File(QString(19, '1') + "\n" + six16 + "\n") << false;
    QTest::newRow("utf-16, over only after line 7")
        << utf16File(QString(18, '1') + "\n" + six16 + "\n" + QString(500, 'x')) << true;
    QTest::newRow("utf-16, unended, exactly the bound") << utf16File(QString(19, '1') + "\n" + six16) << true;
    // 31 units and the mark fill the 64 bytes, so half a unit more goes over. In the next row 30
    // units and the mark are 62 bytes, and the odd byte makes 63.
    QTest::newRow("utf-16, odd last byte one past") << utf16File(QString(19, '1') + "\n" + six16) + "7" << false;
    QTest::newRow("utf-16, odd last byte within") << utf16File(QString(18, '1') + "\n" + six16) + "7" << true;
}

void TestPiFile::sizeBound()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    SavedCalculation out = kUntouched;
    QString error;
    QCOMPARE(readBytes(bytes, out, &error, 64), accepted);
    if (accepted) {
        // Any change will do here, since the content is checked by the reading tests; this row is
        // about the bound.
        QVERIFY(out != kUntouched);
    } else {
        // A refusal must leave the caller's value as it was, with no lines filled in before the
        // bound was reached.
        QVERIFY(out == kUntouched);
        QCOMPARE(error, QStringLiteral("Its first seven lines are longer than 64 bytes"));
    }
}

void TestPiFile::hugeFileIsNotReadWhole()
{
    QBuffer buffer;
    buffer.setData(QByteArray(8 * 1024 * 1024, '3'));
    buffer.open(QIODevice::ReadOnly);
    SavedCalculation out = kUntouched;
    QString error;
    QVERIFY(!readSavedCalculation(buffer, out, &error));
    QCOMPARE(error, QStringLiteral("Its first seven lines are longer than 1 MiB"));
    QVERIFY(out == kUntouched);
    // The reader may take one byte more than the bound, which it needs to tell a file that just
    // fits from one that is too long. The position shows how much was taken out of the 8 MiB.
    QVERIFY(buffer.pos() <= kMaxSavedCalculationBytes + 1);

    // Seven short lines in front of the same bulk: read, and the bulk is left unread.
    buffer.close();
    // QBuffer doesn't accept new data while it is open, which is why it is closed first and opened
    // again afterwards, from the start.
    buffer.setData(QByteArray("3.1\n21\n\n\n\n\n\n") + QByteArray(8 * 1024 * 1024, '3'));
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(readSavedCalculation(buffer, out, &error));
    QCOMPARE(out.tier, 21);
    QVERIFY(buffer.pos() <= kMaxSavedCalculationBytes + 1);
}

void TestPiFile::deviceError()
{
    FailingDevice device;
    SavedCalculation out = kUntouched;
    QString error;
    QVERIFY(!readSavedCalculation(device, out, &error));
    // The reader has to pass on the device's own words and must not take the failed read for the
    // end of an empty file, which would be accepted.
    QCOMPARE(error, QStringLiteral("Input/output error"));
    QVERIFY(out == kUntouched);
}

void TestPiFile::openFailures()
{
    QTemporaryDir dir;
    SavedCalculation out = kUntouched;
    QString error;
    QVERIFY(!readSavedCalculationFile(FilePath::fromText(dir.filePath("missing.pi")), out, &error));
    QCOMPARE(error, QStringLiteral("No such file or directory"));
    QVERIFY(out == kUntouched);

    QVERIFY(QDir(dir.path()).mkdir("folder.pi"));
    // On Unix a folder can be opened for reading and fails only at the first read, so the reader's
    // own plain message is expected here.
    QVERIFY(!readSavedCalculationFile(FilePath::fromText(dir.filePath("folder.pi")), out, &error));
    QCOMPARE(error, QStringLiteral("It is a folder"));
    QVERIFY(out == kUntouched);

#ifdef Q_OS_UNIX
    // Root may read the file whatever its mode says, so this part would fail for the wrong reason
    // there.
    if (::geteuid() != 0) {
        const QString locked = dir.filePath("locked.pi");
        putFile(locked, "3.1\n21\n");
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        QVERIFY(!readSavedCalculationFile(FilePath::fromText(locked), out, &error));
        QCOMPARE(error, QStringLiteral("Permission denied"));
        QVERIFY(out == kUntouched);
    }
#endif
}

void TestPiFile::pipeIsRefusedWithoutWaiting()
{
#ifdef Q_OS_UNIX
    // No writer ever opens this pipe: a reader that waited for one would hang the test.
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath("pipe.pi"));
    // A fifo opened for reading in the ordinary way blocks until someone opens the other end. The
    // reader has to find out what the path is without that wait.
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    SavedCalculation out = kUntouched;
    QString error;
    QVERIFY(!readSavedCalculationFile(FilePath::fromNative(fifo), out, &error));
    QCOMPARE(error, QStringLiteral("It is not a regular file"));
    QVERIFY(out == kUntouched);
#else
    QSKIP("pipes are a Unix matter");
#endif
}

void TestPiFile::saveReplacesWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("My Pi.pi");
    // The old file has 400 bytes and the new one 28, so writing over it without cutting it off
    // would leave old lines at the end.
    putFile(path, QByteArray("old\n").repeated(100));
    QString error;
    const SavedCalculation saved = calc("3.1", 5, "0:00:00:01", "01", "00", "00", "0");
    QVERIFY2(writeSavedCalculationFile(path, saved, &error), qPrintable(error));
    QCOMPARE(fileBytes(path), savedCalculationBytes(saved));
    // Hidden files are listed too, so a temporary file left beside the saved one would be seen.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"My Pi.pi"});
}

void TestPiFile::saveFailures()
{
    QTemporaryDir dir;
    const SavedCalculation saved = calc("3.1", 5, "", "", "", "", "");
    QString error;

    QVERIFY(QDir(dir.path()).mkdir("folder.pi"));
    // The name is taken by a folder. The save must report an error and leave the folder in place.
    QVERIFY(!writeSavedCalculationFile(dir.filePath("folder.pi"), saved, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(dir.filePath("folder.pi")).isDir());

    error.clear();
    QVERIFY(!writeSavedCalculationFile(dir.filePath("no such folder/x.pi"), saved, &error));
    QVERIFY(!error.isEmpty());

    // Neither failure may leave a file behind, and the missing folder must not have been made on
    // the way.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"folder.pi"});
}

void TestPiFile::saveFailureKeepsOldFile()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    const QString path = dir.filePath("old.pi");
    const QByteArray old("3.14\n9\n0:00:00:02\n02\n00\n00\n0\n");
    putFile(path, old);
    const SavedCalculation saved = calc("3.1415926535897", 1001, "0:00:10:00", "00", "10", "00", "0");
    QString error;

    // Root could write to the folder all the same, so this part runs for ordinary users only.
    if (::geteuid() != 0) {
        // A folder the user may not write to.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(!writeSavedCalculationFile(path, saved, &error));
        QVERIFY(!error.isEmpty());
        // The folder is made writable again before the old bytes are checked, so that a failure
        // there doesn't keep QTemporaryDir from removing it.
        QVERIFY(QFile::setPermissions(dir.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QCOMPARE(fileBytes(path), old);
    }

    // A full disk, as the file-size limit makes it look to the writer (root is not exempt).
    struct rlimit saved_limit;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write beyond the limit fails
    // with an error instead, which is the case that the save has to handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved_limit;
    // Only the soft limit goes down, because an ordinary user could not raise the hard limit
    // again. The save needs 43 bytes, so it is stopped after the eighth.
    tiny.rlim_cur = 8;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    error.clear();
    const bool written = writeSavedCalculationFile(path, saved, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved_limit);
    // The limit and the signal are put back before any check, because a failing check returns at
    // once and the low limit would then hit whatever the process writes next, a log file included.
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.pi"});
#else
    QSKIP("needs Unix file-size limits");
#endif
}

void TestPiFile::utf16Reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<SavedCalculation>("expected");
    const QString e;
    const QChar fffd(QChar::ReplacementCharacter);
    const QString saved = QStringLiteral("3.1415926535897931\n21\n0:00:00:05\n05\n00\n00\n0\n");
    const SavedCalculation savedCalc = calc("3.1415926535897931", 21, "0:00:00:05", "05", "00", "00", "0");
    // Units whose bytes are those of "\n" and "\r": only whole units end a line.
    const QString lineEndBytes = QString(QChar(0x0A0D)) + QChar(0x0D0A) + QChar(0x010A) + QChar(0x0D00);
    const QString pair = QString::fromUtf8("\xF0\x9D\x9C\x8B"); // U+1D70B, a surrogate pair

    // The same rows run in both byte orders, so a mistake in one order shows up by its name, "le"
    // or "be".
    for (const bool big : {false, true}) {
        const char *order = big ? "be" : "le";
        QTest::addRow("%s: saved file", order) << utf16File(saved, big) << savedCalc;
        QTest::addRow("%s: fresh window", order)
            << utf16File("4\n1\n0:00:00:00\n\n\n\n\n", big) << calc("4", 1, "0:00:00:00", e, e, e, e);
        QTest::addRow("%s: crlf", order) << utf16File(QString(saved).replace("\n", "\r\n"), big) << savedCalc;
        QTest::addRow("%s: cr", order) << utf16File(QString(saved).replace("\n", "\r"), big) << savedCalc;
        QTest::addRow("%s: empty lines by every ending", order)
            << utf16File("a\n\nb\r\n\r\nc\r\rd", big) << calc("a", 0, "b", e, "c", e, "d");
        QTest::addRow("%s: no final line end", order) << utf16File(saved.chopped(1), big) << savedCalc;
        QTest::addRow("%s: eight and more lines", order) << utf16File(saved + "eight\nnine\n", big) << savedCalc;
        QTest::addRow("%s: three lines", order) << utf16File("3.1\n21\nc\n", big) << calc("3.1", 21, "c", e, e, e, e);
        QTest::addRow("%s: the mark alone", order) << utf16File(e, big) << calc(e, 0, e, e, e, e, e);
        QTest::addRow("%s: beyond ascii", order)
            << utf16File("π ≈ 3.14 " + pair + "\n21\n", big) << calc("π ≈ 3.14 " + pair, 21, e, e, e, e, e);
        QTest::addRow("%s: units holding line-end bytes", order)
            << utf16File(lineEndBytes + "\n21\n", big) << calc(lineEndBytes, 21, e, e, e, e, e);
        QTest::addRow("%s: lone high surrogate before a line end", order)
            << utf16File(QString("3.1") + QChar(0xD835) + "\n21\n", big)
            << calc(QString("3.1") + fffd, 21, e, e, e, e, e);
        QTest::addRow("%s: lone low surrogate", order)
            << utf16File(QString(QChar(0xDC0B)) + "x\n21\n", big) << calc(QString(fffd) + "x", 21, e, e, e, e, e);
        // Each half is invalid by itself in this order, so there are two replacement characters
        // and not one.
        QTest::addRow("%s: surrogates the wrong way round", order)
            << utf16File(QString(QChar(0xDC0B)) + QChar(0xD835) + "\n", big)
            << calc(QString(2, fffd), 0, e, e, e, e, e);
        // Nothing follows the last unit, so the reader must give out the unfinished half when the
        // data ends and not drop it.
        QTest::addRow("%s: high surrogate at the very end", order)
            << utf16File(QString("1\n2\n3\n4\n5\n6\n7") + QChar(0xD835), big)
            << calc("1", 2, "3", "4", "5", "6", QString("7") + fffd);
        QTest::addRow("%s: a second mark is text", order) << utf16File(QString(QChar(0xFEFF)) + "3.1\n21\n", big)
                                                          << calc(QString(QChar(0xFEFF)) + "3.1", 21, e, e, e, e, e);
        QTest::addRow("%s: the utf-8 mark's letters are text", order)
            << utf16File(QString::fromLatin1("\xEF\xBB\xBF") + "3\n", big)
            << calc(QString::fromLatin1("\xEF\xBB\xBF") + "3", 0, e, e, e, e, e);
        QTest::addRow("%s: nul kept", order) << utf16File(QString("4") + QChar(0) + "x\n21\n", big)
                                             << calc(QString("4") + QChar(0) + "x", 21, e, e, e, e, e);
        QTest::addRow("%s: odd last byte in line 7", order)
            << utf16File("1\n2\n3\n4\n5\n6\n7", big) + "\x41" << calc("1", 2, "3", "4", "5", "6", QString("7") + fffd);
        QTest::addRow("%s: odd last byte after line 7", order)
            << utf16File("1\n2\n3\n4\n5\n6\n7\n", big) + "\x41" << calc("1", 2, "3", "4", "5", "6", "7");
        QTest::addRow("%s: odd byte alone after the mark", order)
            << utf16File(e, big) + "\x33" << calc(QString(fffd), 0, e, e, e, e, e);
    }
    // The marks of UTF-32 begin the same way; these are not them.
    QTest::newRow("le: first letter U+0100")
        << QByteArray("\xFF\xFE\x00\x01\n\x00", 6) << calc(QString(QChar(0x0100)), 0, e, e, e, e, e);
    // The file ends before it can be told apart from UTF-32 by a fourth byte. It counts as UTF-16
    // with half a unit after the mark.
    QTest::newRow("le: three bytes") << QByteArray("\xFF\xFE\x00", 3) << calc(QString(fffd), 0, e, e, e, e, e);
    QTest::newRow("be: two nuls after the mark")
        << QByteArray("\xFE\xFF\x00\x00", 4) << calc(QString(QChar(0)), 0, e, e, e, e, e);
}

void TestPiFile::utf16Reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(SavedCalculation, expected);
    // In pieces too, so that units and the mark fall across reads.
    const qint64 reads = readsWholeAndInPieces(bytes, expected);
    if (!QTest::currentTestFailed())
        QVERIFY(reads > bytes.size() / 3);
}

void TestPiFile::utf32IsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The literal is split because "\0" followed by "3" would be read as one octal escape. The
    // length is given because of the nuls.
    QTest::newRow("le") << QByteArray("\xFF\xFE\0\0"
                                      "3\0\0\0\n\0\0\0",
                                      12);
    QTest::newRow("be") << QByteArray("\0\0\xFE\xFF"
                                      "\0\0\0"
                                      "3\0\0\0\n",
                                      12);
    QTest::newRow("le, the mark alone") << QByteArray("\xFF\xFE\0\0", 4);
    QTest::newRow("be, the mark alone") << QByteArray("\0\0\xFE\xFF", 4);
}

void TestPiFile::utf32IsRefused()
{
    // Read as UTF-16 or UTF-8 it would be letters and nuls: better a word than garbage.
    QFETCH(QByteArray, bytes);
    SavedCalculation out = kUntouched;
    QString error;
    // The rows with the mark alone show that the first four bytes are enough for a refusal, even
    // with no text after them.
    QVERIFY(!readBytes(bytes, out, &error));
    QCOMPARE(error, QStringLiteral("It is UTF-32 text; only UTF-8 and UTF-16 files are read"));
    QVERIFY(out == kUntouched);

    // In pieces the four bytes of the mark come in at least three reads, so the decision can't
    // rest on what the first read brings.
    TrickleDevice trickle(bytes);
    QVERIFY(!readSavedCalculation(trickle, out, &error));
    QVERIFY(out == kUntouched);
}

namespace {
// Its written form has 43 bytes and starts with "3.14", longer than the limits of 8 and 4 bytes
// that cut the saves short.
const SavedCalculation kSaved = calc("3.1415926535897", 1001, "0:00:10:00", "00", "10", "00", "0");
const QByteArray kOld("3.14\n9\n0:00:00:02\n02\n00\n00\n0\n");

// Puts the way of saving into a row's name, so that a failure says which of the two ways it came
// from.
const char *wayName(bool unnamed)
{
    return unnamed ? "unnamed" : "named";
}

// The tables ask this on every platform, so it has to exist where there is no user number to look
// at, and it is false there.
bool runningAsRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}
} // namespace

void TestPiFile::savePermissions_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<int>("oldMode"); // -1: no file there yet
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("mode");
    for (const bool unnamed : {true, false}) {
        const char *way = wayName(unnamed);
        // A new file starts from 0666 and loses the umask's bits: 022 leaves 0644, 077 leaves 0600
        // and 002 leaves 0664.
        QTest::addRow("new file, umask 022, %s", way) << unnamed << -1 << false << 022 << 0644;
        QTest::addRow("new file, umask 077, %s", way) << unnamed << -1 << false << 077 << 0600;
        QTest::addRow("new file, umask 002, %s", way) << unnamed << -1 << false << 002 << 0664;
        QTest::addRow("replacing 0640, %s", way) << unnamed << 0640 << false << 022 << 0640;
        // The old file's mode wins over the umask. If the mask were applied again, 0604 under 077
        // would become 0600.
        QTest::addRow("replacing 0604 under umask 077, %s", way) << unnamed << 0604 << false << 077 << 0604;
        QTest::addRow("replacing 0755, %s", way) << unnamed << 0755 << false << 022 << 0755;
        // The opposite danger: treated as a new file under umask 0, a private file would become
        // 0666 and readable by everyone.
        QTest::addRow("replacing 0600 under umask 0, %s", way) << unnamed << 0600 << false << 0 << 0600;
        // Only root can save over another user's file and give it back.
        if (runningAsRoot())
            QTest::addRow("replacing another user's 0664, %s", way) << unnamed << 0664 << true << 022 << 0664;
    }
}

void TestPiFile::savePermissions()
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
        // The mode is set after the file is made, since what putFile gives depends on the umask of
        // the process.
        setMode(path, mode_t(oldMode));
        if (otherOwner)
            QCOMPARE(::chown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser), 0);
    }
    const SaveWay way(unnamed);
    // The fetched variable hides the function of the same name, hence the "::". The umask holds
    // for the whole process and is put back right after the save, before a check can return.
    const mode_t umaskBefore = ::umask(mode_t(umask));
    QString error;
    const bool saved = writeSavedCalculationFile(path, kSaved, &error);
    ::umask(umaskBefore);
    QVERIFY2(saved, qPrintable(error));
    QCOMPARE(fileBytes(path), savedCalculationBytes(kSaved));
    QCOMPARE(int(modeOf(path)), mode);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Saving by way of a new file would make the saver its owner. For another user's file the save
    // therefore has to hand the ownership back, and the group with it.
    QCOMPARE(st.st_uid, otherOwner ? kOtherUser : ::geteuid());
    if (otherOwner)
        QCOMPARE(st.st_gid, gid_t(kOtherUser));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"My Pi.pi"});
#else
    QSKIP("Unix permissions");
#endif
}

void TestPiFile::failedSaveLeavesNothing_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sizeLimit");
    QTest::addColumn<QString>("error");
    for (const bool unnamed : {true, false}) {
        const char *way = wayName(unnamed);
        // Putting a new file in the pipe's place would succeed and destroy the pipe; tree would
        // then show "file" where it showed "pipe".
        QTest::addRow("target is a pipe, %s", way) << unnamed << "pipe.pi" << false << "It is not a regular file";
        QTest::addRow("file-size limit, %s", way) << unnamed << "old.pi" << true << "File too large";
        QTest::addRow("file-size limit, new file, %s", way) << unnamed << "new.pi" << true << "File too large";
    }
}

void TestPiFile::failedSaveLeavesNothing()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, unnamed);
    QFETCH(QString, name);
    QFETCH(bool, sizeLimit);
    QFETCH(QString, error);
    QTemporaryDir dir;
    putFile(dir.filePath("old.pi"), kOld);
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe.pi")).constData(), 0600), 0);
    // Taken after the setup and before the save, so any difference later comes from the save.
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
        // The same 43 bytes against a limit of 8: the save fails with part of the data written,
        // when a temporary file already exists.
        tiny.rlim_cur = 8;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        saved = writeSavedCalculationFile(dir.filePath(name), kSaved, &reason);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, handler);
    } else {
        saved = writeSavedCalculationFile(dir.filePath(name), kSaved, &reason);
    }
    QVERIFY(!saved);
    // The reason must be the one from the failed write and not from the clearing up after it,
    // which could replace the system's last error.
    QCOMPARE(reason, error);
    QCOMPARE(tree(dir.path()), before);
#else
    QSKIP("Unix files");
#endif
}

void TestPiFile::readOnlyPlacesFailCleanly_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<bool>("readOnlyFolder"); // else the file is read-only
    for (const bool unnamed : {true, false}) {
        QTest::addRow("read-only folder, %s", wayName(unnamed)) << unnamed << true;
        QTest::addRow("read-only file, %s", wayName(unnamed)) << unnamed << false;
    }
}

void TestPiFile::readOnlyPlacesFailCleanly()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, unnamed);
    QFETCH(bool, readOnlyFolder);
    QTemporaryDir top;
    // QTemporaryDir makes its folder for the owner alone, and without this the save would be
    // refused here and not at the place under test.
    setMode(top.path(), 0755); // as root, the save runs as a user who must reach the folder
    const QString folder = top.filePath("folder");
    QVERIFY(QDir(top.path()).mkdir("folder"));
    const QString path = folder + "/old.pi";
    putFile(path, kOld);
    // In the read-only folder anyone may write the file, so that only the folder stands in the way.
    setMode(path, readOnlyFolder ? 0666 : 0444);
    // In the other case the folder is open to everyone and the file is 0444. Replacing the file by
    // a new one needs rights to the folder only, so the refusal has to come from a look at the
    // file itself.
    setMode(folder, readOnlyFolder ? 0555 : 0777);
    const auto before = tree(top.path());

    // Set before the fork inside saveAsOrdinaryUser, so the child takes over the chosen way.
    const SaveWay way(unnamed);
    QString error;
    const bool saved = saveAsOrdinaryUser(path, kSaved, &error);
    const auto after = tree(top.path());
    // The folder is made writable again before the checks, so that QTemporaryDir can remove it
    // even if one of them returns early.
    setMode(folder, 0755);
    QVERIFY(!saved);
    QCOMPARE(error, QStringLiteral("Permission denied"));
    QCOMPARE(after, before);
#else
    QSKIP("Unix permissions");
#endif
}

void TestPiFile::saveThroughLinks_data()
{
    // Beside the links: real.pi and sub/real.pi (0640), the folder dir.pi and the sticky,
    // world-writable folder shared. A link is "name>target"; "$" in a target is the test's folder,
    // and a trailing "!" gives the link to another user.
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written"); // the file that then holds the save; empty when it fails
    QTest::addColumn<QString>("error");
    const QString none;
    QTest::newRow("link to a file") << QStringList{"link.pi>real.pi"} << "link.pi"
                                    << "real.pi" << none;
    QTest::newRow("chain of links") << QStringList{"b.pi>real.pi", "a.pi>b.pi"} << "a.pi"
                                    << "real.pi" << none;
    QTest::newRow("link into another folder") << QStringList{"link.pi>sub/real.pi"} << "link.pi"
                                              << "sub/real.pi" << none;
    QTest::newRow("link from another folder") << QStringList{"sub/link.pi>../real.pi"} << "sub/link.pi"
                                              << "real.pi" << none;
    QTest::newRow("absolute link") << QStringList{"link.pi>$/sub/real.pi"} << "link.pi"
                                   << "sub/real.pi" << none;
    // The target doesn't exist yet. The save must make it where the link points and keep the link,
    // not put a file in the link's place.
    QTest::newRow("dangling link makes its file") << QStringList{"link.pi>made.pi"} << "link.pi"
                                                  << "made.pi" << none;
    QTest::newRow("links in a loop") << QStringList{"a.pi>b.pi", "b.pi>a.pi"} << "a.pi" << none
                                     << "Too many levels of symbolic links";
    QTest::newRow("link to a folder") << QStringList{"link.pi>dir.pi"} << "link.pi" << none
                                      << "Filename refers to a directory";
    // With the next row this shows that the link's owner decides: in a sticky folder that everyone
    // may write to, one's own link is followed and another user's is refused.
    QTest::newRow("own link in a shared folder") << QStringList{"shared/link.pi>../real.pi"} << "shared/link.pi"
                                                 << "real.pi" << none;
    // Only root can make a link that belongs to someone else.
    if (runningAsRoot())
        QTest::newRow("another user's link in a shared folder")
            << QStringList{"shared/link.pi>../real.pi!"} << "shared/link.pi" << none << "Permission denied";
}

void TestPiFile::saveThroughLinks()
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
    // The leading 1 is the sticky bit, as on /tmp: anyone may add entries, but apart from the
    // folder's owner and root each user may remove only their own.
    setMode(dir.filePath("shared"), 01777);
    for (const char *file : {"real.pi", "sub/real.pi"}) {
        putFile(dir.filePath(file), kOld);
        setMode(dir.filePath(file), 0640);
    }
    // The string is copied because the mark for another owner is cut off below.
    // "shared/link.pi>../real.pi!" becomes the link shared/link.pi with the target "../real.pi",
    // owned by the other user.
    for (QString link : links) {
        const bool other = link.endsWith('!');
        link.chop(other ? 1 : 0);
        const QString from = dir.filePath(link.section('>', 0, 0));
        const QString to = link.section('>', 1).replace("$", dir.path());
        const QByteArray native = QFile::encodeName(from);
        // The target comes first and is stored as it stands. A relative one counts from the link's
        // own folder, so "../real.pi" in shared is the real.pi at the top.
        QCOMPARE(::symlink(QFile::encodeName(to).constData(), native.constData()), 0);
        if (other)
            QCOMPARE(::lchown(native.constData(), kOtherUser, kOtherUser), 0);
    }
    // The expected listing starts as the state before the save, with one entry changed below. The
    // links stay in it as links, so a save that replaced one by a file would fail the comparison.
    auto expected = tree(dir.path());
    if (!written.isEmpty()) {
        // A file that was there keeps its mode; a new one has the umask's.
        const mode_t mode = expected.contains(written) ? 0640 : 0644;
        expected[written] = fileEntry(mode, savedCalculationBytes(kSaved));
    }

    // Fixed so that the 0644 expected above doesn't depend on how the tests were started.
    const mode_t umaskBefore = ::umask(022);
    QString reason;
    const bool saved = writeSavedCalculationFile(dir.filePath(name), kSaved, &reason);
    ::umask(umaskBefore);
    QCOMPARE(saved, error.isEmpty());
    // On success the reason must have stayed empty, not just the return value be true.
    QCOMPARE(reason, saved ? QString() : error);
    QCOMPARE(tree(dir.path()), expected);
#else
    QSKIP("Unix links");
#endif
}

void TestPiFile::killedSaveLeavesNothing_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("unnamed") << true;
    QTest::newRow("named") << false;
}

void TestPiFile::killedSaveLeavesNothing()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, unnamed);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.pi");
    putFile(path, kOld);
    // Without such files the save would take the named way, and this row would fail over a
    // leftover file, so the cause is named first.
    if (unnamed)
        QVERIFY2(
            makesUnnamedFiles(dir.path()),
            "the temporary folder's file system makes no unnamed files (O_TMPFILE): saves there take the named way");
    const SaveWay way(unnamed);

    // The limit and the signal are changed in the child only, so the parent has nothing to put
    // back. The child does inherit the way of saving set above.
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        // The child dies in the middle of writing: past its first bytes the file-size limit raises
        // SIGXFSZ, whose default action ends it there, with no chance to clean up, as kill -9
        // would. (A handler that waited to be killed would not do: a sanitizer's runtime defers
        // caught signals, and the save would clean up first.)
        ::prctl(PR_SET_DUMPABLE, 0); // and leave no core
        // An ignored signal stays ignored across a fork, and the write would then merely fail. The
        // default action has to be set for the child to die here.
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit limit;
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // The first write gets four bytes out, and the next one raises the signal.
        limit.rlim_cur = 4;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString error;
        // If the save returns at all, the child ends with 1, and the parent's check for a signal
        // fails. Leaving by _exit skips the destructors, so the child doesn't remove the folder
        // that the parent still needs.
        writeSavedCalculationFile(path, kSaved, &error);
        ::_exit(1); // it was not stopped
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ, "the save was not stopped half-way");

    // In both ways the old file must be whole, since the new data goes to another file until it is
    // complete.
    QCOMPARE(fileBytes(path), kOld);
    const QStringList after =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (unnamed) {
        QCOMPARE(after, QStringList{"old.pi"});
    } else {
        // Where there are no unnamed files a kill leaves the temporary file behind: the same check
        // sees it, so its silence above means something.
        QCOMPARE(after.size(), 2);
        // The listing is sorted by name, and "old.pi" comes before the longer name that starts
        // with it, so first() and last() tell the two apart.
        QCOMPARE(after.first(), QStringLiteral("old.pi"));
        QVERIFY2(QRegularExpression("^old\\.pi\\.[A-Za-z0-9]{6}$").match(after.last()).hasMatch(),
                 qPrintable(after.last()));
        // The leftover holds "3.14", the four bytes that the limit let through, which shows that
        // the child died while writing and not before or after.
        QCOMPARE(fileBytes(dir.filePath(after.last())), savedCalculationBytes(kSaved).left(4));
    }
#else
    QSKIP("Unix processes");
#endif
}

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the moc output, which a Q_OBJECT class declared in a source file needs in order to link.
QTEST_GUILESS_MAIN(TestPiFile)
#include "test_pifile.moc"
