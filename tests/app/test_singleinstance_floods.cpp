// SPDX-License-Identifier: MIT
// Floods of connections: silent ones are let go, running out of descriptors does not end the
// hand-over, and listening again leaves another server in place.
#include "singleinstancetesting.h"

#include "app/handovermessage.h"
#include "support/launch.h"
#include "support/wirebytes.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <cerrno>
#include <memory>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace zirvo;
using namespace zirvo::test;
using Role = SingleInstance::Role;

namespace {

sockaddr_un addressOf(const QString &name)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    std::memcpy(addr.sun_path, path.constData(), qMin(size_t(path.size()), sizeof addr.sun_path - 1));
    return addr;
}

// A connection that sends nothing: non-blocking, so a full backlog cannot hang the test.
int connectSilently(const QString &name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const sockaddr_un addr = addressOf(name);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0 && errno != EAGAIN) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the other end has closed the connection.
bool closedByPeer(int fd)
{
    char c;
    const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

int openDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

struct Descriptors {
    std::vector<int> fds;
    ~Descriptors() { closeAll(); }
    void closeAll()
    {
        for (int fd : fds)
            ::close(fd);
        fds.clear();
    }
};

// Uses up every descriptor the process may open: the limit is lowered to a little more than what is
// open now, and the rest is taken by connections to the server, which then has none left to
// accept them with. Everything is given back when it goes.
class DescriptorsExhausted {
public:
    explicit DescriptorsExhausted(const QString &name)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit low = m_saved;
        low.rlim_cur = qMin<rlim_t>(m_saved.rlim_cur, rlim_t(openDescriptors() + 32));
        m_lowered = ::setrlimit(RLIMIT_NOFILE, &low) == 0;
        for (;;) {
            const int fd = connectSilently(name);
            if (fd < 0)
                break;
            m_connections.fds.push_back(fd);
        }
        m_exhausted = errno == EMFILE;
    }
    ~DescriptorsExhausted()
    {
        m_connections.closeAll();
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    bool exhausted() const { return m_lowered && m_exhausted && !m_connections.fds.empty(); }

private:
    rlimit m_saved{};
    bool m_lowered = false;
    bool m_exhausted = false;
    Descriptors m_connections;
};

} // namespace

class TestSingleInstanceFloods : public QObject, public SocketFolder {
    Q_OBJECT
private slots:
    void init() { setUp(); }

    void silentConnectionsAreBoundedAndLetGo();
    void silentConnectionsNeverKeepALaunchWaiting();
    void runningOutOfDescriptorsDoesNotEndTheHandOver();
    void listeningAgainLeavesAnotherInPlace();
};

void TestSingleInstanceFloods::silentConnectionsAreBoundedAndLetGo()
{
    SingleInstance first(m_name);
    QCOMPARE(first.claim({}), Role::Primary);
    QSignalSpy received(&first, &SingleInstance::documentsReceived);
    const int before = openDescriptors();
    Descriptors silent;
    for (int i = 0; i < SingleInstance::kMaxConnections + SingleInstance::kMaxReading; ++i) {
        const int fd = connectSilently(m_name);
        QVERIFY(fd >= 0);
        silent.fds.push_back(fd);
    }
    QTest::qWait(300); // the server takes what it will
    const int held = openDescriptors() - before - int(silent.fds.size());
    QVERIFY2(held <= SingleInstance::kMaxConnections, qPrintable(QString::number(held)));

    // Each is let go after a short while. The bound is generous: it shows that none is kept.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(silent.fds.begin(), silent.fds.end(), closedByPeer), 60000);
    QCOMPARE(launchElsewhere(m_name, {"/a.pi"}), Role::HandedOver);
    QTRY_COMPARE(received.size(), 1);
}

void TestSingleInstanceFloods::silentConnectionsNeverKeepALaunchWaiting()
{
    // Far more than are read at once: the system's backlog behind the server is full too, or
    // would be if nothing were let go; a launch among them still hands its documents over.
    SingleInstance first(m_name);
    QCOMPARE(first.claim({}), Role::Primary);
    QSignalSpy received(&first, &SingleInstance::documentsReceived);
    Descriptors silent;
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 40; ++i) {
            const int fd = connectSilently(m_name);
            if (fd < 0)
                break; // the backlog is full
            silent.fds.push_back(fd);
        }
        QTest::qWait(100); // the server takes what it will
    }
    QVERIFY2(silent.fds.size() > size_t(SingleInstance::kMaxConnections) + 40,
             qPrintable(QString::number(silent.fds.size())));
    QCOMPARE(launchElsewhere(m_name, {"/among.pi"}), Role::HandedOver);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(documentTexts(received.first().first()), QStringList{"/among.pi"});
}

void TestSingleInstanceFloods::runningOutOfDescriptorsDoesNotEndTheHandOver()
{
    SingleInstance first(m_name);
    QCOMPARE(first.claim({}), Role::Primary);
    QSignalSpy received(&first, &SingleInstance::documentsReceived);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^zirvo: the hand-over socket stopped listening"));
    {
        DescriptorsExhausted exhausted(m_name);
        QVERIFY(exhausted.exhausted());
        QTest::qWait(300); // the server meets the limit when it accepts
    }
    // Listening again once there are descriptors.
    QTRY_VERIFY(QFileInfo::exists(m_name));
    QCOMPARE(launchElsewhere(m_name, {"/after.pi"}), Role::HandedOver);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(documentTexts(received.first().first()), QStringList{"/after.pi"});
}

void TestSingleInstanceFloods::listeningAgainLeavesAnotherInPlace()
{
    // While this one could not listen, another took the name: it keeps it.
    SingleInstance first(m_name);
    QCOMPARE(first.claim({}), Role::Primary);
    QLockFile lock(m_name + QStringLiteral(".lock"));
    QVERIFY(lock.tryLock(0)); // keeps the first from listening again before the other is there
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^zirvo: the hand-over socket stopped listening"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^zirvo: another Zirvo now takes later launches"));
    {
        DescriptorsExhausted exhausted(m_name);
        QVERIFY(exhausted.exhausted());
        QTest::qWait(300);
    }
    QVERIFY(!first.isListening());
    QLocalServer other;
    QVERIFY(other.listen(m_name));
    lock.unlock();
    QTRY_VERIFY(other.hasPendingConnections()); // the first looked
    QTest::qWait(3000);                         // past its last retry
    QVERIFY(!first.isListening());
    QVERIFY(other.isListening());
    QVERIFY(QFileInfo::exists(m_name));
}

QTEST_GUILESS_MAIN(TestSingleInstanceFloods)
#include "test_singleinstance_floods.moc"
