// SPDX-License-Identifier: MIT
#include "pifixtures.h"

using namespace zirvo;
using namespace zirvo::test;

// Feeds the reader of saved calculations UTF-16 and UTF-32 bytes from tables. UTF-16 in either
// byte order must come out as the same seven values however the bytes are split over reads, and
// broken units turn into U+FFFD instead of ending the read. UTF-32 is told from it by the
// four-byte mark and refused, with the caller's value left alone. Rows made in the loop are
// encoded by utf16File from text; those about the marks are spelled byte by byte.
class TestPiFileEncodings : public QObject {
    Q_OBJECT
private slots:
    void utf16Reading_data();
    void utf16Reading();
    void utf32IsRefused_data();
    void utf32IsRefused();
};

void TestPiFileEncodings::utf16Reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<SavedCalculation>("expected");
    const QString e;
    const QChar fffd(QChar::ReplacementCharacter);
    const QString saved = QStringLiteral("3.1415926535897931\n21\n0:00:00:05\n05\n00\n00\n0\n");
    const SavedCalculation savedCalc = calc("3.1415926535897931", 21, "0:00:00:05", "05", "00", "00", "0");
    // Units whose bytes are those of "\n" and "\r": only whole units end a line.
    const QString lineEndBytes = QString(QChar(0x0A0D)) + QChar(0x0D0A) + QChar(0x010A) + QChar(0x0D00);
    const QString pair = QString::fromUtf8("\xF0\x9D\x9C\x8B"); // U+1D70B, a surrogate pair

    for (const bool big : {false, true}) {
        const char *order = big ? "be" : "le";
        QTest::addRow("%s: saved file", order) << utf16File(saved, big) << savedCalc;
        QTest::addRow("%s: fresh window", order)
            << utf16File("4\n1\n0:00:00:00\n\n\n\n\n", big) << calc("4", 1, "0:00:00:00", e, e, e, e);
        QTest::addRow("%s: crlf", order) << utf16File(QString(saved).replace("\n", "\r\n"), big) << savedCalc;
        QTest::addRow("%s: cr", order) << utf16File(QString(saved).replace("\n", "\r"), big) << savedCalc;
        // The lines are a, empty, b, empty, c, empty, d. CR LF must count as one ending: as two,
        // it would put three empty lines after b. The empty second line reads as tier 0.
        QTest::addRow("%s: empty lines by every ending", order)
            << utf16File("a\n\nb\r\n\r\nc\r\rd", big) << calc("a", 0, "b", e, "c", e, "d");
        QTest::addRow("%s: no final line end", order) << utf16File(saved.chopped(1), big) << savedCalc;
        QTest::addRow("%s: eight and more lines", order) << utf16File(saved + "eight\nnine\n", big) << savedCalc;
        QTest::addRow("%s: three lines", order) << utf16File("3.1\n21\nc\n", big) << calc("3.1", 21, "c", e, e, e, e);
        QTest::addRow("%s: the mark alone", order) << utf16File(e, big) << calc(e, 0, e, e, e, e, e);
        QTest::addRow("%s: beyond ascii", order)
            << utf16File("π ≈ 3.14 " + pair + "\n21\n", big) << calc("π ≈ 3.14 " + pair, 21, e, e, e, e, e);
        // U+0A0D is stored as 0D 0A in little-endian and U+0D0A as 0D 0A in big-endian, so a
        // search by bytes would find a line end inside a unit in either order.
        QTest::addRow("%s: units holding line-end bytes", order)
            << utf16File(lineEndBytes + "\n21\n", big) << calc(lineEndBytes, 21, e, e, e, e, e);
        // The unpaired unit becomes U+FFFD, and the line feed that stands where its partner should
        // be must still end the line, or 21 would not be the tier.
        QTest::addRow("%s: lone high surrogate before a line end", order)
            << utf16File(QString("3.1") + QChar(0xD835) + "\n21\n", big)
            << calc(QString("3.1") + fffd, 21, e, e, e, e, e);
        QTest::addRow("%s: lone low surrogate", order)
            << utf16File(QString(QChar(0xDC0B)) + "x\n21\n", big) << calc(QString(fffd) + "x", 21, e, e, e, e, e);
        QTest::addRow("%s: surrogates the wrong way round", order)
            << utf16File(QString(QChar(0xDC0B)) + QChar(0xD835) + "\n", big)
            << calc(QString(2, fffd), 0, e, e, e, e, e);
        QTest::addRow("%s: high surrogate at the very end", order)
            << utf16File(QString("1\n2\n3\n4\n5\n6\n7") + QChar(0xD835), big)
            << calc("1", 2, "3", "4", "5", "6", QString("7") + fffd);
        QTest::addRow("%s: a second mark is text", order) << utf16File(QString(QChar(0xFEFF)) + "3.1\n21\n", big)
                                                          << calc(QString(QChar(0xFEFF)) + "3.1", 21, e, e, e, e, e);
        QTest::addRow("%s: the utf-8 mark's letters are text", order)
            << utf16File(QString::fromLatin1("\xEF\xBB\xBF") + "3\n", big)
            << calc(QString::fromLatin1("\xEF\xBB\xBF") + "3", 0, e, e, e, e, e);
        QTest::addRow("%s: nul kept", order) << utf16File(QString("4") + QChar(0) + "x\n21\n", big)
                                             << calc(QString("4") + QChar(0) + "x", 21, e, e, e, e, e);
        QTest::addRow("%s: odd last byte in line 7", order)
            << utf16File("1\n2\n3\n4\n5\n6\n7", big) + "\x41" << calc("1", 2, "3", "4", "5", "6", QString("7") + fffd);
        QTest::addRow("%s: odd last byte after line 7", order)
            << utf16File("1\n2\n3\n4\n5\n6\n7\n", big) + "\x41" << calc("1", 2, "3", "4", "5", "6", "7");
        QTest::addRow("%s: odd byte alone after the mark", order)
            << utf16File(e, big) + "\x33" << calc(QString(fffd), 0, e, e, e, e, e);
    }
    // The marks of UTF-32 begin the same way; these are not them.
    QTest::newRow("le: first letter U+0100")
        << QByteArray("\xFF\xFE\x00\x01\n\x00", 6) << calc(QString(QChar(0x0100)), 0, e, e, e, e, e);
    // One byte short of the UTF-32 mark FF FE 00 00, so this is UTF-16 with half a unit left over.
    QTest::newRow("le: three bytes") << QByteArray("\xFF\xFE\x00", 3) << calc(QString(fffd), 0, e, e, e, e, e);
    QTest::newRow("be: two nuls after the mark")
        << QByteArray("\xFE\xFF\x00\x00", 4) << calc(QString(QChar(0)), 0, e, e, e, e, e);
}

void TestPiFileEncodings::utf16Reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(SavedCalculation, expected);
    // In pieces too, so that units and the mark fall across reads.
    const qint64 reads = readsWholeAndInPieces(bytes, expected);
    // A failed check inside the helper only leaves the helper, hence the guard. More reads than a
    // third of the byte count means pieces of under three bytes on average.
    if (!QTest::currentTestFailed())
        QVERIFY(reads > bytes.size() / 3);
}

void TestPiFileEncodings::utf32IsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The lengths are given because the literals hold NULs. They are split before the 3 since a
    // backslash, 0 and 3 in one literal would be a single octal character.
    QTest::newRow("le") << QByteArray("\xFF\xFE\0\0"
                                      "3\0\0\0\n\0\0\0",
                                      12);
    QTest::newRow("be") << QByteArray("\0\0\xFE\xFF"
                                      "\0\0\0"
                                      "3\0\0\0\n",
                                      12);
    // As UTF-16 these bytes would be a mark and one NUL; the longer mark wins.
    QTest::newRow("le, the mark alone") << QByteArray("\xFF\xFE\0\0", 4);
    QTest::newRow("be, the mark alone") << QByteArray("\0\0\xFE\xFF", 4);
}

void TestPiFileEncodings::utf32IsRefused()
{
    // Read as UTF-16 or UTF-8 it would be letters and nuls: better a word than garbage.
    QFETCH(QByteArray, bytes);
    SavedCalculation out = kUntouched;
    QString error;
    QVERIFY(!readBytes(bytes, out, &error));
    QCOMPARE(error, QStringLiteral("It is UTF-32 text; only UTF-8 and UTF-16 files are read"));
    QVERIFY(out == kUntouched);

    TrickleDevice trickle(bytes);
    // out is used again, so it equals kUntouched only if neither attempt wrote to it.
    QVERIFY(!readSavedCalculation(trickle, out, &error));
    QVERIFY(out == kUntouched);
}

QTEST_GUILESS_MAIN(TestPiFileEncodings)
#include "test_pifile_encodings.moc"
