// SPDX-License-Identifier: MIT
// Paths as the system has them: bytes, which need not be UTF-8, made absolute, taken from file:
// URLs, shown as text, and read by those bytes.
#include "format/filepath.h"
#include "format/pifile.h"
#include "support/files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace zirvo;

// Checks FilePath on raw bytes, with expected native paths written as bytes too, so a detour
// through text would show as a difference. Each test but the last builds paths from one table row
// and compares what they report. The last goes to disk: it writes two files whose names differ
// only in bytes, reads one, and tells by the contents which was opened. Rows share no state.
class TestFilePath : public QObject {
    Q_OBJECT
private slots:
    void absolute_data();
    void absolute();
    void fromFileUrl_data();
    void fromFileUrl();
    void text_data();
    void text();
    void readsTheFileOfThoseBytes_data();
    void readsTheFileOfThoseBytes();
};

void TestFilePath::absolute_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("a name in the folder") << QByteArray("a.pi") << QByteArray("/w") << QByteArray("/w/a.pi");
    // The name is joined to the folder first, /w/x/sub/../d.pi, and then ".." takes away sub. The
    // test makes none of these folders, so the result comes from the names alone.
    QTest::newRow("up and down again") << QByteArray("sub/../d.pi") << QByteArray("/w/x") << QByteArray("/w/x/d.pi");
    QTest::newRow("dots and doubled separators")
        << QByteArray("/x/./y//z/") << QByteArray("/w") << QByteArray("/x/y/z");
    QTest::newRow("above the root") << QByteArray("../../../a") << QByteArray("/w") << QByteArray("/a");
    QTest::newRow("the root") << QByteArray("/") << QByteArray("/w") << QByteArray("/");
    // The part before ".." goes, while 0x80 in the folder and 0xFF 0xFE in the name must come
    // through unchanged; decoded as UTF-8 they would turn into U+FFFD.
    QTest::newRow("bytes that are not UTF-8, kept")
        << QByteArray("caf\xe9/../\xff\xfe.pi") << QByteArray("/w\x80") << QByteArray("/w\x80/\xff\xfe.pi");
    // With nothing to join it to, the path comes back as it was, so a result of absolute() can
    // still be relative.
    QTest::newRow("a folder that is not known: left relative")
        << QByteArray("a.pi") << QByteArray() << QByteArray("a.pi");
    QTest::newRow("a name like an address, relative")
        << QByteArray("file:x.pi") << QByteArray("/w") << QByteArray("/w/file:x.pi");
}

void TestFilePath::absolute()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, expected);
    const FilePath made = FilePath::fromNative(path).absolute(FilePath::fromNative(folder));
    QCOMPARE(made.native(), expected);
    QVERIFY(!made.isElsewhere());
    // Another computer's address is no path to resolve.
    const FilePath address = FilePath::elsewhere("file://h/" + path);
    QCOMPARE(address.absolute(FilePath::fromNative(folder)), address);
}

void TestFilePath::fromFileUrl_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("native");
    QTest::addColumn<bool>("elsewhere");
    // %E9 becomes the one byte 0xE9. Taken as the letter é and encoded again it would be 0xC3
    // 0xA9, the name in the next row and another file.
    QTest::newRow("a name that is not UTF-8")
        << QByteArray("file:///tmp/caf%E9.pi") << QByteArray("/tmp/caf\xe9.pi") << false;
    QTest::newRow("a name in UTF-8") << QByteArray("file:///tmp/caf%C3%A9.pi") << QByteArray("/tmp/caf\xc3\xa9.pi")
                                     << false;
    QTest::newRow("a space") << QByteArray("file:///tmp/b%20c.pi") << QByteArray("/tmp/b c.pi") << false;
    QTest::newRow("an escaped separator") << QByteArray("file:///tmp/a%2Fb.pi") << QByteArray("/tmp/a/b.pi") << false;
    QTest::newRow("localhost") << QByteArray("file://localhost/tmp/a.pi") << QByteArray("/tmp/a.pi") << false;
    QTest::newRow("localhost in capitals") << QByteArray("file://LocalHost/a.pi") << QByteArray("/a.pi") << false;
    // Cut down to /tmp/a.pi this would name a local file, so the whole address is kept, host
    // included.
    QTest::newRow("another computer") << QByteArray("file://otherhost/tmp/a.pi")
                                      << QByteArray("file://otherhost/tmp/a.pi") << true;
    QTest::newRow("another computer, a name not UTF-8")
        << QByteArray("file://otherhost/caf%E9.pi") << QByteArray("file://otherhost/caf%E9.pi") << true;
}

void TestFilePath::fromFileUrl()
{
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, native);
    QFETCH(bool, elsewhere);
    const FilePath path = FilePath::fromFileUrl(QUrl::fromEncoded(url));
    QCOMPARE(path.native(), native);
    QCOMPARE(path.isElsewhere(), elsewhere);
    QCOMPARE(path.isAbsolute(), !elsewhere);
}

void TestFilePath::text_data()
{
    QTest::addColumn<QByteArray>("native");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isText");
    QTest::newRow("ASCII") << QByteArray("/tmp/a.pi") << QStringLiteral("/tmp/a.pi") << true;
    QTest::newRow("UTF-8") << QByteArray("/tmp/caf\xc3\xa9 \xf0\x9f\xa5\xa7.pi") << QStringLiteral("/tmp/café 🥧.pi")
                           << true;
    QTest::newRow("Latin-1") << QByteArray("/tmp/caf\xe9.pi") << QStringLiteral("/tmp/caf\ufffd.pi") << false;
    QTest::newRow("a surrogate's UTF-8") << QByteArray("/\xed\xa0\x80") << QStringLiteral("/\ufffd\ufffd\ufffd")
                                         << false;
    // 0xC0 0xAF is a two-byte spelling of "/" (0x2F). Decoding it would split one name into two
    // parts.
    QTest::newRow("an overlong separator") << QByteArray("/a\xc0\xaf") << QStringLiteral("/a\ufffd\ufffd") << false;
    // 0xEF 0xBF 0xBD is valid UTF-8 for U+FFFD itself, so isText() is true although the text
    // equals that of the Latin-1 row: the character alone does not show that bytes were lost.
    QTest::newRow("what such a name shows as, as a name of its own")
        << QByteArray("/tmp/caf\xef\xbf\xbd.pi") << QStringLiteral("/tmp/caf\ufffd.pi") << true;
}

void TestFilePath::text()
{
    QFETCH(QByteArray, native);
    QFETCH(QString, text);
    QFETCH(bool, isText);
    const FilePath path = FilePath::fromNative(native);
    QCOMPARE(path.text(), text);
    QCOMPARE(path.isText(), isText);
    // Text leads back to the same path exactly when isText() holds; for the Latin-1 row it leads
    // to the file named in the last row.
    QCOMPARE(FilePath::fromText(text) == path, isText);
}

void TestFilePath::readsTheFileOfThoseBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.pi");
    QTest::newRow("a lone continuation byte") << QByteArray("\x80.pi");
    QTest::newRow("a surrogate's UTF-8") << QByteArray("\xed\xa0\x80.pi");
    QTest::newRow("an overlong separator") << QByteArray("a\xc0\xaf.pi");
    QTest::newRow("past the last code point") << QByteArray("\xf4\x90\x80\x80.pi");
}

void TestFilePath::readsTheFileOfThoseBytes()
{
    QFETCH(QByteArray, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Kept as bytes with the separator already on, so that names can be added without passing
    // through QString.
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    // Beside it, the file that its text would name.
    const FilePath file = FilePath::fromNative(folder + name);
    const FilePath shownName = FilePath::fromText(file.text());
    QVERIFY(shownName != file);
    // The tiers differ, 21 here and 23 there, so the tier read below tells which of the two files
    // was opened.
    test::putFile(file, "3.1\n21\n");
    test::putFile(shownName, "3.2\n23\n");

    SavedCalculation calc;
    QString error;
    QVERIFY2(readSavedCalculationFile(file, calc, &error), qPrintable(error));
    QCOMPARE(calc.tier, qint64(21));

    // A NUL ends the name for the system, which would read the file named by the part before it.
    test::putFile(FilePath::fromNative(folder + "a"), "3.1\n21\n");
    SavedCalculation untouched;
    // The length 2 keeps the NUL in the array. File a exists, so a name cut at the NUL would be
    // read without error and give tier 21.
    QVERIFY(!readSavedCalculationFile(FilePath::fromNative(folder + QByteArray("a\0", 2) + name), untouched, &error));
    QCOMPARE(error, QStringLiteral("No such file or directory"));
    QCOMPARE(untouched.tier, qint64(0));
}

QTEST_APPLESS_MAIN(TestFilePath)
#include "test_filepath.moc"
