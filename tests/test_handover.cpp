// Documents that reach the running program at once, from its own command line or handed over by
// a later launch: the good ones load, and one message tells of all the others.
#include "support/fakedialogs.h"
#include "support/files.h"
#include "support/launch.h"
#include "support/zirvotest.h"

#include "app/singleinstance.h"
#include "files/openfailures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

using namespace zirvo;
using test::FakeDialogs;

// One fake takes the program's messages for the whole run, while the folder, environment and main
// window are renewed for each test function and data row.
class TestHandover : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::programDialogs().install(&m_fake); }
    // The fake is a member of this object, so it is taken out while it still exists.
    void cleanupTestCase() { test::programDialogs().install(nullptr); }
    void init();
    // Puts the environment back before the next init() replaces the folder that XDG_RUNTIME_DIR
    // named.
    void cleanup() { m_env.reset(); }

    void badFilesGiveOneMessage_data();
    void badFilesGiveOneMessage();
    void withoutAPrivateFolderTheLaunchOpensItsOwnWindow();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    FakeDialogs m_fake;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::ScopedEnvironment> m_env;
    Window1 *m_w = nullptr;
};

void TestHandover::init()
{
    m_fake.calls.clear();
    // No message is expected by default; a test that provokes one raises this first.
    m_fake.messagesAllowed = 0;
    // A folder of its own per test: documents, and the runtime folder with the socket.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_env = std::make_unique<test::ScopedEnvironment>();
    m_env->set("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
    m_w = test::freshMainWindow();
}

void TestHandover::badFilesGiveOneMessage_data()
{
    QTest::addColumn<int>("bad");
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<QString>("badName"); // %1: its number
    QTest::newRow("one, on the command line") << 1 << false << "bad%1.pi";
    QTest::newRow("one, handed over") << 1 << true << "bad%1.pi";
    QTest::newRow("one whose name breaks the line") << 1 << false << "bad\n%1.pi";
    QTest::newRow("three") << 3 << false << "bad%1.pi";
    // This row and the next stand on both sides of the limit: a full list without a closing line,
    // then the same list followed by "And 1 more."
    QTest::newRow("as many as are listed") << kOpenFailuresListed << true << "bad%1.pi";
    QTest::newRow("one more than are listed") << kOpenFailuresListed + 1 << false << "bad%1.pi";
    QTest::newRow("twenty, on the command line") << 20 << false << "bad%1.pi";
    QTest::newRow("twenty, handed over") << 20 << true << "bad%1.pi";
    QTest::newRow("twenty whose names break the line") << 20 << true << "bad\u2028%1\r.pi";
}

void TestHandover::badFilesGiveOneMessage()
{
    QFETCH(int, bad);
    QFETCH(bool, handedOver);
    QFETCH(QString, badName);
    // Missing files and folders, with a good file among them.
    QStringList documents;
    QList<OpenFailure> failures;
    // Even numbers are missing files and odd ones folders, so both reasons occur once there are
    // two. The good file follows number bad / 2: with three, the order is bad0, bad1, good, bad2,
    // so loading has to continue past failures on both sides of it.
    for (int i = 0; i < bad; ++i) {
        const QString p = path(badName.arg(i));
        if (i % 2) {
            QVERIFY(QDir().mkdir(p));
            failures.append({p, QStringLiteral("It is a folder")});
        } else {
            failures.append({p, QStringLiteral("No such file or directory")});
        }
        documents << p;
        if (i == bad / 2) {
            // The second line is the tier, 21, which the check after the message looks for in the
            // window.
            test::putFile(path(QStringLiteral("good.pi")), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");
            documents << path(QStringLiteral("good.pi"));
        }
    }

    m_fake.messagesAllowed = 1;
    if (handedOver) {
        // False means that this process was not handed over and goes on running, here as the
        // instance that answers the second launch.
        QVERIFY(!App::instance()->startSingleInstance({}));
        QCOMPARE(test::launchElsewhere(SingleInstance::defaultName(), documents), SingleInstance::Role::HandedOver);
    } else {
        App::instance()->openDocuments(documents);
    }
    // The message may come from a later turn of the event loop, so the count is polled.
    QTRY_COMPARE(m_fake.messages().size(), 1);
    QCOMPARE(m_w->tier(), qint64(21));

    auto shown = [](const QString &p) {
        QString s = p;
        s.replace(QRegularExpression(QStringLiteral("[\n\r\u2028]")), QStringLiteral("\ufffd"));
        return s;
    };
    QString expected;
    if (bad == 1) {
        expected =
            QStringLiteral("Could not open \u201c%1\u201d:\n%2.").arg(shown(failures[0].path), failures[0].reason);
    } else {
        // The heading counts all the failures, including those beyond the listed ones, and the
        // good file is not among them.
        QStringList lines{QStringLiteral("Could not open %1 files:").arg(bad)};
        for (int i = 0; i < qMin(bad, kOpenFailuresListed); ++i)
            lines << QStringLiteral("\u201c%1\u201d: %2.").arg(shown(failures[i].path), failures[i].reason);
        if (bad > kOpenFailuresListed)
            lines << QStringLiteral("And %1 more.").arg(bad - kOpenFailuresListed);
        expected = lines.join(QLatin1Char('\n'));
    }
    QCOMPARE(m_fake.messages().first().text, expected);
}

void TestHandover::withoutAPrivateFolderTheLaunchOpensItsOwnWindow()
{
    // This variable is now recorded twice, first with its value from before the test and then with
    // the folder's path. Undoing in reverse order ends at the former.
    m_env->set("XDG_RUNTIME_DIR", std::nullopt);
    App *app = App::instance();
    m_w->close();
    // Without the pending deletion the old window could still be found, and the wait below would
    // not show that the launch opened one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!app->existingMainWindow());
    test::putFile(path(QStringLiteral("saved.pi")), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");

    // Has to be set up before the call that warns. QTest also fails the test if the expected
    // warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^zirvo: XDG_RUNTIME_DIR is not set; running alone"));
    QVERIFY(!app->startSingleInstance({path(QStringLiteral("saved.pi"))}));
    QTRY_VERIFY(app->existingMainWindow());
    // The earlier pointer was to the window closed above, so it is replaced before use.
    m_w = app->existingMainWindow();
    QVERIFY(m_w->isVisible());
    QCOMPARE(m_w->tier(), qint64(21));
}

ZIRVO_TEST_MAIN(TestHandover)
#include "test_handover.moc"
