// SPDX-License-Identifier: MIT
#pragma once
// One Zirvo per user: the first launch listens on a local socket in the user's private runtime
// folder; a later launch hands its documents over that socket and exits, so they open in the one
// main window. Both ends check that the other is the same user, and without a private runtime
// folder there is no socket at all: each launch runs alone.

#include "format/filepath.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QLocalSocket;
class QLockFile;

namespace zirvo {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // At this user's socket, in the runtime folder of the session (XDG_RUNTIME_DIR). When there
    // is no usable one, the name is empty and claim() runs alone, saying why.
    explicit SingleInstance(QObject *parent = nullptr);
    // At a given socket: an absolute path.
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket in this user's private runtime folder, or an empty string, with the reason in
    // *problem, when XDG_RUNTIME_DIR does not name one. Nothing falls back to a shared folder.
    static QString defaultName(QString *problem = nullptr);
    // The same for a given runtime folder and user: a folder (not a link to one) owned by the
    // user, which neither the group nor others may enter.
    static QString nameInRuntimeFolder(const QByteArray &folder, uint userId, QString *problem);

    // The user whose launches this one deals with: the process's effective user. Tests set another
    // to stand for a peer of another user.
    uint userId() const { return m_userId; }
    void setUserId(uint userId) { m_userId = userId; }

    enum class Role {
        Primary,    // this process is the one; documentsReceived brings later launches' documents
        HandedOver, // a running one took the documents: this process should exit
        Alone,      // no socket, or a running one did not answer or is not this user's: go on alone
    };
    // activationToken: what the desktop gave this launch to bring a window to the front
    // (XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID), passed on to a running one; one that cannot
    // travel is left out, unseen.
    Role claim(const QList<FilePath> &documents, const QByteArray &activationToken = {});

    QString name() const { return m_name; }
    bool isListening() const;

    // At most this many connections are held at once, read or waiting their turn; each is read
    // for at most kReadMs, since a launch writes its whole message at once. One that has sent
    // nothing is let go after kSilentMs, and at once when another comes and all are being read:
    // so silent connections, however many, never keep a launch waiting.
    static constexpr int kMaxReading = 8;
    static constexpr int kMaxWaiting = 8;
    static constexpr int kMaxConnections = kMaxReading + kMaxWaiting;
    static constexpr int kReadMs = 2000;
    static constexpr int kSilentMs = 1000;

signals:
    // Raised from the event loop, after the sender has been answered. activationToken is empty
    // when the launch had none (or came from an earlier build).
    void documentsReceived(const QList<zirvo::FilePath> &documents, const QByteArray &activationToken);

private:
    class Listener;
    enum class HandOver {
        NoOneListens,
        Delivered,
        NoAnswer,
        Refused,   // closed without taking it: an earlier build that does not know the message
        OtherUser, // nothing was sent
        Listening, // a Zirvo of this user answers; nothing was sent
    };
    HandOver handOver(const QByteArray &message);
    bool takeLock(QLockFile &lock) const;
    bool listen(bool tell);
    QString listenProblem() const;
    void takeWaiting();
    bool dropOldestSilent();
    void forget(QLocalSocket *socket);
    void receive(QLocalSocket *socket);
    void keepListening();
    void listenAgain();
    QString lockPath() const { return m_name + QStringLiteral(".lock"); }

    QString m_name;
    QString m_problem; // why there is no name
    uint m_userId;
    Listener *m_server = nullptr;
    QList<QLocalSocket *> m_reading; // oldest first
    QList<QLocalSocket *> m_silent;  // of those, the ones that have sent nothing yet
    bool m_toldRefusal = false;
    QTimer m_retry; // listening again after the server stopped
    int m_retryMs = 0;
    bool m_givenUp = false; // another took the name while this one was not listening
};

} // namespace zirvo
