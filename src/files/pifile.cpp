#include "files/pifile.h"

#include "core/numtext.h"

#include <QByteArrayView>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdint>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zirvo {

namespace {

constexpr int kLines = 7;
using Lines = std::array<QByteArrayView, kLines>;

// Splits the first seven lines off data. Returns how many bytes they take, line ends included,
// or -1 when data stops before the seventh line is complete and more may follow. A "\r" as the
// last byte read is undecided until the next byte shows whether "\n" follows.
qsizetype splitLines(QByteArrayView data, bool atEnd, Lines &lines)
{
    const qsizetype size = data.size();
    qsizetype pos = 0;
    for (int n = 0; n < kLines; ++n) {
        if (pos >= size) {
            if (!atEnd)
                return -1;
            lines[n] = QByteArrayView();
            continue;
        }
        qsizetype end = pos;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        qsizetype next = end;
        if (end == size) {
            if (!atEnd)
                return -1;
        } else {
            next = end + 1;
            if (data[end] == '\r') {
                if (next == size && !atEnd)
                    return -1;
                if (next < size && data[next] == '\n')
                    ++next;
            }
        }
        lines[n] = data.sliced(pos, end - pos);
        pos = next;
    }
    return pos;
}

// Each line exactly as its bytes say: unlike QString::fromUtf8, keep a U+FEFF at its start.
QString decodeLine(QByteArrayView line)
{
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(line);
}

QString tooLongReason(qint64 maxBytes)
{
    if (maxBytes % (1024 * 1024) == 0)
        return QStringLiteral("Its first seven lines are longer than %1 MiB").arg(maxBytes / (1024 * 1024));
    return QStringLiteral("Its first seven lines are longer than %1 bytes").arg(maxBytes);
}

} // namespace

QByteArray savedCalculationBytes(const SavedCalculation &calc)
{
    const QString lines[kLines] = {
        calc.pi,
        numberToText(static_cast<std::int64_t>(calc.tier)),
        calc.caption,
        calc.seconds,
        calc.minutes,
        calc.hours,
        calc.days,
    };
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    return bytes;
}

bool readSavedCalculation(QIODevice &device, SavedCalculation &out, QString *error, qint64 maxBytes)
{
    constexpr qint64 kChunk = 64 * 1024;
    QByteArray buffer;
    bool atEnd = false;
    Lines lines;
    qsizetype used = -1;
    for (;;) {
        used = splitLines(buffer, atEnd, lines);
        if (used >= 0 || buffer.size() > maxBytes)
            break;
        // One byte past the bound is enough to know that the lines do not fit.
        const qint64 want = std::min<qint64>(kChunk, maxBytes + 1 - buffer.size());
        const qsizetype old = buffer.size();
        buffer.resize(old + want);
        const qint64 got = device.read(buffer.data() + old, want);
        if (got < 0) {
            if (error)
                *error = device.errorString();
            return false;
        }
        buffer.resize(old + got);
        if (got == 0)
            atEnd = true;
    }
    if (used < 0 || used > maxBytes) {
        if (error)
            *error = tooLongReason(maxBytes);
        return false;
    }

    // An editor may put a byte-order mark in front; kept, it would make line 1 read as 0.
    if (lines[0].startsWith("\xEF\xBB\xBF"))
        lines[0] = lines[0].sliced(3);

    SavedCalculation calc;
    calc.pi = decodeLine(lines[0]);
    calc.tier = textToInteger(decodeLine(lines[1]));
    calc.caption = decodeLine(lines[2]);
    calc.seconds = decodeLine(lines[3]);
    calc.minutes = decodeLine(lines[4]);
    calc.hours = decodeLine(lines[5]);
    calc.days = decodeLine(lines[6]);
    out = calc;
    return true;
}

bool readSavedCalculationFile(const QString &path, SavedCalculation &out, QString *error)
{
    QFile file;
#ifdef Q_OS_UNIX
    // Opened without blocking and checked on the open descriptor: a pipe would otherwise wait for
    // a writer forever, and the check cannot be raced by a rename.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = qt_error_string(errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        if (error)
            *error = qt_error_string(err);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = S_ISDIR(st.st_mode) ? QStringLiteral("It is a folder")
                                         : QStringLiteral("It is not a regular file");
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return false;
    }
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
#endif
    return readSavedCalculation(file, out, error);
}

bool writeSavedCalculationFile(const QString &path, const SavedCalculation &calc, QString *error)
{
    // Unbuffered, and every write checked: a buffered flush that hits a full disk half-way reports
    // nothing, and the commit would then put a cut-off file in place of the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = savedCalculationBytes(calc);
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            if (error)
                *error = file.errorString();
            file.cancelWriting();
            return false;
        }
        done += n;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace zirvo
