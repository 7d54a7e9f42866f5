// SPDX-License-Identifier: MIT
// Files whose names are not UTF-8 (on Linux a name is bytes): opened from the command line, by a
// later launch's hand-over and by a drop, the file of those bytes and not the one that the name's
// text would name; told of, when they cannot be opened, by a name shown as plain text.
#include "support/files.h"
#include "support/launch.h"
#include "support/runtimefolderfixture.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include "app/commandline.h"
#include "app/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QUrl>

using namespace zirvo;

namespace {

// Takes file names given as raw bytes through five ways of opening a document and checks that the
// bytes survive. A row pairs a name with an OpenBy, and openBy turns the pair into a parsed
// command line, a hand-over to the running App or a drop on the fixture's window. The tests then
// wait on the window's tier or on the fake's messages, since a document may come in after the call
// returns. Beside the file asked for stands a decoy under the name's lossy text, so that opening
// the wrong one shows. The last two tests call parseCommandLine alone and open nothing.
enum class OpenBy { CommandLine, CommandLineUrl, CommandLineRawUrl, HandOver, Drop };

} // namespace

// QFETCH reads the value out of the row by its meta type. The macro specializes a Qt template, so
// it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(OpenBy)

class TestFileNames : public QObject, public test::RuntimeFolderFixture {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each data row, not only around each test function.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void opensTheFileOfThoseBytes_data();
    void opensTheFileOfThoseBytes();
    void aMissingOneIsToldOfAsPlainText_data();
    void aMissingOneIsToldOfAsPlainText();
    void theCommandLineKeepsEveryArgumentsBytes_data();
    void theCommandLineKeepsEveryArgumentsBytes();
    void anOptionThatIsNotUtf8IsShownPlain();

private:
    // Bytes and not a QString, so that a name that is no UTF-8 can be joined to it without loss.
    QByteArray folder() const { return QFile::encodeName(m_runtime->path()); }
    void openBy(OpenBy how, const QByteArray &name);
};

// Opens folder()/name in the way asked for. It does not wait for the document, so the caller has
// to.
void TestFileNames::openBy(OpenBy how, const QByteArray &name)
{
    const QByteArray path = folder() + '/' + name;
    // The slashes stay as they are and the bytes of the name are escaped: "caf\xe9.pi" becomes
    // "caf%E9.pi".
    const QByteArray url = "file://" + path.toPercentEncoding("/");
    switch (how) {
    case OpenBy::CommandLine: // as "cd folder; zirvo name" gives it
        // The name is relative here, and the second argument is the folder it is resolved against.
        App::instance()->openDocuments(parseCommandLine({"zirvo", name}, FilePath::fromNative(folder())).documents);
        break;
    case OpenBy::CommandLineUrl: // as the desktop gives it
        App::instance()->openDocuments(parseCommandLine({"zirvo", url}).documents);
        break;
    case OpenBy::CommandLineRawUrl:
        // The path goes in with its bytes unescaped, after a host that means this computer.
        App::instance()->openDocuments(parseCommandLine({"zirvo", "file://localhost" + path}).documents);
        break;
    case OpenBy::HandOver:
        // The App has to be the running instance before another launch can hand over to it. False
        // means that it handed nothing over itself and carries on.
        QVERIFY(!App::instance()->startSingleInstance({}));
        QCOMPARE(test::launchElsewhere(SingleInstance::defaultName(), QList<FilePath>{FilePath::fromNative(path)}),
                 SingleInstance::Role::HandedOver);
        break;
    case OpenBy::Drop: {
        QMimeData data; // as a file manager offers it: a URI list, the name's bytes escaped
        // Lines of a URI list end in CR LF.
        data.setData(QStringLiteral("text/uri-list"), url + "\r\n");
        m_w->DropObject(&data);
        break;
    }
    }
}

namespace {

// Adds one row for each way, named as in "Latin-1, drop". The caller must have added the columns
// name and how, in that order. Six names thus give thirty rows.
void addWays(const char *name, const QByteArray &fileName)
{
    const std::pair<const char *, OpenBy> ways[] = {
        {"command line", OpenBy::CommandLine},
        {"file: URL", OpenBy::CommandLineUrl},
        {"file: URL with the bytes unescaped", OpenBy::CommandLineRawUrl},
        {"hand-over", OpenBy::HandOver},
        {"drop", OpenBy::Drop},
    };
    for (const auto &[way, how] : ways)
        QTest::addRow("%s, %s", name, way) << fileName << how;
}

} // namespace

void TestFileNames::opensTheFileOfThoseBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<OpenBy>("how");
    addWays("Latin-1", "caf\xe9.pi");
    addWays("a lone continuation byte", "\x80 run.pi");
    // These three bytes would decode to U+D800, half of a surrogate pair, which UTF-8 does not
    // allow.
    addWays("a surrogate's UTF-8", "\xed\xa0\x80.pi");
    // C0 AF is a slash written in two bytes. A lenient decoder would make a folder separator of
    // it.
    addWays("an overlong separator", "a\xc0\xaf.pi");
    // The four bytes would give U+110000, one past U+10FFFF.
    addWays("past the last code point", "\xf4\x90\x80\x80.pi");
    // Here the text names the same file, so the test below writes no decoy.
    addWays("UTF-8, for comparison", "caf\xc3\xa9.pi");
}

void TestFileNames::opensTheFileOfThoseBytes()
{
    QFETCH(QByteArray, name);
    QFETCH(OpenBy, how);
    const FilePath file = FilePath::fromNative(folder() + '/' + name);
    // Tier 21 and seconds 05 belong to the file asked for, 23 and 09 to the decoy, so either value
    // tells which one was opened.
    test::putFile(file, "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");
    // The file that the name's text names, where it is another: a lossy name would open it.
    const FilePath shownName = FilePath::fromText(file.text());
    // The text of "caf\xe9.pi" has U+FFFD for the last byte of "caf\xe9" and so names another
    // file. Where both are the same, writing the decoy would overwrite the file under test.
    if (shownName != file)
        test::putFile(shownName, "3.2\n23\n0:00:00:09\n09\n00\n00\n0\n");

    openBy(how, name);
    // Waits, because a document handed over is not yet loaded when openBy returns.
    QTRY_COMPARE(Window1Probe::tier(*m_w), qint64(21));
    QCOMPARE(Window1Probe::seconds(*m_w), QStringLiteral("05"));
    // Gives a message that is still queued the chance to appear before none are counted.
    QCoreApplication::processEvents();
    QCOMPARE(m_fake.messages().size(), 0);
}

void TestFileNames::aMissingOneIsToldOfAsPlainText_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<OpenBy>("how");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Latin-1, by the command line")
        << QByteArray("caf\xe9.pi") << OpenBy::CommandLine << QStringLiteral("caf\ufffd.pi");
    QTest::newRow("Latin-1, handed over")
        << QByteArray("caf\xe9.pi") << OpenBy::HandOver << QStringLiteral("caf\ufffd.pi");
    QTest::newRow("Latin-1, dropped") << QByteArray("caf\xe9.pi") << OpenBy::Drop << QStringLiteral("caf\ufffd.pi");
    // A direction override beside bytes that are not UTF-8 turns nothing round.
    QTest::newRow("an override and Latin-1")
        << QByteArray("\xe2\x80\xae\xe9ip.pi") << OpenBy::CommandLine << QStringLiteral("\ufffd\ufffdip.pi");
    // Two replacement characters: one for the line feed, which is valid text but would break the
    // message's line, and one for the byte E9.
    QTest::newRow("a line feed and Latin-1")
        << QByteArray("a\n\xe9.pi") << OpenBy::HandOver << QStringLiteral("a\ufffd\ufffd.pi");
}

void TestFileNames::aMissingOneIsToldOfAsPlainText()
{
    QFETCH(QByteArray, name);
    QFETCH(OpenBy, how);
    QFETCH(QString, shown);
    // Only the file that the text names is there: it is not the one asked for.
    const FilePath file = FilePath::fromNative(folder() + '/' + name);
    // Were the name turned into text on the way, this file would open, the tier would become 23
    // and no message would come.
    test::putFile(FilePath::fromText(file.text()), "3.2\n23\n");
    const qint64 before = Window1Probe::tier(*m_w);

    // Set before openBy, since the message may come up while that call still runs.
    m_fake.messagesAllowed = 1;
    openBy(how, name);
    QTRY_COMPARE(m_fake.messages().size(), 1);
    // Both values go into one call of arg(), so a percent sign in the folder's path is not taken
    // for a place to fill.
    QCOMPARE(
        m_fake.messages().first().text,
        QStringLiteral("Could not open \u201c%1/%2\u201d:\nNo such file or directory.").arg(m_runtime->path(), shown));
    QCOMPARE(Window1Probe::tier(*m_w), before);
}

void TestFileNames::theCommandLineKeepsEveryArgumentsBytes_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArrayList>("documents");
    const QByteArray latin1("caf\xe9.pi");
    // Each name is relative and comes back with "/w/" before it and its bytes unchanged.
    QTest::newRow("names of every kind") << QByteArrayList{"zirvo",
                                                           latin1,
                                                           "\x80",
                                                           "\xed\xa0\x80",
                                                           "a\xc0\xaf",
                                                           "\xf4\x90\x80\x80",
                                                           "\xe2\x82",
                                                           "\xf0\x9f\xa5\xa7",
                                                           "\xc3\xa9\xe9\xc3\xa9"}
                                         << QByteArrayList{"/w/" + latin1,        "/w/\x80",
                                                           "/w/\xed\xa0\x80",     "/w/a\xc0\xaf",
                                                           "/w/\xf4\x90\x80\x80", "/w/\xe2\x82",
                                                           "/w/\xf0\x9f\xa5\xa7", "/w/\xc3\xa9\xe9\xc3\xa9"};
    // ED B3 A9 is U+DCE9 in UTF-8's pattern, the code that a surrogate escape uses for the byte
    // E9. It must stay three bytes and not shrink to one.
    QTest::newRow("bytes as a surrogate escape would write them")
        << QByteArrayList{"zirvo", "\xed\xb3\xa9"} << QByteArrayList{"/w/\xed\xb3\xa9"};
    // Only the first "--" ends the options; the second is a document like the others.
    QTest::newRow("after --, a name like an option") << QByteArrayList{"zirvo", "--", "-caf\xe9", "--", latin1}
                                                     << QByteArrayList{"/w/-caf\xe9", "/w/--", "/w/" + latin1};
    // %E9 and the raw byte E9 give the same name. The third URL has no leading slash, so it is
    // resolved against /w, and its %20 becomes a space.
    QTest::newRow("file: URLs, escaped and not")
        << QByteArrayList{"zirvo", "file:///t/caf%E9.pi", "file:///t/caf\xe9.pi", "file:caf\xe9%20x.pi"}
        << QByteArrayList{"/t/" + latin1, "/t/" + latin1, "/w/caf\xe9 x.pi"};
}

void TestFileNames::theCommandLineKeepsEveryArgumentsBytes()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArrayList, documents);
    const ParsedCommandLine cl = parseCommandLine(arguments, FilePath::fromNative("/w"));
    QCOMPARE(cl.action, ParsedCommandLine::Action::Run);
    // Compared as bytes, since different names can have the same lossy text.
    QByteArrayList names;
    for (const FilePath &d : cl.documents)
        names << d.native();
    QCOMPARE(names, documents);
}

void TestFileNames::anOptionThatIsNotUtf8IsShownPlain()
{
    const ParsedCommandLine cl = parseCommandLine({"zirvo", "--caf\xe9\xed\xa0\x80", "a.pi"});
    QCOMPARE(cl.action, ParsedCommandLine::Action::Fail);
    // Only the program's name and the readable start of the option are fixed here; the rest of the
    // wording is free.
    QVERIFY2(cl.output.startsWith(QStringLiteral("zirvo: ")) && cl.output.contains(QStringLiteral("'caf")),
             qPrintable(cl.output));
    // The bytes the parser was given as escapes never reach the terminal as they are.
    for (const QChar c : cl.output)
        QVERIFY2(!c.isSurrogate() && (c >= QChar(0x20) || c == QLatin1Char('\n')), qPrintable(cl.output));
}

ZIRVO_TEST_MAIN(TestFileNames)
#include "test_filenames.moc"
