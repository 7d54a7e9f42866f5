// SPDX-License-Identifier: MIT
#include "format/pifile.h"

#include "engine/numtext.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QFile>
#include <QIODevice>
#include <QStringDecoder>
#include <QStringView>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zirvo {

namespace {

constexpr int kLines = 7;

// Every refusal ends the same way: the reason for the caller, when it asked, and false.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// How the bytes of a file are read as text, as its first bytes say.
enum class Encoding { Utf8, Utf16LE, Utf16BE, Utf32 };

// Four bytes, or the whole file when it is shorter, tell the encodings apart. A UTF-32 LE mark
// begins with the UTF-16 LE one: "FF FE 00 00" is taken as UTF-32, since as UTF-16 it would make
// line 1 start with a NUL. No valid UTF-8 starts with any of these marks (FE and FF never occur
// in it), so no UTF-8 file reads differently.
Encoding encodingOf(QByteArrayView head)
{
    if (head.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)) || head.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        return Encoding::Utf32;
    if (head.startsWith("\xFF\xFE"))
        return Encoding::Utf16LE;
    if (head.startsWith("\xFE\xFF"))
        return Encoding::Utf16BE;
    return Encoding::Utf8;
}

// The bytes read so far as a row of code units: each byte for UTF-8, each pair of bytes for UTF-16.
// A pair is only a unit once both bytes are there; at the end of the data an odd last byte is a
// unit of its own and reads as U+FFFD.
class Units {
public:
    Units(Encoding encoding, QByteArrayView data, bool atEnd) : m_encoding(encoding), m_data(data)
    {
        m_size = m_encoding == Encoding::Utf8 ? data.size() : data.size() / 2 + (atEnd ? data.size() % 2 : 0);
    }
    qsizetype size() const { return m_size; }
    char16_t operator[](qsizetype i) const
    {
        if (m_encoding == Encoding::Utf8)
            return static_cast<unsigned char>(m_data[i]);
        if (2 * i + 1 >= m_data.size())
            return QChar::ReplacementCharacter;
        const auto first = static_cast<unsigned char>(m_data[2 * i]);
        const auto second = static_cast<unsigned char>(m_data[2 * i + 1]);
        return m_encoding == Encoding::Utf16LE ? char16_t(first | second << 8) : char16_t(first << 8 | second);
    }
    // The bytes that the first n units take.
    qsizetype bytes(qsizetype n) const
    {
        return m_encoding == Encoding::Utf8 ? n : std::min<qsizetype>(2 * n, m_data.size());
    }
    // Units [start, start + length) as text. Invalid UTF-8 and unpaired UTF-16 surrogates become
    // U+FFFD, so that the text shown is the text saved again.
    QString text(qsizetype start, qsizetype length) const;

private:
    Encoding m_encoding;
    QByteArrayView m_data;
    qsizetype m_size;
};

QString Units::text(qsizetype start, qsizetype length) const
{
    if (m_encoding == Encoding::Utf8) {
        // Each line exactly as its bytes say: unlike QString::fromUtf8, keep a U+FEFF at its start.
        QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decode(m_data.sliced(start, length));
    }
    QString line;
    line.reserve(length);
    const qsizetype end = start + length;
    for (qsizetype i = start; i < end; ++i) {
        const char16_t unit = (*this)[i];
        if (QChar::isHighSurrogate(unit) && i + 1 < end && QChar::isLowSurrogate((*this)[i + 1])) {
            line += QChar(unit);
            line += QChar((*this)[++i]);
        } else if (QChar::isSurrogate(unit)) {
            line += QChar(QChar::ReplacementCharacter);
        } else {
            line += QChar(unit);
        }
    }
    return line;
}

// Finds the first seven lines in text that grows at its end, looking at every unit once.
class LineSplitter {
public:
    // How many units the seven lines take, line ends included, or -1 while the text stops before
    // the seventh line is complete and more may follow. A "\r" as the last unit read is undecided
    // until the next unit shows whether "\n" follows. At the end, missing lines are empty.
    qsizetype scan(const Units &units, bool atEnd);
    qsizetype start(int n) const { return m_start[n]; }
    qsizetype length(int n) const { return m_length[n]; }

private:
    int m_count = 0;
    qsizetype m_pos = 0;      // where the next line starts
    qsizetype m_searched = 0; // how far the next line has been searched for its end
    std::array<qsizetype, kLines> m_start{};
    std::array<qsizetype, kLines> m_length{};
};

qsizetype LineSplitter::scan(const Units &units, bool atEnd)
{
    const qsizetype size = units.size();
    while (m_count < kLines) {
        if (m_pos >= size && !atEnd)
            return -1;
        qsizetype end = std::max(m_searched, m_pos);
        while (end < size && units[end] != '\n' && units[end] != '\r')
            ++end;
        m_searched = end;
        qsizetype next = end;
        if (end == size) {
            if (!atEnd)
                return -1;
        } else {
            next = end + 1;
            if (units[end] == '\r') {
                if (next == size && !atEnd)
                    return -1;
                if (next < size && units[next] == '\n')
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

QString tooLongReason(qint64 maxBytes)
{
    if (maxBytes % (1024 * 1024) == 0)
        return QCoreApplication::translate("zirvo::SavedCalculation", "Its first seven lines are longer than %1 MiB")
            .arg(maxBytes / (1024 * 1024));
    return QCoreApplication::translate("zirvo::SavedCalculation", "Its first seven lines are longer than %1 bytes")
        .arg(maxBytes);
}

// A number, or the text piText gives a value beyond every double.
bool isApproximationText(const QString &text)
{
    return startsWithNumber(text) || isNonFinitePiText(text);
}

} // namespace

QByteArray savedCalculationBytes(const SavedCalculation &calc)
{
    const QString lines[kLines] = {
        calc.pi,      numberToText(static_cast<std::int64_t>(calc.tier)),
        calc.caption, calc.seconds,
        calc.minutes, calc.hours,
        calc.days,
    };
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    return bytes;
}

namespace {

// The seven lines; when onlyCalculations, a text whose line 1 or line 2 is not a number is refused.
bool readLines(QIODevice &device, SavedCalculation &out, QString *error, qint64 maxBytes, bool onlyCalculations)
{
    constexpr qint64 kChunk = 64 * 1024;
    QByteArray buffer;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    bool atEnd = false;
    std::optional<Encoding> encoding;
    LineSplitter splitter;
    qsizetype used = -1;
    for (;;) {
        if (!encoding && (buffer.size() >= 4 || atEnd)) {
            encoding = encodingOf(buffer);
            if (*encoding == Encoding::Utf32)
                return fail(error,
                            QCoreApplication::translate("zirvo::SavedCalculation",
                                                        "It is UTF-32 text; only UTF-8 and UTF-16 files are read"));
        }
        if (encoding) {
            used = splitter.scan(Units(*encoding, buffer, atEnd), atEnd);
            if (used >= 0)
                break;
        }
        if (buffer.size() > maxBytes)
            break;
        // One byte past the bound is enough to know that the lines do not fit.
        const qint64 room = maxBytes - buffer.size();
        const qint64 want = room < kChunk ? room + 1 : kChunk;
        const qint64 got = device.read(chunk.data(), want);
        if (got < 0)
            return fail(error, device.errorString());
        if (got == 0)
            atEnd = true;
        buffer.append(chunk.constData(), got);
    }
    const Units units(encoding.value_or(Encoding::Utf8), buffer, atEnd);
    if (used < 0 || units.bytes(used) > maxBytes)
        return fail(error, tooLongReason(maxBytes));

    // An editor may put a byte-order mark in front; kept, it would make line 1 read as 0. For UTF-16
    // it is always there, as the first unit.
    qsizetype firstStart = splitter.start(0);
    qsizetype firstLength = splitter.length(0);
    const qsizetype mark = *encoding != Encoding::Utf8 ? 1 : QByteArrayView(buffer).startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (firstLength >= mark) {
        firstStart += mark;
        firstLength -= mark;
    }
    const auto line = [&](int n) { return units.text(splitter.start(n), splitter.length(n)); };

    SavedCalculation calc;
    calc.pi = units.text(firstStart, firstLength);
    // Any other text would replace the run with a value and a denominator of 0, and lose it.
    const QString tierLine = line(1);
    const int notANumber = !onlyCalculations               ? 0
                           : !isApproximationText(calc.pi) ? 1
                           : !startsWithNumber(tierLine)   ? 2
                                                           : 0;
    if (notANumber != 0)
        return fail(error, QCoreApplication::translate("zirvo::SavedCalculation",
                                                       "It is not a saved calculation: its line %1 is not a number")
                               .arg(notANumber));
    calc.tier = textToInteger(tierLine);
    calc.caption = line(2);
    calc.seconds = line(3);
    calc.minutes = line(4);
    calc.hours = line(5);
    calc.days = line(6);
    out = calc;
    return true;
}

} // namespace

bool readSavedCalculation(QIODevice &device, SavedCalculation &out, QString *error, qint64 maxBytes)
{
    return readLines(device, out, error, maxBytes, false);
}

bool readCalculation(QIODevice &device, SavedCalculation &out, QString *error, qint64 maxBytes)
{
    return readLines(device, out, error, maxBytes, true);
}

bool readSavedCalculationFile(const FilePath &path, SavedCalculation &out, QString *error)
{
    QFile file;
#ifdef Q_OS_UNIX
    // No file's name holds a NUL; the system would read the name only up to it, another file's.
    if (path.native().contains('\0'))
        return fail(error, qt_error_string(ENOENT));
    // Opened without blocking and checked on the open descriptor: a pipe would otherwise wait for
    // a writer forever, and the check cannot be raced by a rename.
    const int fd = ::open(path.native().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(error, qt_error_string(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(error, qt_error_string(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(error, S_ISDIR(st.st_mode)
                               ? QCoreApplication::translate("zirvo::SavedCalculation", "It is a folder")
                               : QCoreApplication::translate("zirvo::SavedCalculation", "It is not a regular file"));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(error, file.errorString());
    }
#else
    file.setFileName(path.text());
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, file.errorString());
#endif
    return readCalculation(file, out, error);
}

bool writeSavedCalculationFile(const QString &path, const SavedCalculation &calc, QString *error)
{
    return writeFileDurably(path, savedCalculationBytes(calc), error);
}

} // namespace zirvo
