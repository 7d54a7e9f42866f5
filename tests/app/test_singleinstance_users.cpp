// SPDX-License-Identifier: MIT
// Only to a running Zirvo of the same user: the runtime folder must be private, and another
// user's server or client gets nothing.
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

// Someone else than this process's user, as far as the peer checks can tell.
uint anotherUser()
{
    return uint(::geteuid()) + 1;
}

} // namespace

class TestSingleInstanceUsers : public QObject, public SocketFolder {
    Q_OBJECT
private slots:
    void init() { setUp(); }

    void runtimeFolderMustBePrivate_data();
    void runtimeFolderMustBePrivate();
    void noPrivateFolderRunsAlone_data();
    void noPrivateFolderRunsAlone();
    void serverOfAnotherUserGetsNothing();
    void clientOfAnotherUserIsRefused();
};

void TestSingleInstanceUsers::runtimeFolderMustBePrivate_data()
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

void TestSingleInstanceUsers::runtimeFolderMustBePrivate()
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

void TestSingleInstanceUsers::noPrivateFolderRunsAlone_data()
{
    QTest::addColumn<QString>("runtime");    // "unset", or the mode of the folder it names
    QTest::addColumn<bool>("fallbackTaken"); // the system's own fallback folder is someone else's
    QTest::newRow("not set") << "unset" << false;
    QTest::newRow("not set, the system's fallback taken") << "unset" << true;
    QTest::newRow("open to others") << "0755" << false;
    QTest::newRow("open to others, the system's fallback taken") << "0755" << true;
}

void TestSingleInstanceUsers::noPrivateFolderRunsAlone()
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

void TestSingleInstanceUsers::serverOfAnotherUserGetsNothing()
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

void TestSingleInstanceUsers::clientOfAnotherUserIsRefused()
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

QTEST_GUILESS_MAIN(TestSingleInstanceUsers)
#include "test_singleinstance_users.moc"
