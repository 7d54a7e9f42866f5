#pragma once
// Files of a test's making, written and read whole. QtCore only, so the core tests share it.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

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

} // namespace zirvo::test
