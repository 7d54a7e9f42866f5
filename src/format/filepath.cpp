#include "format/filepath.h"

#include <QFile>
#include <QUrl>

#include <cerrno>
#include <vector>

#ifdef Q_OS_UNIX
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

} // namespace zirvo
