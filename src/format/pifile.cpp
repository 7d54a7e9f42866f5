#include "format/pifile.h"

#include "core/numtext.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>
#include <QSaveFile>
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
    return startsWithNumber(text) || text == u"INF" || text == u"-INF" || text == u"NAN";
}

} // namespace

#ifdef Q_OS_UNIX
namespace {

std::atomic<bool> g_unnamedAllowed{true};

bool fail(QString *error, int err)
{
    if (error)
        *error = qt_error_string(err);
    return false;
}

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// A descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// The file a path leads to once symbolic links are followed: its folder and its name there.
struct Target {
    QByteArray folder;
    QByteArray name;
    bool exists = false;
    struct stat st = {}; // the existing file's
};

void splitPath(const QByteArray &path, QByteArray &folder, QByteArray &name)
{
    const qsizetype slash = path.lastIndexOf('/');
    folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    name = path.mid(slash + 1);
}

// The kernel follows a link in a sticky, world-writable folder (as /tmp) only when the link is the
// follower's or the folder owner's; we resolve links ourselves and must keep that rule, or a link
// planted there by another user would make a save replace any file of ours.
bool mayFollow(const QByteArray &folder, const struct stat &link)
{
    struct stat st;
    if (::stat(folder.constData(), &st) != 0)
        return true; // the steps that need the folder will tell
    const bool shared = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == st.st_uid;
}

bool resolveTarget(QByteArray path, Target &target, QString *error)
{
    constexpr int kMaxLinks = 40; // as many as the kernel follows
    for (int links = 0;; ++links) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0) {
            if (errno != ENOENT)
                return fail(error, errno);
            splitPath(path, target.folder, target.name);
            return !target.name.isEmpty() || fail(error, ENOENT);
        }
        if (S_ISLNK(st.st_mode)) {
            // Followed, so that the file the link leads to is replaced and the link stays.
            QByteArray folder, name;
            splitPath(path, folder, name);
            if (links == kMaxLinks)
                return fail(error, ELOOP);
            if (!mayFollow(folder, st))
                return fail(error, EACCES);
            char to[PATH_MAX];
            const ssize_t n = ::readlink(path.constData(), to, sizeof to);
            if (n < 0)
                return fail(error, errno);
            if (n == 0 || n == ssize_t(sizeof to))
                return fail(error, n == 0 ? ENOENT : ENAMETOOLONG);
            path = to[0] == '/' ? QByteArray(to, n) : folder + '/' + QByteArray(to, n);
            continue;
        }
        if (S_ISDIR(st.st_mode))
            return fail(error,
                        QCoreApplication::translate("zirvo::SavedCalculation", "Filename refers to a directory"));
        // Renaming over a pipe or a device would replace it rather than write to it.
        if (!S_ISREG(st.st_mode))
            return fail(error, QCoreApplication::translate("zirvo::SavedCalculation", "It is not a regular file"));
        splitPath(path, target.folder, target.name);
        target.exists = true;
        target.st = st;
        return true;
    }
}

// A free name beside the target for a file on its way there.
QByteArray temporaryName(const QByteArray &name)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray temp = name.left(NAME_MAX - 7) + '.';
    for (int i = 0; i < 6; ++i)
        temp += kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters - 1))];
    return temp;
}

// Removes the temporary name, unless something else has taken it meanwhile.
void removeOwn(int dir, const QByteArray &name, int file)
{
    struct stat mine, there;
    if (::fstat(file, &mine) == 0 && ::fstatat(dir, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        mine.st_dev == there.st_dev && mine.st_ino == there.st_ino)
        ::unlinkat(dir, name.constData(), 0);
}

// The new file's owner, permissions and bytes, on the disk before it gets the target's name.
bool fill(int file, const Target &target, const QByteArray &bytes, QString *error)
{
    if (target.exists) {
        // Kept where the system lets us: only root may give the file to another user, only a
        // member of a group to that group, and some file systems have neither.
        if (::fchown(file, target.st.st_uid, target.st.st_gid) != 0)
            (void)!::fchown(file, uid_t(-1), target.st.st_gid);
        (void)::fchmod(file, target.st.st_mode & 0777);
    }
    // Every write checked: a write that hits a full disk half-way must fail the save, or a cut-off
    // file would take the place of the old one.
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(file, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(error, n < 0 ? errno : EIO);
        done += n;
    }
    // EINVAL: this file system has nothing to flush.
    if (::fsync(file) != 0 && errno != EINVAL)
        return fail(error, errno);
    return true;
}

// The folder entry made by the rename, on the disk: without it a power cut can take the save back.
bool syncFolder(int dir, bool readable, int file, QString *error)
{
    // A folder that may be written but not read cannot be opened to be flushed on its own; its
    // file system is flushed whole instead.
#ifdef O_PATH
    const int result = readable ? ::fsync(dir) : ::syncfs(file);
#else
    Q_UNUSED(readable);
    Q_UNUSED(file);
    const int result = ::fsync(dir);
#endif
    const int err = errno;
    if (result == 0 || err == EINVAL)
        return true;
    return fail(error, QCoreApplication::translate("zirvo::SavedCalculation", "%1 while writing the folder to the disk")
                           .arg(qt_error_string(err)));
}

enum class Outcome { Done, Failed, Unsupported };

struct Folder {
    int fd;
    bool readable;
};

#ifdef O_TMPFILE
// Gives the unnamed file a name: 0, the errno of the failure, or -1 when this system cannot name
// such a file at all.
int linkUnnamed(int file, int dir, const QByteArray &name)
{
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", file);
    if (::linkat(AT_FDCWD, proc, dir, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int err = errno;
    if (err != ENOENT || ::access("/proc/self/fd", F_OK) == 0)
        return err;
    // No /proc: linking the descriptor itself needs a capability that not every user has.
    if (::linkat(file, "", dir, name.constData(), AT_EMPTY_PATH) == 0)
        return 0;
    return errno == EPERM || errno == ENOENT ? -1 : errno;
}

// The file is written with no name, so a crash or a kill leaves nothing behind; it gets the
// target's name only when complete (for an existing target, a temporary name for the moment of
// the rename).
Outcome saveUnnamed(const Folder &folder, const Target &target, const QByteArray &bytes, QString *error)
{
    Descriptor file(::openat(folder.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, target.exists ? 0600 : 0666));
    if (file.get() < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return Outcome::Unsupported;
        fail(error, errno);
        return Outcome::Failed;
    }
    if (!fill(file.get(), target, bytes, error))
        return Outcome::Failed;
    if (!target.exists) {
        const int err = linkUnnamed(file.get(), folder.fd, target.name);
        if (err == 0)
            return syncFolder(folder.fd, folder.readable, file.get(), error) ? Outcome::Done : Outcome::Failed;
        if (err < 0)
            return Outcome::Unsupported;
        if (err != EEXIST) {
            fail(error, err);
            return Outcome::Failed;
        }
        // Made by someone else meanwhile: replaced, as it would have been a moment later.
    }
    QByteArray temp;
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        temp = temporaryName(target.name);
        err = linkUnnamed(file.get(), folder.fd, temp);
    }
    if (err < 0)
        return Outcome::Unsupported;
    if (err == 0 && ::renameat(folder.fd, temp.constData(), folder.fd, target.name.constData()) != 0) {
        err = errno;
        removeOwn(folder.fd, temp, file.get());
    }
    if (err != 0) {
        fail(error, err);
        return Outcome::Failed;
    }
    return syncFolder(folder.fd, folder.readable, file.get(), error) ? Outcome::Done : Outcome::Failed;
}
#endif

// Where files cannot be unnamed: a temporary file beside the target, renamed over it when
// complete and removed on failure. Only a crash or a kill while writing can leave it behind.
Outcome saveNamed(const Folder &folder, const Target &target, const QByteArray &bytes, QString *error)
{
    QByteArray temp;
    Descriptor file;
    for (int attempt = 0; attempt < 100 && file.get() < 0; ++attempt) {
        temp = temporaryName(target.name);
        file.reset(::openat(folder.fd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            target.exists ? 0600 : 0666));
        if (file.get() < 0 && errno != EEXIST) {
            fail(error, errno);
            return Outcome::Failed;
        }
    }
    if (file.get() < 0) {
        fail(error, EEXIST);
        return Outcome::Failed;
    }
    bool ok = fill(file.get(), target, bytes, error);
    if (ok && ::renameat(folder.fd, temp.constData(), folder.fd, target.name.constData()) != 0)
        ok = fail(error, errno);
    if (!ok) {
        removeOwn(folder.fd, temp, file.get());
        return Outcome::Failed;
    }
    return syncFolder(folder.fd, folder.readable, file.get(), error) ? Outcome::Done : Outcome::Failed;
}

} // namespace
#endif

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
            if (*encoding == Encoding::Utf32) {
                if (error)
                    *error = QCoreApplication::translate("zirvo::SavedCalculation",
                                                         "It is UTF-32 text; only UTF-8 and UTF-16 files are read");
                return false;
            }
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
        if (got < 0) {
            if (error)
                *error = device.errorString();
            return false;
        }
        if (got == 0)
            atEnd = true;
        buffer.append(chunk.constData(), got);
    }
    const Units units(encoding.value_or(Encoding::Utf8), buffer, atEnd);
    if (used < 0 || units.bytes(used) > maxBytes) {
        if (error)
            *error = tooLongReason(maxBytes);
        return false;
    }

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
    if (notANumber != 0) {
        if (error)
            *error = QCoreApplication::translate("zirvo::SavedCalculation",
                                                 "It is not a saved calculation: its line %1 is not a number")
                         .arg(notANumber);
        return false;
    }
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
    return readCalculation(file, out, error);
}

bool writeSavedCalculationFile(const QString &path, const SavedCalculation &calc, QString *error)
{
#ifdef Q_OS_UNIX
    Target target;
    if (!resolveTarget(QFile::encodeName(path), target, error))
        return false;
    // Every step names the folder through one descriptor, so all of them act on the same folder
    // even if its path changes meanwhile.
    Folder folder{::open(target.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), true};
#ifdef O_PATH
    if (folder.fd < 0 && errno == EACCES)
        folder = {::open(target.folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC), false};
#endif
    if (folder.fd < 0)
        return fail(error, errno);
    const Descriptor folderFd(folder.fd);
    // A file its owner made read-only is left alone, although the folder would let it be replaced.
    if (target.exists && ::faccessat(folder.fd, target.name.constData(), W_OK, AT_EACCESS) != 0)
        return fail(error, errno);

    const QByteArray bytes = savedCalculationBytes(calc);
#ifdef O_TMPFILE
    if (g_unnamedAllowed) {
        const Outcome outcome = saveUnnamed(folder, target, bytes, error);
        if (outcome != Outcome::Unsupported)
            return outcome == Outcome::Done;
    }
#endif
    return saveNamed(folder, target, bytes, error) == Outcome::Done;
#else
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
#endif
}

void setUnnamedSaveFilesAllowed(bool allowed)
{
#ifdef Q_OS_UNIX
    g_unnamedAllowed = allowed;
#else
    Q_UNUSED(allowed);
#endif
}

} // namespace zirvo
