// SPDX-License-Identifier: MIT
#pragma once
// What the tests of the file format share: the calculations they read and write, devices that
// read as a file or a pipe would, and (on Unix) the folders and modes their saves leave behind.

#include "format/pifile.h"
#include "support/files.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

Q_DECLARE_METATYPE(zirvo::SavedCalculation)

namespace zirvo::test {

// Every line of a read calculation against what it should be, one comparison each so that a
// failure names the line.
inline void compareLines(const SavedCalculation &got, const SavedCalculation &want)
{
    QCOMPARE(got.pi, want.pi);
    QCOMPARE(got.tier, want.tier);
    QCOMPARE(got.caption, want.caption);
    QCOMPARE(got.seconds, want.seconds);
    QCOMPARE(got.minutes, want.minutes);
    QCOMPARE(got.hours, want.hours);
    QCOMPARE(got.days, want.days);
}

inline SavedCalculation calc(const QString &pi, qint64 tier, const QString &caption, const QString &s, const QString &m,
                             const QString &h, const QString &d)
{
    return SavedCalculation{pi, tier, caption, s, m, h, d};
}

inline bool readBytes(const QByteArray &bytes, SavedCalculation &out, QString *error = nullptr,
                      qint64 maxBytes = kMaxSavedCalculationBytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readSavedCalculation(buffer, out, error, maxBytes);
}

// A device that hands out its bytes a few at a time, as a pipe may: a line end, a UTF-16 unit
// or the byte-order mark then falls across two reads.
class TrickleDevice : public QIODevice {
public:
    explicit TrickleDevice(const QByteArray &data) : m_data(data) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    int reads() const { return m_reads; }

protected:
    qint64 readData(char *to, qint64 max) override
    {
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
inline QByteArray utf16File(const QString &text, bool bigEndian = false)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const auto high = char(c.unicode() >> 8);
        const auto low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

const SavedCalculation kUntouched = calc("untouched", 77, "x", "x", "x", "x", "x");

// Reads the bytes whole, then in pieces of one to three bytes: both give the expected lines.
// Returns how many reads the pieces took.
inline qint64 readsWholeAndInPieces(const QByteArray &bytes, const SavedCalculation &expected)
{
    SavedCalculation out = kUntouched;
    QString error;
    [&] { QVERIFY2(readBytes(bytes, out, &error), qPrintable(error)); }();
    if (QTest::currentTestFailed())
        return 0;
    compareLines(out, expected);
    if (QTest::currentTestFailed())
        return 0;
    TrickleDevice trickle(bytes);
    out = kUntouched;
    [&] { QVERIFY2(readSavedCalculation(trickle, out, &error), qPrintable(error)); }();
    if (QTest::currentTestFailed())
        return 0;
    compareLines(out, expected);
    return trickle.reads();
}

const SavedCalculation kSaved = calc("3.1415926535897", 1001, "0:00:10:00", "00", "10", "00", "0");
const QByteArray kOld("3.14\n9\n0:00:00:02\n02\n00\n00\n0\n");

inline bool runningAsRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

#ifdef Q_OS_UNIX
constexpr uid_t kOtherUser = 65534; // nobody: where root needs an ordinary user to be, or to own a file

// What a folder holds, everything under it by path: each file's mode and bytes, each link's
// target, each folder and pipe. Two listings are equal only if nothing was added, lost or changed.
inline QMap<QString, QByteArray> tree(const QString &root)
{
    QMap<QString, QByteArray> found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray native = QFile::encodeName(path);
        struct stat st;
        QByteArray &what = found[QDir(root).relativeFilePath(path)];
        if (::lstat(native.constData(), &st) != 0) {
            what = "gone";
        } else if (S_ISLNK(st.st_mode)) {
            char to[4096];
            const ssize_t n = ::readlink(native.constData(), to, sizeof to);
            what = "link to " + QByteArray(to, n < 0 ? 0 : n);
        } else if (S_ISREG(st.st_mode)) {
            what = "file " + QByteArray::number(st.st_mode & 07777, 8) + ": " + fileBytes(path);
        } else {
            what = S_ISDIR(st.st_mode) ? "folder" : S_ISFIFO(st.st_mode) ? "pipe" : "other";
        }
    }
    return found;
}

// Runs what as uid: in the test's own process when that is its uid, else in a child that gives up
// root first. What it reports, or why it could not run (which fails the case).
inline QByteArray asUser(uid_t uid, const std::function<QByteArray()> &what)
{
    if (uid == ::geteuid())
        return what();
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe to the child";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "no child";
    if (pid == 0) {
        ::close(fds[0]);
        QByteArray report = "the child could not become uid " + QByteArray::number(uid);
        if (::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 && ::setresuid(uid, uid, uid) == 0)
            report = what();
        (void)!::write(fds[1], report.constData(), size_t(report.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray report;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            report.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child did not end well";
    return report;
}

inline void setMode(const QString &path, mode_t mode)
{
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}
#endif

} // namespace zirvo::test
