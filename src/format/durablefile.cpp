// SPDX-License-Identifier: MIT
#include "format/durablefile.h"

#include "format/filepath.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include <atomic>
#include <climits>
#include <cstdio>
#include <functional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zirvo {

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

// The file a path leads to once symbolic links are followed: its name in the folder walked to.
struct Target {
    QByteArray name;
    bool exists = false;
    struct stat st = {}; // the existing file's
};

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
    return fail(error, QCoreApplication::translate("zirvo::DurableFile", "%1 while writing the folder to the disk")
                           .arg(qt_error_string(err)));
}

enum class Outcome { Done, Failed, Unsupported };

struct Folder {
    int fd;
    bool readable;
    const std::function<bool()> *mayCommit = nullptr;
};

// Asked last, just before the new file takes the target's name: a write given up by then leaves
// what was there as it was.
bool mayCommit(const Folder &folder, QString *error)
{
    if (!folder.mayCommit || !*folder.mayCommit || (*folder.mayCommit)())
        return true;
    return fail(error, ECANCELED);
}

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
    if (!mayCommit(folder, error))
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
    bool ok = fill(file.get(), target, bytes, error) && mayCommit(folder, error);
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

bool writeFileDurably(const QString &path, const QByteArray &bytes, QString *error,
                      const std::function<bool()> &mayCommit)
{
#ifdef Q_OS_UNIX
    // Links are followed part by part, another user's in a shared folder refused anywhere on the
    // way; every later step names the folder through the walk's descriptor, so all of them act on
    // the same folder even if its path changes meanwhile.
    WalkedPath walked;
    if (!walked.walk(QFile::encodeName(path), error))
        return false;
    Target target;
    target.name = walked.name();
    target.exists = walked.exists();
    target.st = walked.status();
    if (target.exists && S_ISDIR(target.st.st_mode))
        return fail(error, QCoreApplication::translate("zirvo::DurableFile", "Filename refers to a directory"));
    // Renaming over a pipe or a device would replace it rather than write to it.
    if (target.exists && !S_ISREG(target.st.st_mode))
        return fail(error, QCoreApplication::translate("zirvo::DurableFile", "It is not a regular file"));
    Folder folder{::openat(walked.folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC), true, &mayCommit};
    if (folder.fd < 0 && errno == EACCES)
        folder = {::fcntl(walked.folder(), F_DUPFD_CLOEXEC, 0), false, &mayCommit};
    if (folder.fd < 0)
        return fail(error, errno);
    const Descriptor folderFd(folder.fd);
    // A file its owner made read-only is left alone, although the folder would let it be replaced.
    if (target.exists && ::faccessat(folder.fd, target.name.constData(), W_OK, AT_EACCESS) != 0)
        return fail(error, errno);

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
    if (mayCommit && !mayCommit()) {
        file.cancelWriting();
        return false;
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
