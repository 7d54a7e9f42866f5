#include "files/pifile.h"

#include "core/numtext.h"

#include <QByteArrayView>
#include <QCoreApplication>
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

// Finds the first seven lines in a buffer that grows at its end, looking at every byte once.
class LineSplitter {
public:
    // How many bytes the seven lines take, line ends included, or -1 while data stops before the
    // seventh line is complete and more may follow. A "\r" as the last byte read is undecided
    // until the next byte shows whether "\n" follows. At the end, missing lines are empty.
    qsizetype scan(QByteArrayView data, bool atEnd);
    QByteArrayView line(QByteArrayView data, int n) const { return data.sliced(m_start[n], m_length[n]); }

private:
    int m_count = 0;
    qsizetype m_pos = 0;      // where the next line starts
    qsizetype m_searched = 0; // how far the next line has been searched for its end
    std::array<qsizetype, kLines> m_start{};
    std::array<qsizetype, kLines> m_length{};
};

qsizetype LineSplitter::scan(QByteArrayView data, bool atEnd)
{
    const qsizetype size = data.size();
    while (m_count < kLines) {
        if (m_pos >= size && !atEnd)
            return -1;
        qsizetype end = std::max(m_searched, m_pos);
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        m_searched = end;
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
        m_start[m_count] = m_pos;
        m_length[m_count] = end - m_pos;
        ++m_count;
        m_pos = m_searched = next;
    }
    return m_pos;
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
        return QCoreApplication::translate("zirvo::SavedCalculation", "Its first seven lines are longer than %1 MiB")
            .arg(maxBytes / (1024 * 1024));
    return QCoreApplication::translate("zirvo::SavedCalculation", "Its first seven lines are longer than %1 bytes")
        .arg(maxBytes);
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
    QByteArray chunk(kChunk, Qt::Uninitialized);
    bool atEnd = false;
    LineSplitter splitter;
    qsizetype used = -1;
    for (;;) {
        used = splitter.scan(buffer, atEnd);
        if (used >= 0 || buffer.size() > maxBytes)
            break;
        // One byte past the bound is enough to know that the lines do not fit.
        const qint64 want = std::min<qint64>(kChunk, maxBytes + 1 - buffer.size());
        const qint64 got = device.read(chunk.data(), want);
        if (got < 0) {
            if (error)
                *error = device.errorString();
            return false;
        }
        if (got == 0)
            atEnd = true;
        buffer.append(chunk.constData(), got);
    }
    if (used < 0 || used > maxBytes) {
        if (error)
            *error = tooLongReason(maxBytes);
        return false;
    }

    QByteArrayView first = splitter.line(buffer, 0);
    // An editor may put a byte-order mark in front; kept, it would make line 1 read as 0.
    if (first.startsWith("\xEF\xBB\xBF"))
        first = first.sliced(3);

    SavedCalculation calc;
    calc.pi = decodeLine(first);
    calc.tier = textToInteger(decodeLine(splitter.line(buffer, 1)));
    calc.caption = decodeLine(splitter.line(buffer, 2));
    calc.seconds = decodeLine(splitter.line(buffer, 3));
    calc.minutes = decodeLine(splitter.line(buffer, 4));
    calc.hours = decodeLine(splitter.line(buffer, 5));
    calc.days = decodeLine(splitter.line(buffer, 6));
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
            *error = S_ISDIR(st.st_mode)
                         ? QCoreApplication::translate("zirvo::SavedCalculation", "It is a folder")
                         : QCoreApplication::translate("zirvo::SavedCalculation", "It is not a regular file");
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
