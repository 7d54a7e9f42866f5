// SPDX-License-Identifier: MIT
#pragma once
// What the tests of the single instance share: a socket in a folder of the test's own, the
// documents a hand-over delivers, and raw bytes sent to the server.
#include "app/singleinstance.h"
#include "support/files.h"

#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

Q_DECLARE_METATYPE(zirvo::SingleInstance::Role)

namespace zirvo::test {

// The documents of a documentsReceived signal, as texts.
inline QStringList documentTexts(const QVariant &documents)
{
    return pathTexts(documents.value<QList<FilePath>>());
}

// Raw bytes to the server from another thread; whether anything came back before it closed.
inline bool sendRaw(const QString &name, const QByteArray &bytes)
{
    bool answered = true;
    std::unique_ptr<QThread> t(QThread::create([&] {
        QLocalSocket s;
        s.connectToServer(name);
        if (!s.waitForConnected(2000))
            return;
        s.write(bytes);
        s.waitForBytesWritten(2000);
        answered = s.waitForReadyRead(3000) && s.bytesAvailable() > 0;
    }));
    t->start();
    if (!QTest::qWaitFor([&] { return t->isFinished(); }, 15000))
        qFatal("the raw client did not finish");
    return answered;
}

// The socket's name, in a folder of the test's own; a test class derives from it besides QObject
// and calls setUp() before each test.
class SocketFolder {
protected:
    void setUp() { m_name = m_dir.filePath(QStringLiteral("zirvo-test.socket")); }

    QTemporaryDir m_dir;
    QString m_name;
};

} // namespace zirvo::test
