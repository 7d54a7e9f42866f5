// SPDX-License-Identifier: MIT
// One Zirvo per user: later launches hand their documents, and the activation token, to the
// running one; what is not a hand-over is ignored.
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

// Plays both ends of the hand-over on a real socket in the test folder. Most tests let a
// SingleInstance claim m_name, watch documentsReceived with a spy, then launch again through
// launchElsewhere or write raw bytes, and compare the role returned with what the spy recorded.
// Three tests put a plain QLocalServer in the owner's place instead, to see how a launch copes
// with one that refuses, stays silent or hangs up. After bad input the tests launch once more,
// because refusing a message must not stop the server.
class TestSingleInstanceHandOver : public QObject, public SocketFolder {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again for each data row, so no row relies on
    // what an earlier one set up.
    void init() { setUp(); }

    void defaultNameIsTheUsers();
    void firstIsPrimaryAndOnlyItsUserMayConnect();
    // Qt Test calls the slot with the _data ending first and runs its namesake once per row, so
    // the two names must stay in step.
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
    void anOwnerThatClosesLeavesTheLaunchAloneAndSaysSo();
    void aHandOverItsLaunchGaveUpIsNotCarriedOut();
};

void TestSingleInstanceHandOver::defaultNameIsTheUsers()
{
    test::ScopedEnvironment env;
    env.set("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    const QString name = SingleInstance::defaultName();
    QCOMPARE(QFileInfo(name).absolutePath(), m_dir.path());
    // Only the start of the file name is checked: for user id 1000 it must begin with
    // "zirvo-1000", and whatever follows is left open.
    QVERIFY2(QFileInfo(name).fileName().startsWith(QStringLiteral("zirvo-%1").arg(::getuid())), qPrintable(name));
}

void TestSingleInstanceHandOver::firstIsPrimaryAndOnlyItsUserMayConnect()
{
    SingleInstance first(m_name);
    QCOMPARE(first.claim({}), Role::Primary);
    const QFileInfo socket(m_name);
    QVERIFY(socket.exists());
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Masking with the group and other bits must leave nothing; the owner's own bits are not
    // judged here.
    QCOMPARE(socket.permissions() & others, QFileDevice::Permissions());
}

void TestSingleInstanceHandOver::laterLaunchesHandTheirDocumentsOver_data()
{
    QTest::addColumn<QStringList>("documents");
    QTest::newRow("two documents") << QStringList{"/home/u/My Pi.pi", "/tmp/\u00fcber.pi"};
    // An empty list must still produce one signal, carrying an empty list; a receiver that dropped
    // empty hand-overs would fail this row.
    QTest::newRow("none: the window comes forward") << QStringList();
}

void TestSingleInstanceHandOver::laterLaunchesHandTheirDocumentsOver()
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
    // The spy keeps the first signal, so the count reaches 2 and last() is the new one.
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(documentTexts(received.last().first()), QStringList{"/x.pi"});
}

void TestSingleInstanceHandOver::theLaunchsActivationTokenGoesAlong_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<bool>("passedOn");
    QTest::newRow("a Wayland token") << QByteArray("kwin-1f0c6a8e-5d1b-4c0e-9b7e") << true;
    QTest::newRow("an X11 startup id") << QByteArray("konsole-4242-host_TIME123456789") << true;
    // The edge of the length rule: exactly kMaxTokenBytes passes and one byte more, in the "too
    // long" row, does not. '~' is also the last printable ASCII character, so the upper end of the
    // character range is covered too.
    QTest::newRow("the longest") << QByteArray(handover::kMaxTokenBytes, '~') << true;
    QTest::newRow("none") << QByteArray() << false;
    // From a hostile environment: left out, unseen, and the documents still go.
    QTest::newRow("with a space") << QByteArray("a b") << false;
    QTest::newRow("a terminal's escape") << QByteArray("\x1b]0;owned\x07") << false;
    QTest::newRow("beyond ASCII") << QByteArray("t\xc3\xbcken") << false;
    QTest::newRow("too long") << QByteArray(handover::kMaxTokenBytes + 1, 'x') << false;
}

void TestSingleInstanceHandOver::theLaunchsActivationTokenGoesAlong()
{
    QFETCH(QByteArray, token);
    QFETCH(bool, passedOn);
    SingleInstance first(m_name);
    QCOMPARE(first.claim({}), Role::Primary);
    QSignalSpy received(&first, &SingleInstance::documentsReceived);
    // An expected message that never comes fails the test, so it is announced only for a token
    // that is present and refused. An empty token is simply no token and earns no warning.
    if (!token.isEmpty() && !passedOn) // the exact text: the token is not in it
        QTest::ignoreMessage(QtWarningMsg,
                             "zirvo: the launch's activation token is not one that can be passed on; leaving it out");
    QCOMPARE(launchElsewhere(m_name, {"/a.pi"}, std::nullopt, token), Role::HandedOver);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(documentTexts(received.first().at(0)), QStringList{"/a.pi"});
    // The signal's second argument is the token. A refused one must arrive empty, not shortened or
    // cleaned up.
    QCOMPARE(received.first().at(1).toByteArray(), passedOn ? token : QByteArray());
}

void TestSingleInstanceHandOver::aRunningEarlierBuildGetsTheDocumentsWithoutTheToken_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::newRow("with a token: sent again without it") << QByteArray("kwin-5d1b-4c0e");
    QTest::newRow("without one: sent once") << QByteArray();
}

void TestSingleInstanceHandOver::aRunningEarlierBuildGetsTheDocumentsWithoutTheToken()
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
        // A message may arrive in several pieces, with readyRead emitted for each. Every
        // connection therefore has its own buffer, kept alive by the copy of the pointer in the
        // lambda.
        auto received = std::make_shared<QByteArray>();
        connect(s, &QLocalSocket::readyRead, s, [&, s, received] {
            *received += s->readAll();
            // Four bytes of length come first, then four of magic, so nothing can be judged before
            // 8 bytes are there. A message with a token starts its body with 0x5a495241, "ZIRA",
            // and is turned away here; 0x5a495256 is "ZIRV" and goes on to decode.
            if (received->size() >= 8 && received->mid(4, 4) != "ZIRV") {
                ++refused;
                s->abort();
                // The socket is still emitting readyRead, so it must not be deleted on the spot.
                s->deleteLater();
            } else if (handover::decode(*received).status == handover::Status::Complete) {
                taken << *received;
                // The message is recorded before the answer is written, so taken is already
                // complete when the launch learns of its success. disconnectFromServer, unlike
                // abort, lets the pending byte go out first.
                s->putChar(handover::kAck);
                s->disconnectFromServer();
            }
        });
    });

    QCOMPARE(launchElsewhere(m_name, {"/a.pi"}, std::nullopt, token), Role::HandedOver);
    // With a token the launch connects twice: the first try is refused, the second goes without
    // it. Without a token there is nothing to refuse.
    QCOMPARE(refused, token.isEmpty() ? 0 : 1);
    // Exactly one message, byte for byte the form without a token: the retry neither duplicates
    // the documents nor leaves a trace of the token.
    QCOMPARE(taken, QList<QByteArray>{handover::encode(test::filePaths({"/a.pi"}))});
}

void TestSingleInstanceHandOver::leftoverSocketOfACrashIsReplaced()
{
    // A bound socket whose owner is gone: nobody answers on it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_name);
    // Strictly less, so that the zeroed structure still ends the path with a null byte.
    QVERIFY(size_t(path.size()) < sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::close(fd);
    // Closing the descriptor does not remove the file that bind made. Without this check the test
    // could pass on an empty path and prove nothing.
    QVERIFY(QFileInfo::exists(m_name));

    SingleInstance first(m_name);
    QCOMPARE(first.claim({}), Role::Primary);
    QSignalSpy received(&first, &SingleInstance::documentsReceived);
    QCOMPARE(launchElsewhere(m_name, {"/a.pi"}), Role::HandedOver);
    QTRY_COMPARE(received.size(), 1);
}

void TestSingleInstanceHandOver::garbageIsIgnored()
{
    SingleInstance first(m_name);
    QCOMPARE(first.claim({}), Role::Primary);
    QSignalSpy received(&first, &SingleInstance::documentsReceived);
    // Starts as true so that a thread that returns early, never having connected, fails the check
    // below instead of passing for a refusal.
    bool answered = true;
    // The client blocks in its waits, so it has a thread of its own while this one runs the event
    // loop that serves it.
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
    // The client's waits add up to at most 2 + 2 + 3 seconds, which 10 seconds covers. answered is
    // read only once the thread has finished.
    QTRY_VERIFY_WITH_TIMEOUT(t->isFinished(), 10000);
    QVERIFY(!answered);
    QTest::qWait(50);
    QCOMPARE(received.size(), 0);

    // Still serving after it.
    QCOMPARE(launchElsewhere(m_name, {"/a.pi"}), Role::HandedOver);
    QTRY_COMPARE(received.size(), 1);
}

void TestSingleInstanceHandOver::hostileMessagesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray magic = word(0x5a495256);
    const QByteArray path = utf16(QStringLiteral("/a.pi"));
    // The count says 4294967280 documents, but only one length word follows. A reader that
    // reserved room by the count would ask for gigabytes.
    QTest::newRow("a count of four billion documents") << framed(magic + word(0xfffffff0) + word(0));
    // Just the size and the magic, with no body behind them: the announced size alone must be
    // enough to refuse.
    QTest::newRow("a size past the limit") << word(quint32(handover::kMaxBodyBytes + 1)) + magic;
    // 0xffffffff in place of a length is how QDataStream writes a null QString, as distinct from
    // an empty one.
    QTest::newRow("a null document") << framed(magic + word(1) + word(0xffffffff));
    const QByteArray relative = utf16(QStringLiteral("a.pi"));
    QTest::newRow("a relative path") << framed(magic + word(1) + word(quint32(relative.size())) + relative);
    // "/a.pi" is 10 bytes in UTF-16 and the length says 12, so the string would run past the end
    // of the body.
    QTest::newRow("a path longer than its bytes") << framed(magic + word(1) + word(quint32(path.size() + 2)) + path);
    // The frame itself is valid; the extra byte stands outside the length it announces.
    QTest::newRow("bytes after the message") << framed(magic + word(1) + word(quint32(path.size())) + path) + "x";
    // A peer's token goes to the desktop: one that is not a plain short word is never taken.
    const QByteArray withToken = word(0x5a495241) + word(1) + word(quint32(path.size())) + path;
    // The token's length is right, 5 bytes for the escape, "]", "0", ";" and "x", so only its
    // content can be the reason for refusing it.
    QTest::newRow("a token with a terminal's escape") << framed(withToken + word(5) + "\x1b]0;x");
    QTest::newRow("a token with a space") << framed(withToken + word(3) + "a b");
    QTest::newRow("a token too long") << framed(withToken + word(quint32(handover::kMaxTokenBytes + 1)) +
                                                QByteArray(handover::kMaxTokenBytes + 1, 'x'));
}

void TestSingleInstanceHandOver::aHandOverItsLaunchGaveUpIsNotCarriedOut()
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
        // The bytes must have left before abort, which throws away whatever is still unsent.
        s.waitForBytesWritten(2000);
        s.abort();
    }));
    t->start();
    // A blocking wait, where garbageIsIgnored keeps events running: connection, message and close
    // all queue up in the system before the first instance sees any of them.
    QVERIFY(t->wait(10000)); // no event of ours runs meanwhile
    QTest::qWait(300);
    QCOMPARE(received.size(), 0);

    // A launch that waits is still served.
    QCOMPARE(launchElsewhere(m_name, {"/b.pi"}), Role::HandedOver);
    QTRY_COMPARE(received.size(), 1);
}

void TestSingleInstanceHandOver::hostileMessagesAreRefused()
{
    QFETCH(QByteArray, bytes);
    SingleInstance first(m_name);
    QCOMPARE(first.claim({}), Role::Primary);
    QSignalSpy received(&first, &SingleInstance::documentsReceived);
    // sendRaw must report that no answer came; the spy then shows that nothing was passed on
    // either.
    QVERIFY(!sendRaw(m_name, bytes));
    QTest::qWait(50);
    QCOMPARE(received.size(), 0);

    // Still serving after it.
    QCOMPARE(launchElsewhere(m_name, {"/a.pi"}), Role::HandedOver);
    QTRY_COMPARE(received.size(), 1);
}

void TestSingleInstanceHandOver::silentOwnerLeavesTheLaunchAlone()
{
    // Something listens but never answers (a hung Zirvo): the launch goes on alone and does not
    // take the socket away from it.
    QLocalServer hung;
    QVERIFY(hung.listen(m_name));
    // The pattern is anchored at both ends and includes the 5 s, so changing the time limit or the
    // wording means changing it here too.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^zirvo: the Zirvo that is running did not answer within 5 s; this launch "
                                            "opens a window of its own$"));
    QCOMPARE(launchElsewhere(m_name, {"/a.pi"}), Role::Alone);
    QVERIFY(hung.isListening());
    QVERIFY(QFileInfo::exists(m_name));
}

void TestSingleInstanceHandOver::anOwnerThatClosesLeavesTheLaunchAloneAndSaysSo()
{
    // Something listens and closes every connection without taking anything.
    QLocalServer closing;
    QVERIFY(closing.listen(m_name));
    connect(&closing, &QLocalServer::newConnection, &closing, [&closing] {
        // One signal may stand for several waiting connections, so the loop empties the queue.
        while (QLocalSocket *s = closing.nextPendingConnection()) {
            s->abort();
            s->deleteLater();
        }
    });
    // The wording differs from the silent owner's: here the connection was closed, so no time
    // limit is mentioned.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^zirvo: the Zirvo that is running did not take the documents; this launch "
                                            "opens a window of its own$"));
    QCOMPARE(launchElsewhere(m_name, {"/a.pi"}), Role::Alone);
    QVERIFY(closing.isListening());
}

QTEST_GUILESS_MAIN(TestSingleInstanceHandOver)
#include "test_singleinstance_handover.moc"
