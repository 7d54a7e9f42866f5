// SPDX-License-Identifier: MIT
#include "app/singleinstance.h"

#include "app/handovermessage.h"
#include "engine/plaintext.h"

#include <QChildEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSysInfo>

#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace zirvo {

namespace {

constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 5000;
constexpr int kFirstRetryMs = 100;
constexpr int kLastRetryMs = 2000;

// The user at the other end of a connected local socket, as the kernel knows it.
std::optional<uint> peerUserId(qintptr descriptor)
{
#if defined(Q_OS_LINUX)
    ucred cred{};
    socklen_t size = sizeof cred;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 ||
        size != sizeof cred)
        return std::nullopt;
    return uint(cred.uid);
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    if (descriptor < 0 || ::getpeereid(int(descriptor), &uid, &gid) != 0)
        return std::nullopt;
    return uint(uid);
#else
    Q_UNUSED(descriptor);
    return std::nullopt;
#endif
}

uint effectiveUserId()
{
#ifdef Q_OS_UNIX
    return uint(::geteuid());
#else
    return 0;
#endif
}

} // namespace

// Refuses a connection of another user before anything is read from it, and tells its owner when
// Qt has closed it: QLocalServer stops listening for good when accept() fails (out of
// descriptors, say), and no signal says so; it deletes its socket notifier then.
class SingleInstance::Listener : public QLocalServer {
public:
    explicit Listener(SingleInstance *owner) : QLocalServer(owner), m_owner(owner) {}

protected:
    void incomingConnection(quintptr descriptor) override
    {
        const std::optional<uint> peer = peerUserId(qintptr(descriptor));
        if (peer != m_owner->m_userId) {
#ifdef Q_OS_UNIX
            ::close(int(descriptor));
#endif
            if (!m_owner->m_toldRefusal) {
                m_owner->m_toldRefusal = true;
                qWarning("zirvo: refused a hand-over from %s",
                         peer ? qPrintable(QStringLiteral("user %1").arg(*peer)) : "an unknown user");
            }
            return;
        }
        QLocalServer::incomingConnection(descriptor);
    }
    void childEvent(QChildEvent *event) override
    {
        QLocalServer::childEvent(event);
        if (event->removed())
            QMetaObject::invokeMethod(m_owner, &SingleInstance::keepListening, Qt::QueuedConnection);
    }

private:
    SingleInstance *m_owner;
};

SingleInstance::SingleInstance(QObject *parent) : QObject(parent), m_userId(effectiveUserId())
{
    m_name = defaultName(&m_problem);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &SingleInstance::listenAgain);
}

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent), m_name(name), m_userId(effectiveUserId())
{
    if (!QDir::isAbsolutePath(m_name)) {
        m_problem = QStringLiteral("the socket name \u201c%1\u201d is not an absolute path").arg(m_name);
        m_name.clear();
    }
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &SingleInstance::listenAgain);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName(QString *problem)
{
#ifdef Q_OS_UNIX
    return nameInRuntimeFolder(qgetenv("XDG_RUNTIME_DIR"), effectiveUserId(), problem);
#else
    if (problem)
        *problem = QStringLiteral("this system has no private runtime folder for it");
    return QString();
#endif
}

QString SingleInstance::nameInRuntimeFolder(const QByteArray &folder, uint userId, QString *problem)
{
    auto refuse = [&](const QString &why) {
        if (problem)
            *problem = why;
        return QString();
    };
    if (folder.isEmpty())
        return refuse(QStringLiteral("XDG_RUNTIME_DIR is not set"));
    // It goes to the terminal in a note.
    const QString shown = plainTerminalText(QFile::decodeName(folder));
    if (!folder.startsWith('/'))
        return refuse(QStringLiteral("XDG_RUNTIME_DIR (%1) is not an absolute path").arg(shown));
#ifdef Q_OS_UNIX
    // lstat: a link could lead anywhere, and be changed to lead elsewhere.
    struct stat st {};
    if (folder.contains('\0') || ::lstat(folder.constData(), &st) != 0)
        return refuse(QStringLiteral("XDG_RUNTIME_DIR (%1) cannot be used: %2").arg(shown, qt_error_string(errno)));
    if (!S_ISDIR(st.st_mode))
        return refuse(QStringLiteral("XDG_RUNTIME_DIR (%1) is not a folder").arg(shown));
    if (st.st_uid != userId)
        return refuse(QStringLiteral("XDG_RUNTIME_DIR (%1) belongs to another user").arg(shown));
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return refuse(QStringLiteral("XDG_RUNTIME_DIR (%1) is open to other users").arg(shown));
#endif
    const QString name = QDir(QFile::decodeName(folder)).filePath(QStringLiteral("zirvo-%1.socket").arg(userId));
#ifdef Q_OS_UNIX
    // The lock beside it is longer, but only the socket's address has a size limit.
    if (size_t(QFile::encodeName(name).size()) >= sizeof(sockaddr_un::sun_path))
        return refuse(QStringLiteral("XDG_RUNTIME_DIR (%1) is too long a path for a local socket").arg(shown));
#endif
    if (problem)
        problem->clear();
    return name;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

SingleInstance::Role SingleInstance::claim(const QList<FilePath> &documents, const QByteArray &activationToken)
{
    if (m_name.isEmpty()) {
        qWarning("zirvo: %s; running alone, without handing documents to or from other launches",
                 qPrintable(m_problem));
        return Role::Alone;
    }
    // Never shown: it is the desktop's, and whatever it holds stays out of the terminal.
    QByteArray token = activationToken;
    if (!token.isEmpty() && !handover::isSendableToken(token)) {
        qWarning("zirvo: the launch's activation token is not one that can be passed on; leaving it out");
        token.clear();
    }
    // Without the token, what a running Zirvo of an earlier build understands.
    const QByteArray plain = handover::encode(documents);
    QByteArray message = token.isEmpty() ? plain : handover::encode(documents, token);
    if (message.isEmpty())
        message = plain; // the token did not fit beside the documents
    if (message.isEmpty())
        qWarning("zirvo: too many documents, or too long a path, to hand over; opening them here");

    // The lock keeps two launches at the same moment from both deciding to be the first; it is
    // held only until the winner listens.
    QLockFile lock(lockPath());
    const bool locked = takeLock(lock);

    HandOver result = handOver(message);
    // It took nothing, so the documents go once: again in the form it knows.
    if (result == HandOver::Refused && message != plain)
        result = handOver(plain);
    switch (result) {
    case HandOver::Delivered:
        return Role::HandedOver;
    case HandOver::NoAnswer:
        qWarning("zirvo: the Zirvo that is running did not answer within %d s; this launch opens a window of its "
                 "own",
                 kAnswerMs / 1000);
        return Role::Alone;
    case HandOver::Refused:
        qWarning("zirvo: the Zirvo that is running did not take the documents; this launch opens a window of its "
                 "own");
        return Role::Alone;
    case HandOver::Listening:
        return Role::Alone;
    case HandOver::OtherUser:
        qWarning("zirvo: %s belongs to another user; nothing was handed over, running alone",
                 qPrintable(QDir::toNativeSeparators(m_name)));
        return Role::Alone;
    case HandOver::NoOneListens:
        break;
    }
    if (!locked || !listen(true))
        return Role::Alone;
    return Role::Primary;
}

bool SingleInstance::takeLock(QLockFile &lock) const
{
    if (lock.tryLock(0))
        return true;
    const QString shown = plainTerminalText(QDir::toNativeSeparators(lockPath()));
    // Nothing lets go of these: said at once, rather than waited for.
    if (QFileInfo(lockPath()).isDir()) {
        qWarning("zirvo: %s is a folder, where the lock that keeps two launches from both becoming the first "
                 "belongs; remove it (until then a launch that finds no Zirvo running does not take later "
                 "launches' documents)",
                 qPrintable(shown));
        return false;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock.getLockInfo(&pid, &host, &application) && host != QSysInfo::machineHostName()) {
        // The runtime folder is this computer's own; a lock from another was copied or left here.
        qWarning("zirvo: the lock %s was taken on another computer (%s), where nothing can let it go; taking it over",
                 qPrintable(shown), qPrintable(plainTerminalText(host, 64)));
        if (lock.removeStaleLockFile() && lock.tryLock(0))
            return true;
    }
    // Another launch on this computer, which lets go of it once it listens.
    if (lock.tryLock(kAnswerMs))
        return true;
    switch (lock.error()) {
    case QLockFile::PermissionError:
        qWarning("zirvo: the lock %s cannot be made: no permission to write there", qPrintable(shown));
        break;
    case QLockFile::LockFailedError:
        qWarning("zirvo: another launch has held the lock %s for %d s; not waiting for it any longer",
                 qPrintable(shown), kAnswerMs / 1000);
        break;
    case QLockFile::NoError:
    case QLockFile::UnknownError:
        qWarning("zirvo: the lock %s cannot be made", qPrintable(shown));
        break;
    }
    return false;
}

bool SingleInstance::listen(bool tell)
{
    if (!m_server) {
        m_server = new Listener(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        // Beyond these, connections wait in the system's backlog and hold no descriptor of ours.
        // Qt accepts two past the maximum it is given before it stops.
        m_server->setMaxPendingConnections(kMaxWaiting - 2);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::takeWaiting);
    }
    QLocalServer::removeServer(m_name); // left behind by a crash: nobody answered on it
    if (!m_server->listen(m_name)) {
        if (tell)
            qWarning("zirvo: later launches cannot hand their documents to this one: %s", qPrintable(listenProblem()));
        return false;
    }
    takeWaiting();
    return true;
}

// Why listening failed, in words: Qt's own text names its function and, for some, only a number.
QString SingleInstance::listenProblem() const
{
    const QString shown = plainTerminalText(QDir::toNativeSeparators(m_name));
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::lstat(QFile::encodeName(m_name).constData(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
        return S_ISDIR(st.st_mode) ? QStringLiteral("%1 is a folder, where the socket belongs; remove it").arg(shown)
                                   : QStringLiteral("%1 is in the way of the socket; remove it").arg(shown);
    }
#endif
    switch (m_server->serverError()) {
    case QAbstractSocket::AddressInUseError:
        return QStringLiteral("another program listens at %1").arg(shown);
    case QAbstractSocket::SocketAccessError:
        return QStringLiteral("no permission to make the socket %1").arg(shown);
    case QAbstractSocket::SocketResourceError:
        return QStringLiteral("the system has no room for another socket now");
    default:
        return QStringLiteral("the system refused to make the socket %1").arg(shown);
    }
}

SingleInstance::HandOver SingleInstance::handOver(const QByteArray &message)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kConnectMs)) {
        // Only a missing socket or one nobody listens on is free to take; a busy or unreachable
        // one may still be a running Zirvo.
        const auto error = socket.error();
        return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError
                   ? HandOver::NoOneListens
                   : HandOver::NoAnswer;
    }
    if (peerUserId(socket.socketDescriptor()) != m_userId) {
        socket.abort();
        return HandOver::OtherUser;
    }
    if (message.isEmpty())
        return HandOver::Listening;

    // A receiver answers only once it has taken the documents; one that closes first took none.
    const auto failed = [&socket] {
        return socket.error() == QLocalSocket::PeerClosedError ? HandOver::Refused : HandOver::NoAnswer;
    };
    socket.write(message);
    if (!socket.waitForBytesWritten(kAnswerMs))
        return failed();
    while (socket.bytesAvailable() == 0)
        if (!socket.waitForReadyRead(kAnswerMs))
            return failed();
    char answer = 0;
    return socket.getChar(&answer) && answer == handover::kAck ? HandOver::Delivered : HandOver::NoAnswer;
}

void SingleInstance::takeWaiting()
{
    // Qt's server must not be asked for a connection once it has stopped: it would touch its
    // deleted notifier. The waiting ones are taken when it listens again.
    while (isListening() && m_server->hasPendingConnections()) {
        // A launch writes its message as soon as it is connected: when all are being read, the
        // one silent the longest makes room, so that silent ones never fill the queue.
        if (m_reading.size() >= kMaxReading && !dropOldestSilent())
            return;
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        receive(socket);
    }
}

bool SingleInstance::dropOldestSilent()
{
    for (QLocalSocket *socket : std::as_const(m_silent)) {
        if (socket->bytesAvailable() > 0)
            continue; // it has spoken; its reading is on its way
        forget(socket);
        socket->abort();
        socket->deleteLater();
        return true;
    }
    return false;
}

void SingleInstance::forget(QLocalSocket *socket)
{
    m_silent.removeOne(socket);
    if (m_reading.removeOne(socket))
        QMetaObject::invokeMethod(this, &SingleInstance::takeWaiting, Qt::QueuedConnection);
}

void SingleInstance::receive(QLocalSocket *socket)
{
    m_reading.append(socket);
    m_silent.append(socket);
    connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto drop = [this, socket] {
        forget(socket);
        socket->abort();
        socket->deleteLater();
    };
    QTimer::singleShot(kReadMs, socket, drop); // a launch writes its message at once
    QTimer::singleShot(kSilentMs, socket, [this, socket, drop] {
        if (m_silent.contains(socket) && socket->bytesAvailable() == 0)
            drop();
    });

    struct Progress {
        QByteArray received;
        bool answered = false;
    };
    auto progress = std::make_shared<Progress>();
    auto read = [this, socket, progress, drop] {
        if (progress->answered)
            return;
        // One byte past the largest message is enough to know it is too long.
        const qint64 room = handover::kMaxFrameBytes + 1 - progress->received.size();
        progress->received.append(socket->read(qMin(socket->bytesAvailable(), room)));
        if (!progress->received.isEmpty())
            m_silent.removeOne(socket);
        const handover::Decoded message = handover::decode(progress->received);
        switch (message.status) {
        case handover::Status::Incomplete:
            if (socket->state() != QLocalSocket::ConnectedState)
                drop();
            return;
        case handover::Status::Invalid:
            drop();
            return;
        case handover::Status::Complete:
            break;
        }
        progress->answered = true;
        // Only for a launch still waiting: one that gave up (this program was stopped, say) has
        // closed its end and runs on its own; taking its documents too would open them twice.
        // Writing to a closed end fails at once.
        socket->putChar(handover::kAck);
        socket->flush();
        if (socket->state() != QLocalSocket::ConnectedState || socket->error() == QLocalSocket::PeerClosedError) {
            drop();
            return;
        }
        socket->disconnectFromServer();
        // Opening may show a message box: not inside this socket's signal.
        QTimer::singleShot(0, this, [this, documents = message.documents, token = message.activationToken] {
            emit documentsReceived(documents, token);
        });
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    // What arrived while it waited its turn raised no signal that is still to come.
    if (socket->bytesAvailable() > 0 || socket->state() != QLocalSocket::ConnectedState)
        QMetaObject::invokeMethod(socket, read, Qt::QueuedConnection);
}

void SingleInstance::keepListening()
{
    if (!m_server || m_server->isListening() || m_givenUp || m_retryMs != 0)
        return;
    qWarning("zirvo: the hand-over socket stopped listening (%s); listening again",
             qPrintable(m_server->errorString()));
    listenAgain();
}

void SingleInstance::listenAgain()
{
    // Qt removed the socket when it stopped, so a launch in between may have become the first:
    // take the name back only when nobody answers on it, under the same lock as a launch.
    QLockFile lock(lockPath());
    if (lock.tryLock(0)) {
        switch (handOver(QByteArray())) {
        case HandOver::NoOneListens:
            if (listen(false)) { // said once, when it stopped
                m_retryMs = 0;
                return;
            }
            break;
        case HandOver::Listening:
            qWarning("zirvo: another Zirvo now takes later launches' documents");
            m_givenUp = true;
            return;
        case HandOver::OtherUser:
            qWarning("zirvo: %s now belongs to another user; no longer taking documents",
                     qPrintable(QDir::toNativeSeparators(m_name)));
            m_givenUp = true;
            return;
        case HandOver::Delivered:
        case HandOver::NoAnswer:
        case HandOver::Refused:
            break;
        }
    }
    // Most likely still out of descriptors: try again, less and less often.
    m_retryMs = m_retryMs == 0 ? kFirstRetryMs : qMin(2 * m_retryMs, kLastRetryMs);
    m_retry.start(m_retryMs);
}

} // namespace zirvo
