// SPDX-License-Identifier: MIT
#include "format/filepath.h"

#include "engine/plaintext.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <climits>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#else
#include <QDir>
#endif

namespace zirvo {

FilePath FilePath::fromNative(QByteArray bytes)
{
    return FilePath(std::move(bytes));
}

FilePath FilePath::fromText(const QString &text)
{
    return FilePath(QFile::encodeName(text));
}

FilePath FilePath::fromFileUrl(const QUrl &url)
{
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return elsewhere(url.toEncoded());
    // Fully encoded, the path is ASCII; its escapes are the name's bytes, UTF-8 or not.
    return FilePath(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

FilePath FilePath::elsewhere(QByteArray address)
{
    return FilePath(std::move(address), true);
}

FilePath FilePath::workingFolder()
{
#ifdef Q_OS_UNIX
    // A folder's path may be longer than PATH_MAX; getcwd says so, and a larger buffer takes it.
    for (size_t size = 4096; size <= 1024 * 1024; size *= 4) {
        std::vector<char> buffer(size);
        if (::getcwd(buffer.data(), buffer.size()))
            return FilePath(QByteArray(buffer.data()));
        if (errno != ERANGE)
            break;
    }
    return FilePath();
#else
    return fromText(QDir::currentPath());
#endif
}

QString FilePath::text() const
{
    return QFile::decodeName(m_native);
}

bool FilePath::isText() const
{
    return QFile::encodeName(text()) == m_native;
}

FilePath FilePath::absolute(const FilePath &folder) const
{
    if (isElsewhere() || (!isAbsolute() && !folder.isAbsolute()))
        return *this;
    const QByteArray whole = isAbsolute() ? m_native : folder.m_native + '/' + m_native;
    QList<QByteArray> parts;
    for (const QByteArray &part : whole.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.isEmpty())
                parts.removeLast(); // above the root is the root
            continue;
        }
        parts.append(part);
    }
    return FilePath('/' + parts.join('/'));
}

#ifdef Q_OS_UNIX
namespace {

// A folder held only to name what is in it: O_PATH needs no read permission, as walking through
// a folder needs none.
#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif

constexpr int kMostLinks = 40; // as many as the kernel follows in one path

bool fail(QString *error, int err)
{
    if (error)
        *error = qt_error_string(err);
    return false;
}

// The kernel's rule: in a sticky, world-writable folder a link is followed only when it is the
// follower's or the folder owner's. The lstat of the link and its readlink are two looks at one
// name, but only the link's owner or the folder's may replace that name, and those are the ones
// the rule trusts.
bool mayFollow(const struct stat &folder, const struct stat &link)
{
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The parts of a path, the first last, to be taken from the back. A trailing "/" asks for a
// folder, as "/." does.
void pushParts(std::vector<QByteArray> &parts, const QByteArray &path)
{
    if (path.endsWith('/'))
        parts.push_back(".");
    const QList<QByteArray> split = path.split('/');
    for (auto it = split.crbegin(); it != split.crend(); ++it)
        if (!it->isEmpty())
            parts.push_back(*it);
}

} // namespace

WalkedPath::~WalkedPath()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

QByteArray WalkedPath::walked() const
{
    return m_name == "." ? (m_folderPath.isEmpty() ? QByteArray(".") : m_folderPath) : joined(m_folderPath, m_name);
}

QByteArray WalkedPath::throughFolder() const
{
    if (m_folder < 0 || ::access("/proc/self/fd", X_OK) != 0)
        return walked();
    return "/proc/self/fd/" + QByteArray::number(m_folder) + '/' + m_name;
}

bool WalkedPath::walk(const QByteArray &path, QString *error)
{
    if (m_folder >= 0)
        ::close(m_folder);
    m_folder = -1;
    m_name.clear();
    m_exists = false;
    // No file's name holds a NUL; the system would read the name only up to it, another file's.
    if (path.isEmpty() || path.contains('\0'))
        return fail(error, ENOENT);
    const bool absolute = path.startsWith('/');
    int folder = ::open(absolute ? "/" : ".", kFolderFlags);
    if (folder < 0)
        return fail(error, errno);
    m_folder = folder;
    m_folderPath = absolute ? QByteArray("/") : QByteArray();
    std::vector<QByteArray> parts;
    pushParts(parts, path);
    if (parts.empty())
        parts.push_back(".");
    int links = 0;
    // Takes the folder at `to` (a descriptor of ours) as the one walked in from now on.
    const auto enter = [this](int to) {
        ::close(m_folder);
        m_folder = to;
    };
    while (!parts.empty()) {
        const QByteArray part = parts.back();
        parts.pop_back();
        const bool last = parts.empty();
        if (part == "." || part == "..") {
            if (part == "..") {
                const int to = ::openat(m_folder, "..", kFolderFlags);
                if (to < 0)
                    return fail(error, errno);
                enter(to);
                const qsizetype slash = m_folderPath.lastIndexOf('/');
                if (m_folderPath.isEmpty() || m_folderPath == ".." || m_folderPath.endsWith("/.."))
                    m_folderPath = joined(m_folderPath, "..");
                else if (m_folderPath != "/")
                    m_folderPath = slash <= 0 ? m_folderPath.left(slash + 1) : m_folderPath.left(slash);
            }
            if (last) {
                m_name = ".";
                m_exists = ::fstat(m_folder, &m_status) == 0;
                return m_exists || fail(error, errno);
            }
            continue;
        }
        struct stat st;
        if (::fstatat(m_folder, part.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && last) {
                m_name = part;
                return true;
            }
            return fail(error, errno);
        }
        if (S_ISLNK(st.st_mode)) {
            if (++links > kMostLinks)
                return fail(error, ELOOP);
            struct stat here;
            if (::fstat(m_folder, &here) != 0)
                return fail(error, errno);
            if (!mayFollow(here, st)) {
                if (error)
                    *error = QCoreApplication::translate("zirvo::FilePath",
                                                         "The link \u201c%1\u201d belongs to another user and lies "
                                                         "in a shared folder; it is not followed")
                                 .arg(plainPath(QFile::decodeName(joined(m_folderPath, part))));
                return false;
            }
            char to[PATH_MAX];
            const ssize_t n = ::readlinkat(m_folder, part.constData(), to, sizeof to);
            if (n < 0)
                return fail(error, errno);
            if (n == 0 || n == ssize_t(sizeof to))
                return fail(error, n == 0 ? ENOENT : ENAMETOOLONG);
            const QByteArray target(to, n);
            if (target.startsWith('/')) {
                const int root = ::open("/", kFolderFlags);
                if (root < 0)
                    return fail(error, errno);
                enter(root);
                m_folderPath = "/";
            }
            pushParts(parts, target);
            if (parts.empty())
                parts.push_back(".");
            continue;
        }
        if (last) {
            m_name = part;
            m_exists = true;
            m_status = st;
            return true;
        }
        if (!S_ISDIR(st.st_mode))
            return fail(error, ENOTDIR);
        const int to = ::openat(m_folder, part.constData(), kFolderFlags);
        if (to < 0) {
            // Made a link (or something else) since it was looked at: looked at again, within the
            // bound on links so that a part swapped back and forth cannot keep the walk going.
            if ((errno == ELOOP || errno == ENOTDIR) && ++links <= kMostLinks) {
                parts.push_back(part);
                continue;
            }
            return fail(error, errno);
        }
        enter(to);
        m_folderPath = joined(m_folderPath, part);
    }
    return true; // not reached: the last part returns
}
#endif

} // namespace zirvo
