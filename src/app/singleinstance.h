#pragma once
// One Zirvo per user: the first launch listens on a local socket that only the same user can
// reach; a later launch hands its documents over that socket and exits, so they open in the one
// main window.

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace zirvo {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name = defaultName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket of this user's session: in the runtime folder when there is one, named after
    // the user either way.
    static QString defaultName();

    enum class Role {
        Primary, // this process is the one; documentsReceived brings later launches' documents
        HandedOver, // a running one took the documents: this process should exit
        Alone, // a running one did not answer: this process goes on without the socket
    };
    Role claim(const QStringList &documents);

    QString name() const { return m_name; }

signals:
    // Raised from the event loop, after the sender has been answered.
    void documentsReceived(const QStringList &documents);

private:
    enum class HandOver { NoOneListens, Delivered, NoAnswer };
    HandOver handOver(const QStringList &documents);
    void receive(QLocalSocket *socket);

    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace zirvo
