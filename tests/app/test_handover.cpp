// SPDX-License-Identifier: MIT
// Documents that reach the running program at once, from its own command line or handed over by
// a later launch: the good ones load, and one message tells of all the others.
#include "support/appprobe.h"
#include "support/files.h"
#include "support/launch.h"
#include "support/runtimefolderfixture.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include "app/handovermessage.h"
#include "app/singleinstance.h"
#include "filedialogs/openfailures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace zirvo;

// Gives the running App several documents, or none, in one go and checks what loads, what the
// message says and what becomes of the window. Tests that hand over first call
// startSingleInstance, so that there is an instance to receive, and then let launchElsewhere play
// the later launch. Results are awaited, since they arrive through the event loop after the launch
// has already reported HandedOver. The expected message is built from the test's own list of
// failures, in the order the documents were given. The test that closes the window has to point
// m_w at the new one.
class TestHandover : public QObject, public test::RuntimeFolderFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void badFilesGiveOneMessage_data();
    void badFilesGiveOneMessage();
    void withoutAPrivateFolderTheLaunchOpensItsOwnWindow();
    void aLaterLaunchBringsTheWindowForward_data();
    void aLaterLaunchBringsTheWindowForward();

private:
    QString path(const QString &name) const { return m_runtime->filePath(name); }
};

// The rows with kOpenFailuresListed files and with one more stand on both sides of the limit: the
// first ends with its last file, the second with "And 1 more."
void TestHandover::badFilesGiveOneMessage_data()
{
    QTest::addColumn<int>("bad");
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<QString>("badName"); // %1: its number
    QTest::newRow("one, on the command line") << 1 << false << "bad%1.pi";
    QTest::newRow("one, handed over") << 1 << true << "bad%1.pi";
    QTest::newRow("one whose name breaks the line") << 1 << false << "bad\n%1.pi";
    QTest::newRow("three") << 3 << false << "bad%1.pi";
    QTest::newRow("as many as are listed") << kOpenFailuresListed << true << "bad%1.pi";
    QTest::newRow("one more than are listed") << kOpenFailuresListed + 1 << false << "bad%1.pi";
    QTest::newRow("twenty, on the command line") << 20 << false << "bad%1.pi";
    QTest::newRow("twenty, handed over") << 20 << true << "bad%1.pi";
    // U+2028 and CR break a line as LF does, so each name holds two characters to replace, one on
    // either side of its number.
    QTest::newRow("twenty whose names break the line") << 20 << true << "bad\u2028%1\r.pi";
}

// Builds the list of documents and, beside it, the failures the message should tell of, then
// compares the whole text.
void TestHandover::badFilesGiveOneMessage()
{
    QFETCH(int, bad);
    QFETCH(bool, handedOver);
    QFETCH(QString, badName);
    // Missing files and folders, with a good file among them.
    QStringList documents;
    QList<OpenFailure> failures;
    // Files with an even number are missing and those with an odd one are folders, so both reasons
    // occur from two files on. For three the order is bad0, bad1, good, bad2: the good one has
    // failures before and after it.
    for (int i = 0; i < bad; ++i) {
        const QString p = path(badName.arg(i));
        if (i % 2) {
            QVERIFY(QDir().mkdir(p));
            failures.append({p, QStringLiteral("It is a folder")});
        } else {
            failures.append({p, QStringLiteral("No such file or directory")});
        }
        documents << p;
        // True once for any count. With a single bad file it holds at 0, and the good file comes
        // last.
        if (i == bad / 2) {
            test::putFile(path(QStringLiteral("good.pi")), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");
            documents << path(QStringLiteral("good.pi"));
        }
    }

    m_fake.messagesAllowed = 1;
    if (handedOver) {
        QVERIFY(!App::instance()->startSingleInstance({}));
        QCOMPARE(test::launchElsewhere(SingleInstance::defaultName(), documents), SingleInstance::Role::HandedOver);
    } else {
        App::instance()->openDocuments(test::filePaths(documents));
    }
    // A count of exactly one: a message for each file would go past it.
    QTRY_COMPARE(m_fake.messages().size(), 1);
    // Not awaited: once the message is up, the good file has to be loaded already.
    QCOMPARE(Window1Probe::tier(*m_w), qint64(21));

    auto shown = [](const QString &p) {
        QString s = p;
        s.replace(QRegularExpression(QStringLiteral("[\n\r\u2028]")), QStringLiteral("\ufffd"));
        return s;
    };
    QString expected;
    // A single failure has a wording of its own, with the reason on the second line and no count.
    if (bad == 1) {
        expected =
            QStringLiteral("Could not open \u201c%1\u201d:\n%2.").arg(shown(failures[0].path), failures[0].reason);
    } else {
        QStringList lines{QStringLiteral("Could not open %1 files:").arg(bad)};
        // The first failures in the order given are listed; the line after them only counts the
        // rest.
        for (int i = 0; i < qMin(bad, kOpenFailuresListed); ++i)
            lines << QStringLiteral("\u201c%1\u201d: %2.").arg(shown(failures[i].path), failures[i].reason);
        if (bad > kOpenFailuresListed)
            lines << QStringLiteral("And %1 more.").arg(bad - kOpenFailuresListed);
        expected = lines.join(QLatin1Char('\n'));
    }
    QCOMPARE(m_fake.messages().first().text, expected);
}

// With no folder for the socket, the launch can neither find another instance nor become one for
// others, yet it must still open its document.
void TestHandover::withoutAPrivateFolderTheLaunchOpensItsOwnWindow()
{
    test::ScopedEnvironment none;
    none.set("XDG_RUNTIME_DIR", std::nullopt);
    App *app = App::instance();
    m_w->close();
    // A window deleted with deleteLater() goes only when its deferred delete event is handled.
    // Sending those events now lets the next check see that no main window is left, so that a
    // window found later is a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!AppProbe::existingMainWindow(*app));
    test::putFile(path(QStringLiteral("saved.pi")), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");

    // Has to stand before the call that warns. The test also fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^zirvo: XDG_RUNTIME_DIR is not set; running alone"));
    // False, as for an instance that goes on running: nothing was handed over.
    QVERIFY(!app->startSingleInstance({FilePath::fromText(path(QStringLiteral("saved.pi")))}));
    QTRY_VERIFY(AppProbe::existingMainWindow(*app));
    // m_w still points at the window closed above, so it is changed before its next use.
    m_w = AppProbe::existingMainWindow(*app);
    QVERIFY(m_w->isVisible());
    QCOMPARE(Window1Probe::tier(*m_w), qint64(21));
}

void TestHandover::aLaterLaunchBringsTheWindowForward_data()
{
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<bool>("withDocument");
    QTest::newRow("minimized, a token, a document") << true << QByteArray("kwin-5d1b-4c0e") << true;
    QTest::newRow("minimized, no token: as an earlier build's launch") << true << QByteArray() << true;
    QTest::newRow("minimized, nothing to open") << true << QByteArray("t-1") << false;
    QTest::newRow("behind another window") << false << QByteArray("t-3") << false;
    // A space and an escape character are not allowed in a token. The documents must arrive all
    // the same, without it.
    QTest::newRow("minimized, a token left out") << true << QByteArray("a b\x1b[2J") << true;
}

// The main window is first put out of sight or behind the About window, and the hand-over alone
// has to bring it back.
void TestHandover::aLaterLaunchBringsTheWindowForward()
{
    QFETCH(bool, minimized);
    QFETCH(QByteArray, token);
    QFETCH(bool, withDocument);
    QVERIFY(!App::instance()->startSingleInstance({}));
    // Another of the program's windows in front, the main one out of the way.
    App::instance()->AppleAboutZirvo_Action();
    // Waiting until the About window is active makes sure that the main one is not active already
    // when the launch comes.
    QVERIFY(test::waitForActive(App::instance()->aboutWindow()));
    if (minimized) {
        m_w->showMinimized();
        QTRY_VERIFY(m_w->isMinimized());
    }

    // Left empty in some rows: a hand-over without documents still asks for the window.
    QStringList documents;
    if (withDocument) {
        test::putFile(path(QStringLiteral("saved.pi")), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");
        documents << path(QStringLiteral("saved.pi"));
    }
    // An empty token means that there is none, so only one that is present and refused gives a
    // warning.
    if (!handover::isSendableToken(token) && !token.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^zirvo: the launch's activation token is not one"));
    QCOMPARE(test::launchElsewhere(SingleInstance::defaultName(), documents, std::nullopt, token),
             SingleInstance::Role::HandedOver);
    // Expected in each row, with a token, without one and with one left out.
    QTRY_VERIFY(!m_w->isMinimized());
    QVERIFY(m_w->isVisible());
    // The document is read on a thread of its own and may come in after the window is up.
    QTRY_COMPARE(Window1Probe::tier(*m_w), withDocument ? qint64(21) : qint64(1));
    // Where the desktop leaves activation to the program; elsewhere the token is the desktop's.
    if (test::programActivatesWindows())
        QVERIFY(QTest::qWaitForWindowActive(m_w));
    // Handed to Qt for the one request, never left for a later window to take.
    QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
    App::instance()->aboutWindow()->close();
}

ZIRVO_TEST_MAIN(TestHandover)
#include "test_handover.moc"
