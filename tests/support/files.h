// SPDX-License-Identifier: MIT
#pragma once
// Files of a test's making, written and read whole. QtCore only, so the core tests share it.

#include "format/filepath.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace zirvo::test {

// Writes the bytes as the whole file, failing the running test when it cannot.
inline void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The whole file, or a marker that no file of a test holds when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Writes the bytes as the whole file of that name, which need not be UTF-8 (QFile could not name it).
inline void putFile(const FilePath &path, const QByteArray &bytes)
{
    const int fd = ::open(path.native().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    QVERIFY2(fd >= 0, qPrintable(path.text()));
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    ::close(fd);
    QCOMPARE(qsizetype(written), bytes.size());
}

// Paths that a test writes as text.
inline QList<FilePath> filePaths(const QStringList &paths)
{
    QList<FilePath> out;
    for (const QString &p : paths)
        out.append(FilePath::fromText(p));
    return out;
}

// The texts of paths, for comparing with what a test expects.
inline QStringList pathTexts(const QList<FilePath> &paths)
{
    QStringList out;
    for (const FilePath &p : paths)
        out.append(p.text());
    return out;
}

} // namespace zirvo::test
