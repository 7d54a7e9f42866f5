// SPDX-License-Identifier: MIT
#pragma once
// A file's name as the system knows it. On Linux a path is bytes, which need not be valid UTF-8
// (a name made in another encoding, or by a program that wrote whatever bytes it had); QString
// would turn what is not UTF-8 into U+FFFD and so name another file, or none. The bytes go to the
// system as they are; the text is only for showing. QtCore only.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

class QUrl;

namespace zirvo {

class FilePath {
public:
    FilePath() = default;

    // As the system gives it: argv, a folder listing, a URL's percent-decoded path.
    static FilePath fromNative(QByteArray bytes);
    // A name the program holds as text (the Open dialog's, say).
    static FilePath fromText(const QString &text);
    // A file: URL's file. On this computer (no host, or "localhost"): its path, taken from the
    // URL's bytes, so that a name that is not UTF-8 survives. On another computer: its address.
    static FilePath fromFileUrl(const QUrl &url);
    // The address of a file on another computer (a file: URL), kept to be refused by name: no
    // opening reads it as a path.
    static FilePath elsewhere(QByteArray address);
    // The process's working folder, as the system has it; empty when it cannot be known.
    static FilePath workingFolder();

    const QByteArray &native() const { return m_native; }
    // For messages: the bytes read as the system's encoding, whatever is not as U+FFFD. Only shown,
    // never turned back into a path.
    QString text() const;
    // Whether text() names this file exactly, so that the name can travel as text.
    bool isText() const;

    bool isEmpty() const { return m_native.isEmpty(); }
    bool isAbsolute() const { return m_native.startsWith('/'); }
    // Whether this is another computer's address (elsewhere()), native() then its bytes.
    bool isElsewhere() const { return m_elsewhere; }

    // Absolute, against folder (an absolute path) when relative, and without "." and ".." parts
    // or doubled separators: the same file however it was written, as long as no part of it is a
    // link. Another computer's address stays as it is.
    FilePath absolute(const FilePath &folder) const;

    friend bool operator==(const FilePath &a, const FilePath &b)
    {
        return a.m_native == b.m_native && a.m_elsewhere == b.m_elsewhere;
    }
    friend bool operator!=(const FilePath &a, const FilePath &b) { return !(a == b); }

private:
    explicit FilePath(QByteArray bytes, bool elsewhere = false) : m_native(std::move(bytes)), m_elsewhere(elsewhere) {}
    QByteArray m_native;
    bool m_elsewhere = false;
};

#ifdef Q_OS_UNIX
// A path walked one part at a time, each link followed by us and never by the kernel, so that a
// link another user put in a sticky, world-writable folder (such as /tmp) is refused wherever it
// stands: as the file's own name or as a folder on the way. That is the kernel's protected_symlinks
// rule (a link there is followed only when it is the follower's or the folder owner's), kept
// whatever the kernel's own setting; without it, "shared/evil/run.pi" with shared/evil leading to
// another folder would write or read a file in a folder the user never named.
class WalkedPath {
public:
    WalkedPath() = default;
    ~WalkedPath();
    WalkedPath(const WalkedPath &) = delete;
    WalkedPath &operator=(const WalkedPath &) = delete;

    // The folder that holds the last part, as a descriptor (O_PATH): every later step names the
    // file through it, so a folder swapped for a link meanwhile changes nothing.
    int folder() const { return m_folder; }
    // The last part's name there: not a link; a file, a folder or anything else when exists().
    const QByteArray &name() const { return m_name; }
    bool exists() const { return m_exists; }
    // The file's mode, owner and the rest (lstat) when it exists.
    const struct stat &status() const { return m_status; }
    // The path as walked, every link replaced by where it leads: for messages, and for systems
    // without /proc/self/fd.
    QByteArray walked() const;
    // A path that names the same file through the folder's descriptor, so that opening it cannot
    // be sent elsewhere by a link put on the way after the walk; walked() without /proc.
    QByteArray throughFolder() const;

    // Walks path from the working folder (when relative) or the root. On failure, false with the
    // reason in *error: the system's, or which link was refused.
    bool walk(const QByteArray &path, QString *error);

private:
    int m_folder = -1;
    QByteArray m_folderPath; // as walked, for messages
    QByteArray m_name;
    bool m_exists = false;
    struct stat m_status = {};
};
#endif

} // namespace zirvo

Q_DECLARE_METATYPE(zirvo::FilePath)
