// One Zirvo per user: later launches hand their documents to the running one.
#include "app/singleinstance.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace zirvo;
using Role = SingleInstance::Role;

// Checks how launches that share one socket path settle who owns it: claim() makes the first one
// Primary, a later one HandedOver when the owner answers, or Alone when it does not. The owner
// lives on the test's thread and needs its event loop to answer, so launchElsewhere() runs the
// later launch on another thread while this one keeps processing events. Documents arrive through
// documentsReceived, which the tests watch with a spy set up before the launch.
Q_DECLARE_METATYPE(SingleInstance::Role)

namespace {

// A second launch, in a thread of its own so that the first can answer it from this thread's
// event loop.
Role launchElsewhere(const QString &name, const QStringList &documents)
{
    Role role = Role::Primary;
    // The lambda holds references to this function's locals, so the function must not return while
    // the thread runs; that is why a timeout ends the program instead of returning.
    std::unique_ptr<QThread> t(QThread::create([&] {
        // Made inside the thread, so that whatever it owns belongs to the thread that uses it.
        SingleInstance second(name);
        role = second.claim(documents);
    }));
    t->start();
    // qWaitFor() keeps handling events; a plain QThread::wait() would block the first instance,
    // and neither side could go on.
    if (!QTest::qWaitFor([&] { return t->isFinished(); }, 15000))
        qFatal("the second launch did not finish");
    return role;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    // The directory lasts for the whole test object, so each test gets the same path and relies on
    // the one before having given it up.
    void init() { m_name = m_dir.filePath(QStringLiteral("zirvo-test.socket")); }

    void defaultNameIsTheUsers();
    void firstIsPrimaryAndOnlyItsUserMayConnect();
    void laterLaunchesHandTheirDocumentsOver_data();
    void laterLaunchesHandTheirDocumentsOver();
    void leftoverSocketOfACrashIsReplaced();
    void garbageIsIgnored();
    void silentOwnerLeavesTheLaunchAlone();

private:
    QTemporaryDir m_dir;
    QString m_name;
};

void TestSingleInstance::defaultNameIsTheUsers()
{
    const QString name = SingleInstance::defaultName();
    // For user id 1000 the file name starts with "zirvo-1000", so two users do not meet on one
    // socket.
    QVERIFY2(QFileInfo(name).fileName().startsWith(QStringLiteral("zirvo-%1").arg(::getuid())), qPrintable(name));
}

void TestSingleInstance::firstIsPrimaryAndOnlyItsUserMayConnect()
{
    SingleInstance first(m_name);
    QCOMPARE(first.claim({}), Role::Primary);
    const QFileInfo socket(m_name);
    QVERIFY(socket.exists());
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Masks out the owner's own bits; any group or other bit still set fails the test.
    QCOMPARE(socket.permissions() & others, QFileDevice::Permissions());
}

void TestSingleInstance::laterLaunchesHandTheirDocumentsOver_data()
{
    QTest::addColumn<QStringList>("documents");
    // The space and the non-ASCII letter check that paths arrive unchanged.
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
    QCOMPARE(received.first().first().toStringList(), documents);

    // And again: the first keeps listening.
    QCOMPARE(launchElsewhere(m_name, {"/x.pi"}), Role::HandedOver);
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(received.last().first().toStringList(), QStringList{"/x.pi"});
}

// Closing a bound Unix socket does not remove its file, which is how this imitates a crash. The
// new instance must become Primary despite the file, and then really serve on that path.
void TestSingleInstance::leftoverSocketOfACrashIsReplaced()
{
    // A bound socket whose owner is gone: nobody answers on it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_name);
    // Strictly less, so that a zero byte from the cleared structure still ends the path.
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
    // Starts as true so that a failed connection, which returns early, fails the test instead of
    // looking like silence.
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
    // The thread's own waits add up to at most 2 + 2 + 3 = 7 seconds, within this limit.
    QTRY_VERIFY_WITH_TIMEOUT(t->isFinished(), 10000);
    QVERIFY(!answered);
    // Gives a wrongly accepted message time to be delivered before the count is checked.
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
    // The launch has to give up by itself within launchElsewhere()'s 15 seconds.
    QCOMPARE(launchElsewhere(m_name, {"/a.pi"}), Role::Alone);
    QVERIFY(hung.isListening());
    QVERIFY(QFileInfo::exists(m_name));
}

// Needs no display: a core application's event loop is enough for local sockets.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
