#include "app/singleinstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <unistd.h>
#else
#include <QRegularExpression>
#endif

namespace zirvo {

namespace {

constexpr quint32 kMagic = 0x5a495256; // "ZIRV"
constexpr char kAck = '\x06';
constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 5000;
constexpr qint64 kMaxMessage = 1024 * 1024; // a command line's worth of paths, with room to spare

QString userTag()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    QString user = qEnvironmentVariable("USERNAME");
    user.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return user;
#endif
}

} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent) : QObject(parent), m_name(name) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName()
{
    const QString base = QStringLiteral("zirvo-") + userTag();
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(base + QStringLiteral(".socket"));
    return base; // QLocalServer puts it in the temporary folder
}

SingleInstance::Role SingleInstance::claim(const QStringList &documents)
{
    // The lock keeps two launches at the same moment from both deciding to be the first; it is
    // held only until the winner listens.
    const QString lockPath = (QDir::isAbsolutePath(m_name) ? m_name : QDir::temp().filePath(m_name))
                             + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    const bool locked = lock.tryLock(kAnswerMs);

    switch (handOver(documents)) {
    case HandOver::Delivered:
        return Role::HandedOver;
    case HandOver::NoAnswer:
        return Role::Alone;
    case HandOver::NoOneListens:
        break;
    }
    if (!locked)
        return Role::Alone;

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_name); // left behind by a crash: nobody answered on it
    if (!m_server->listen(m_name)) {
        qWarning("zirvo: cannot listen on %s: %s", qPrintable(m_name), qPrintable(m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        return Role::Alone;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            receive(socket);
    });
    return Role::Primary;
}

SingleInstance::HandOver SingleInstance::handOver(const QStringList &documents)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kConnectMs))
        return HandOver::NoOneListens;

    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << kMagic << documents;
    }
    QByteArray framed;
    {
        QDataStream out(&framed, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << message;
    }
    socket.write(framed);
    if (!socket.waitForBytesWritten(kAnswerMs))
        return HandOver::NoAnswer;
    while (socket.bytesAvailable() == 0)
        if (!socket.waitForReadyRead(kAnswerMs))
            return HandOver::NoAnswer;
    char answer = 0;
    return socket.getChar(&answer) && answer == kAck ? HandOver::Delivered : HandOver::NoAnswer;
}

void SingleInstance::receive(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A client that never finishes its message is let go.
    QTimer::singleShot(kAnswerMs * 2, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        QDataStream in(socket);
        in.setVersion(QDataStream::Qt_6_4);
        if (socket->bytesAvailable() >= qint64(sizeof(quint32))) {
            quint32 size = 0;
            socket->peek(reinterpret_cast<char *>(&size), sizeof size);
            if (qFromBigEndian(size) > kMaxMessage) {
                socket->abort();
                return;
            }
        }
        in.startTransaction();
        QByteArray message;
        in >> message;
        if (!in.commitTransaction())
            return; // more to come
        QDataStream body(message);
        body.setVersion(QDataStream::Qt_6_4);
        quint32 magic = 0;
        QStringList documents;
        body >> magic >> documents;
        if (body.status() != QDataStream::Ok || magic != kMagic) {
            socket->abort();
            return;
        }
        socket->putChar(kAck);
        socket->flush();
        socket->disconnectFromServer();
        // Opening may show a message box: not inside this socket's signal.
        QTimer::singleShot(0, this, [this, documents] { emit documentsReceived(documents); });
    });
}

} // namespace zirvo
