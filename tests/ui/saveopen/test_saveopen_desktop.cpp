// SPDX-License-Identifier: MIT
// Opening a saved calculation from the desktop and the command line.
#include "saveopenfixture.h"

#include "app/commandline.h"
#include "support/appprobe.h"

using namespace zirvo;
using namespace zirvo::test;

class TestDesktopOpen : public QObject, public SaveOpenFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void desktopOpensAWindowWhenNoneIsOpen();
    void documentArguments();
    void anotherComputersFileIsRefused();
};

void TestDesktopOpen::desktopOpensAWindowWhenNoneIsOpen()
{
    App *app = App::instance();
    m_w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!AppProbe::existingMainWindow(*app));
    QCOMPARE(app->NumWindows, 0);
    putFile(path("saved.pi"), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");
    app->OpenDocument(FilePath::fromText(path("saved.pi")));
    m_w = AppProbe::existingMainWindow(*app);
    QVERIFY(m_w);
    QVERIFY(m_w->isVisible());
    QCOMPARE(app->NumWindows, 1);
    QVERIFY(m_w->acceptDrops()); // opened before loading
    QCOMPARE(Window1Probe::tier(*m_w), qint64(21));
    QCOMPARE(text("EditField1"), QStringLiteral("3.1"));
}

void TestDesktopOpen::documentArguments()
{
    const QString cwd = QDir::currentPath();
    const auto documents = [](const QByteArrayList &arguments) {
        return test::pathTexts(parseCommandLine(arguments).documents);
    };
    QCOMPARE(documents({"zirvo"}), QStringList());
    QCOMPARE(documents({"zirvo", "My Pi.pi", "file:///tmp/b%20c.pi", "sub/../d.pi"}),
             (QStringList{cwd + "/My Pi.pi", "/tmp/b c.pi", cwd + "/d.pi"}));
    // After "--", every argument is a name as it stands, a second "--" and "file:" ones too.
    QCOMPARE(documents({"zirvo", "--", "/tmp/a.pi", "file:x.pi", "--", "-v"}),
             (QStringList{"/tmp/a.pi", cwd + "/file:x.pi", cwd + "/--", cwd + "/-v"}));
    // Another computer's file stays its address, which opening refuses.
    QCOMPARE(documents({"zirvo", "file://otherhost/tmp/a.pi", "file://localhost/tmp/a.pi"}),
             (QStringList{"file://otherhost/tmp/a.pi", "/tmp/a.pi"}));
    // Qt's own options, and a "--" that is the value of one, are taken out by the application
    // object before this reads the rest: tests/cli/test_commandline.py runs the program for them.
}

void TestDesktopOpen::anotherComputersFileIsRefused()
{
    step(3);
    const QStringList before = snapshot();
    m_fake.messagesAllowed = 1;
    App::instance()->openDocuments(parseCommandLine({"zirvo", "file://otherhost/tmp/a.pi"}).documents);
    QTRY_COMPARE(m_fake.messages().size(), 1);
    QCOMPARE(
        m_fake.messages().first().text,
        QStringLiteral("Could not open \u201cfile://otherhost/tmp/a.pi\u201d:\nIt is on another computer; only files "
                       "on this one open."));
    QCOMPARE(snapshot(), before);
}

ZIRVO_TEST_MAIN(TestDesktopOpen)
#include "test_saveopen_desktop.moc"
