// One Zirvo per user: later launches hand their documents to the running one, and only to a
// running one of the same user.
#include "app/handovermessage.h"
#include "app/singleinstance.h"
#include "support/files.h"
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
using test::launchElsewhere;
using Role = SingleInstance::Role;

namespace {

// The documents of a documentsReceived signal, as texts.
QStringList documentTexts(const QVariant &documents)
{
    return test::pathTexts(documents.value<QList<FilePath>>());
}

} // namespace

Q_DECLARE_METATYPE(SingleInstance::Role)

namespace {

// Someone else than this process's user, as far as the peer checks can tell.
uint anotherUser()
{
    return uint(::geteuid()) + 1;
}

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

// Raw bytes to the server from another thread; whether anything came back before it closed.
bool sendRaw(const QString &name, const QByteArray &bytes)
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

using zirvo::test::framed;
using zirvo::test::utf16;
using zirvo::test::word;

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void init() { m_name = m_dir.filePath(QStringLiteral("zirvo-test.socket")); }

    void defaultNameIsTheUsers();
    void firstIsPrimaryAndOnlyItsUserMayConnect();
    void laterLaunchesHandTheirDocumentsOver_data();
    void laterLaunchesHandTheirDocumentsOver();
    void theLaunchsActivationTokenGoesAlong_data();
    void theLaunchsActivationTokenGoesAlong();
    void aRunningEarlierBuildGetsTheDocumentsWithoutTheToken_data();
    void aRunningEarlierBuildGetsTheDocumentsWithoutTheToken();
    void leftoverSocketOfACrashIsReplaced();
    void garbageIsIgnored();
    void hostileMessagesAreRefused_data();
    void hostileMessagesAreRefused();
    void silentOwnerLeavesTheLaunchAlone();
    void aHandOverItsLaunchGaveUpIsNotCarriedOut();

    // Only this user's
    void runtimeFolderMustBePrivate_data();
    void runtimeFolderMustBePrivate();
    void noPrivateFolderRunsAlone_data();
    void noPrivateFolderRunsAlone();
    void serverOfAnotherUserGetsNothing();
    void clientOfAnotherUserIsRefused();

    // Floods
    void silentConnectionsAreBoundedAndLetGo();
    void runningOutOfDescriptorsDoesNotEndTheHandOver();
    void listeningAgainLeavesAnotherInPlace();

private:
    QTemporaryDir m_dir;
    QString m_name;
};

void TestSingleInstance::defaultNameIsTheUsers()
{
    test::ScopedEnvironment env;
    env.set("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    const QString name = SingleInstance::defaultName();
    QCOMPARE(QFileInfo(name).absolutePath(), m_dir.path());
    QVERIFY2(QFileInfo(name).fileName().startsWith(QStringLiteral("zirvo-%1").arg(::getuid())), qPrintable(name));
}

void TestSingleInstance::firstIsPrimaryAndOnlyItsUserMayConnect()
{
    SingleInstance first(m_name);
    QCOMPARE(first.claim({}), Role::Primary);
    const QFileInfo socket(m_name);
    QVERIFY(socket.exists());
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(socket.permissions() & others, QFileDevice::Permissions());
}

void TestSingleInstance::laterLaunchesHandTheirDocumentsOver_data()
{
    QTest::addColumn<QStringList>("documents");
    QTest::newRow("two documents") << QStringList{"/home/u/My Pi.pi", "/tmp/\u00fcber.pi"};
    QTest::newRow("none: the window comes forward") << QStringList();
}

void TestSingleInstance::laterLaunchesHandTheirDocumentsOver()
{
    QFETCH(QStringList, documents);
    SingleInstance first(m_name);
    QCOMPARE(first.claim({}), Role::Primary);
    QSignalSpy received(&first, &SingleInstance::documentsReceived);
    QCOMPARE(launchElsewhere(m_name, documents), Role::HandedOver);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(documentTexts(received.first().first()), documents);

    // And again: the first keeps listening.
    QCOMPARE(launchElsewhere(m_name, {"/x.pi"}), Role::HandedOver);
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(documentTexts(received.last().first()), QStringList{"/x.pi"});
}

void TestSingleInstance::theLaunchsActivationTokenGoesAlong_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<bool>("passedOn");
    QTest::newRow("a Wayland token") << QByteArray("kwin-1f0c6a8e-5d1b-4c0e-9b7e") << true;
    QTest::newRow("an X11 startup id") << QByteArray("konsole-4242-host_TIME123456789") << true;
    QTest::newRow("the longest") << QByteArray(handover::kMaxTokenBytes, '~') << true;
    QTest::newRow("none") << QByteArray() << false;
    // From a hostile environment: left out, unseen, and the documents still go.
    QTest::newRow("with a space") << QByteArray("a b") << false;
    QTest::newRow("a terminal's escape") << QByteArray("\x1b]0;owned\x07") << false;
    QTest::newRow("beyond ASCII") << QByteArray("t\xc3\xbcken") << false;
    QTest::newRow("too long") << QByteArray(handover::kMaxTokenBytes + 1, 'x') << false;
}

void TestSingleInstance::theLaunchsActivationTokenGoesAlong()
{
    QFETCH(QByteArray, token);
    QFETCH(bool, passedOn);
    SingleInstance first(m_name);
    QCOMPARE(first.claim({}), Role::Primary);
    QSignalSpy received(&first, &SingleInstance::documentsReceived);
    if (!token.isEmpty() && !passedOn) // the exact text: the token is not in it
        QTest::ignoreMessage(QtWarningMsg,
                             "zirvo: the launch's activation token is not one that can be passed on; leaving it out");
    QCOMPARE(launchElsewhere(m_name, {"/a.pi"}, std::nullopt, token), Role::HandedOver);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(documentTexts(received.first().at(0)), QStringList{"/a.pi"});
    QCOMPARE(received.first().at(1).toByteArray(), passedOn ? token : QByteArray());
}

void TestSingleInstance::aRunningEarlierBuildGetsTheDocumentsWithoutTheToken_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::newRow("with a token: sent again without it") << QByteArray("kwin-5d1b-4c0e");
    QTest::newRow("without one: sent once") << QByteArray();
}

void TestSingleInstance::aRunningEarlierBuildGetsTheDocumentsWithoutTheToken()
{
    QFETCH(QByteArray, token);
    // As a running Zirvo of an earlier build reads: the first form only, anything else closed
    // on the sender before it is answered.
    QLocalServer earlier;
    QVERIFY(earlier.listen(m_name));
    QList<QByteArray> taken;
    int refused = 0;
    connect(&earlier, &QLocalServer::newConnection, this, [&] {
        QLocalSocket *s = earlier.nextPendingConnection();
        auto received = std::make_shared<QByteArray>();
        connect(s, &QLocalSocket::readyRead, s, [&, s, received] {
            *received += s->readAll();
            if (received->size() >= 8 && received->mid(4, 4) != "ZIRV") {
                ++refused;
                s->abort();
                s->deleteLater();
            } else if (handover::decode(*received).status == handover::Status::Complete) {
                taken << *received;
                s->putChar(handover::kAck);
                s->disconnectFromServer();
            }
        });
    });

    QCOMPARE(launchElsewhere(m_name, {"/a.pi"}, std::nullopt, token), Role::HandedOver);
    QCOMPARE(refused, token.isEmpty() ? 0 : 1);
    QCOMPARE(taken, QList<QByteArray>{handover::encode(test::filePaths({"/a.pi"}))});
}

void TestSingleInstance::leftoverSocketOfACrashIsReplaced()
{
    // A bound socket whose owner is gone: nobody answers on it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_name);
    QVERIFY(size_t(path.size()) < sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(m_name));

    SingleInstance first(m_name);
    QCOMPARE(first.claim({}), Role::Primary);
    QSignalSpy received(&first, &SingleInstance::documentsReceived);
    QCOMPARE(launchElsewhere(m_name, {"/a.pi"}), Role::HandedOver);
    QTRY_COMPARE(received.size(), 1);
}

void TestSingleInstance::garbageIsIgnored()
{
    SingleInstance first(m_name);
    QCOMPARE(first.claim({}), Role::Primary);
    QSignalSpy received(&first, &SingleInstance::documentsReceived);
    bool answered = true;
    std::unique_ptr<QThread> t(QThread::create([&] {
        QLocalSocket s;
        s.connectToServer(m_name);
        if (!s.waitForConnected(2000))
            return;
        QByteArray junk(64, '\0');
        junk[3] = 40; // a length that fits, then the wrong magic
        s.write(junk);
        s.waitForBytesWritten(2000);
        answered = s.waitForReadyRead(3000) && s.bytesAvailable() > 0;
    }));
    t->start();
    QTRY_VERIFY_WITH_TIMEOUT(t->isFinished(), 10000);
    QVERIFY(!answered);
    QTest::qWait(50);
    QCOMPARE(received.size(), 0);

    // Still serving after it.
    QCOMPARE(launchElsewhere(m_name, {"/a.pi"}), Role::HandedOver);
    QTRY_COMPARE(received.size(), 1);
}

void TestSingleInstance::hostileMessagesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray magic = word(0x5a495256);
    const QByteArray path = utf16(QStringLiteral("/a.pi"));
    QTest::newRow("a count of four billion documents") << framed(magic + word(0xfffffff0) + word(0));
    QTest::newRow("a size past the limit") << word(quint32(handover::kMaxBodyBytes + 1)) + magic;
    QTest::newRow("a null document") << framed(magic + word(1) + word(0xffffffff));
    const QByteArray relative = utf16(QStringLiteral("a.pi"));
    QTest::newRow("a relative path") << framed(magic + word(1) + word(quint32(relative.size())) + relative);
    QTest::newRow("a path longer than its bytes") << framed(magic + word(1) + word(quint32(path.size() + 2)) + path);
    QTest::newRow("bytes after the message") << framed(magic + word(1) + word(quint32(path.size())) + path) + "x";
    // A peer's token goes to the desktop: one that is not a plain short word is never taken.
    const QByteArray withToken = word(0x5a495241) + word(1) + word(quint32(path.size())) + path;
    QTest::newRow("a token with a terminal's escape") << framed(withToken + word(5) + "\x1b]0;x");
    QTest::newRow("a token with a space") << framed(withToken + word(3) + "a b");
    QTest::newRow("a token too long") << framed(withToken + word(quint32(handover::kMaxTokenBytes + 1)) +
                                                QByteArray(handover::kMaxTokenBytes + 1, 'x'));
}

void TestSingleInstance::aHandOverItsLaunchGaveUpIsNotCarriedOut()
{
    // The whole message arrives while this program is held up (as by SIGSTOP); by the time it
    // reads it, the launch has given up waiting, closed its end and runs on its own.
    SingleInstance first(m_name);
    QCOMPARE(first.claim({}), Role::Primary);
    QSignalSpy received(&first, &SingleInstance::documentsReceived);
    std::unique_ptr<QThread> t(QThread::create([&] {
        QLocalSocket s;
        s.connectToServer(m_name);
        if (!s.waitForConnected(2000))
            return;
        s.write(zirvo::handover::encode(test::filePaths({QStringLiteral("/a.pi")})));
        s.waitForBytesWritten(2000);
        s.abort();
    }));
    t->start();
    QVERIFY(t->wait(10000)); // no event of ours runs meanwhile
    QTest::qWait(300);
    QCOMPARE(received.size(), 0);

    // A launch that waits is still served.
    QCOMPARE(launchElsewhere(m_name, {"/b.pi"}), Role::HandedOver);
    QTRY_COMPARE(received.size(), 1);
}

void TestSingleInstance::hostileMessagesAreRefused()
{
    QFETCH(QByteArray, bytes);
    SingleInstance first(m_name);
    QCOMPARE(first.claim({}), Role::Primary);
    QSignalSpy received(&first, &SingleInstance::documentsReceived);
    QVERIFY(!sendRaw(m_name, bytes));
    QTest::qWait(50);
    QCOMPARE(received.size(), 0);

    // Still serving after it.
    QCOMPARE(launchElsewhere(m_name, {"/a.pi"}), Role::HandedOver);
    QTRY_COMPARE(received.size(), 1);
}

void TestSingleInstance::silentOwnerLeavesTheLaunchAlone()
{
    // Something listens but never answers (a hung Zirvo): the launch goes on alone and does not
    // take the socket away from it.
    QLocalServer hung;
    QVERIFY(hung.listen(m_name));
    QCOMPARE(launchElsewhere(m_name, {"/a.pi"}), Role::Alone);
    QVERIFY(hung.isListening());
    QVERIFY(QFileInfo::exists(m_name));
}

void TestSingleInstance::runtimeFolderMustBePrivate_data()
{
    QTest::addColumn<QString>("kind"); // what stands at the path
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherUser");
    QTest::addColumn<QString>("problem"); // empty: usable
    QTest::newRow("private folder") << "folder" << 0700 << false << "";
    QTest::newRow("private, owner may only enter") << "folder" << 0300 << false << "";
    QTest::newRow("not set") << "unset" << 0 << false << "is not set";
    QTest::newRow("relative") << "relative" << 0 << false << "is not an absolute path";
    // The note goes to a terminal: what could steer it is shown as '?', and a long value is cut.
    QTest::newRow("relative, with terminal controls")
        << "steering" << 0 << false << "(?]0;x?run?? and more) is not an absolute path";
    QTest::newRow("relative, very long") << "very long" << 0 << false
                                         << QStringLiteral("(%1\u2026) is not").arg(QString(200, QLatin1Char('r')));
    QTest::newRow("missing") << "missing" << 0 << false << "cannot be used: No such file";
    QTest::newRow("a file") << "file" << 0600 << false << "is not a folder";
    QTest::newRow("a link to a private folder") << "link" << 0700 << false << "is not a folder";
    QTest::newRow("the group may enter") << "folder" << 0710 << false << "is open to other users";
    QTest::newRow("others may read") << "folder" << 0704 << false << "is open to other users";
    QTest::newRow("shared like the temporary folder") << "folder" << 01777 << false << "is open to other users";
    QTest::newRow("another user's") << "folder" << 0700 << true << "belongs to another user";
    QTest::newRow("too long for a socket address") << "long" << 0700 << false << "too long a path";
}

void TestSingleInstance::runtimeFolderMustBePrivate()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(bool, otherUser);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("run"));
    if (kind == QLatin1String("folder") || kind == QLatin1String("link"))
        QVERIFY(QDir().mkdir(path));
    if (kind == QLatin1String("long")) {
        path = dir.filePath(QString(100, QLatin1Char('r')));
        QVERIFY(QDir().mkdir(path));
    }
    if (kind == QLatin1String("file")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    if (mode)
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    if (kind == QLatin1String("link")) {
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(path, link));
        path = link;
    }
    QByteArray value = QFile::encodeName(path);
    if (kind == QLatin1String("unset"))
        value.clear();
    if (kind == QLatin1String("relative"))
        value = "run";
    if (kind == QLatin1String("steering"))
        value = QStringLiteral("\x1b]0;x\arun\u202e\u200b and more").toUtf8();
    if (kind == QLatin1String("very long"))
        value = QByteArray(300, 'r');
    if (kind == QLatin1String("missing"))
        value = QFile::encodeName(dir.filePath(QStringLiteral("gone")));

    const uint user = otherUser ? anotherUser() : uint(::geteuid());
    QString why = QStringLiteral("<unchanged>");
    const QString name = SingleInstance::nameInRuntimeFolder(value, user, &why);
    if (problem.isEmpty()) {
        QCOMPARE(name, QDir(path).filePath(QStringLiteral("zirvo-%1.socket").arg(user)));
        QCOMPARE(why, QString());
    } else {
        QCOMPARE(name, QString());
        QVERIFY2(why.contains(problem), qPrintable(why));
    }
}

void TestSingleInstance::noPrivateFolderRunsAlone_data()
{
    QTest::addColumn<QString>("runtime");    // "unset", or the mode of the folder it names
    QTest::addColumn<bool>("fallbackTaken"); // the system's own fallback folder is someone else's
    QTest::newRow("not set") << "unset" << false;
    QTest::newRow("not set, the system's fallback taken") << "unset" << true;
    QTest::newRow("open to others") << "0755" << false;
    QTest::newRow("open to others, the system's fallback taken") << "0755" << true;
}

void TestSingleInstance::noPrivateFolderRunsAlone()
{
    QFETCH(QString, runtime);
    QFETCH(bool, fallbackTaken);
    // A temporary folder of the test's own: whatever a launch leaves in it shows.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    test::ScopedEnvironment env;
    env.set("TMPDIR", QFile::encodeName(tmp.path()));
    if (runtime == QLatin1String("unset")) {
        env.set("XDG_RUNTIME_DIR", std::nullopt);
    } else {
        const QString open = m_dir.filePath(QStringLiteral("open"));
        QVERIFY(QDir().mkpath(open));
        QCOMPARE(::chmod(QFile::encodeName(open).constData(), mode_t(runtime.toInt(nullptr, 8))), 0);
        env.set("XDG_RUNTIME_DIR", QFile::encodeName(open));
    }
    if (fallbackTaken) {
        // Where the system puts a runtime folder when there is none, made unusable by another.
        const passwd *pw = ::getpwuid(::geteuid());
        const QString fallback =
            tmp.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(pw ? pw->pw_name : ""));
        QVERIFY(QDir().mkdir(fallback));
        QCOMPARE(::chmod(QFile::encodeName(fallback).constData(), 0755), 0);
    }
    // Another user listening where a bare socket name would land.
    QLocalServer other;
    QVERIFY(other.listen(tmp.filePath(QStringLiteral("zirvo-%1").arg(::getuid()))));
    const QStringList before =
        QDir(tmp.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^zirvo: XDG_RUNTIME_DIR .*; running alone"));
    QTest::failOnWarning(QRegularExpression(".")); // one note, and no other
    SingleInstance launch;
    QCOMPARE(launch.name(), QString());
    QCOMPARE(launch.claim(test::filePaths({"/home/u/secret.pi"})), Role::Alone);
    QVERIFY(!launch.isListening());

    QVERIFY(!other.waitForNewConnection(200));
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TestSingleInstance::serverOfAnotherUserGetsNothing()
{
    // A listener that is not this user's, at this user's socket: it learns nothing, and the launch
    // runs alone.
    QLocalServer other;
    QVERIFY(other.listen(m_name));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^zirvo: .* belongs to another user; nothing was handed over"));
    SingleInstance launch(m_name);
    launch.setUserId(anotherUser());
    QCOMPARE(launch.claim(test::filePaths({"/home/u/secret.pi"})), Role::Alone);
    QVERIFY(!launch.isListening());

    QByteArray heard;
    if (other.waitForNewConnection(1000)) {
        QLocalSocket *s = other.nextPendingConnection();
        while (s->waitForReadyRead(200))
            heard += s->readAll();
        heard += s->readAll();
    }
    QCOMPARE(heard, QByteArray());
    QVERIFY(other.isListening()); // and it is left in place
}

void TestSingleInstance::clientOfAnotherUserIsRefused()
{
    SingleInstance first(m_name);
    first.setUserId(anotherUser()); // so this process's connections are another user's to it
    QCOMPARE(first.claim({}), Role::Primary);
    QSignalSpy received(&first, &SingleInstance::documentsReceived);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^zirvo: refused a hand-over from user %1$").arg(::geteuid())));
    QVERIFY(!sendRaw(m_name, handover::encode(test::filePaths({"/a.pi"}))));
    QTest::failOnWarning(QRegularExpression("refused")); // told once, not for each
    QCOMPARE(launchElsewhere(m_name, {"/b.pi"}), Role::Alone);
    QTest::qWait(50);
    QCOMPARE(received.size(), 0);

    // Its own user's launches still arrive.
    first.setUserId(uint(::geteuid()));
    QCOMPARE(launchElsewhere(m_name, {"/c.pi"}), Role::HandedOver);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(documentTexts(received.first().first()), QStringList{"/c.pi"});
}

void TestSingleInstance::silentConnectionsAreBoundedAndLetGo()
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

void TestSingleInstance::runningOutOfDescriptorsDoesNotEndTheHandOver()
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

void TestSingleInstance::listeningAgainLeavesAnotherInPlace()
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

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
