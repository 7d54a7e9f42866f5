// SPDX-License-Identifier: MIT
// The lock that keeps two launches from both becoming the first, and the socket's place: what
// nothing will ever let go of is said at once, in words, and the launch goes on.
#include "singleinstancetesting.h"

#include "support/launch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>

using namespace zirvo;
using namespace zirvo::test;
using Role = SingleInstance::Role;

class TestSingleInstanceLock : public QObject, public SocketFolder {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    // The folder is shared by the tests: what one left in the way goes.
    void cleanup()
    {
        for (const QString &path : {m_name, m_name + QStringLiteral(".lock")}) {
            QDir().rmdir(path);
            QFile::remove(path);
        }
    }

    void aFolderWhereTheLockBelongsIsSaid_data();
    void aFolderWhereTheLockBelongsIsSaid();
    void anotherComputersLockIsTakenOver_data();
    void anotherComputersLockIsTakenOver();
    void aFolderWhereTheSocketBelongsIsSaidInWords();
};

void TestSingleInstanceLock::aFolderWhereTheLockBelongsIsSaid_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<Role>("role");
    QTest::newRow("no Zirvo runs: the launch runs alone") << false << Role::Alone;
    QTest::newRow("a Zirvo runs: it still gets the documents") << true << Role::HandedOver;
}

void TestSingleInstanceLock::aFolderWhereTheLockBelongsIsSaid()
{
    QFETCH(bool, running);
    QFETCH(Role, role);
    std::unique_ptr<SingleInstance> first;
    if (running) {
        first = std::make_unique<SingleInstance>(m_name);
        QCOMPARE(first->claim({}), Role::Primary); // it lets go of the lock once it listens
    }
    QVERIFY(QDir().mkdir(m_name + QStringLiteral(".lock")));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^zirvo: %1 is a folder, where the lock .* belongs; remove it")
                                             .arg(QRegularExpression::escape(m_name + QStringLiteral(".lock")))));
    QCOMPARE(launchElsewhere(m_name, {"/a.pi"}), role);
    if (running)
        QVERIFY(first->isListening());
    else
        QVERIFY(!QFileInfo(m_name).exists()); // without the lock it does not listen
}

void TestSingleInstanceLock::anotherComputersLockIsTakenOver_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a plain name") << QByteArray("elsewhere.example") << QStringLiteral("elsewhere.example");
    // The name comes from the file: it reaches the terminal as plain text.
    QTest::newRow("a name with a terminal's escape") << QByteArray("evil\x1b]0;owned\x07host") << QString();
}

void TestSingleInstanceLock::anotherComputersLockIsTakenOver()
{
    QFETCH(QByteArray, host);
    QFETCH(QString, shown);
    QVERIFY(host != QSysInfo::machineHostName().toUtf8());
    // Fresh, so that by its age alone it would be waited for; and of this very process, so that
    // the number alone does not make it stale either.
    QFile lock(m_name + QStringLiteral(".lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(QCoreApplication::applicationPid()) + "\nzirvo\n" + host + "\n");
    lock.close();

    QString said;
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    static QString *sink = nullptr;
    sink = &said;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) { *sink += message; });
    SingleInstance launch(m_name);
    const Role role = launch.claim({});
    qInstallMessageHandler(previous);

    QCOMPARE(role, Role::Primary);
    QVERIFY(launch.isListening());
    QVERIFY2(said.startsWith(QStringLiteral("zirvo: the lock %1.lock was taken on another computer (").arg(m_name)),
             qPrintable(said));
    if (!shown.isEmpty())
        QVERIFY2(said.contains(QStringLiteral("(%1)").arg(shown)), qPrintable(said));
    for (const QChar c : said)
        QVERIFY2(c >= QChar(0x20), qPrintable(said));
    // A later launch finds it as usual.
    QSignalSpy received(&launch, &SingleInstance::documentsReceived);
    QCOMPARE(launchElsewhere(m_name, {"/b.pi"}), Role::HandedOver);
    QTRY_COMPARE(received.size(), 1);
}

void TestSingleInstanceLock::aFolderWhereTheSocketBelongsIsSaidInWords()
{
    QVERIFY(QDir().mkdir(m_name));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^zirvo: later launches cannot hand their documents to this "
                                                           "one: %1 is a folder, where the socket belongs; remove it$")
                                                .arg(QRegularExpression::escape(m_name))));
    SingleInstance launch(m_name);
    QCOMPARE(launch.claim({}), Role::Alone);
    QVERIFY(!launch.isListening());
}

QTEST_GUILESS_MAIN(TestSingleInstanceLock)
#include "test_singleinstance_lock.moc"
