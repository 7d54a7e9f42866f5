#pragma once
// A file's name as the system knows it. On Linux a path is bytes, which need not be valid UTF-8
// (a name made in another encoding, or by a program that wrote whatever bytes it had); QString
// would turn what is not UTF-8 into U+FFFD and so name another file, or none. The bytes go to the
// system as they are; the text is only for showing. QtCore only.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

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

} // namespace zirvo

Q_DECLARE_METATYPE(zirvo::FilePath)
