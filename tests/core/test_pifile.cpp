/*
 * Checks that a calculation turns into seven lines of UTF-8 text and back, first in memory and
 * then through real files. Tables feed savedCalculationBytes for the written form and readBytes
 * for the read one, which wraps the bytes in a buffer so that the device reader is what runs.
 * Tests of failed reads fill the result with kUntouched beforehand and require it to be unchanged
 * afterwards, next to the expected message. Tests of saving look at the folder as well as the
 * file, so that leftovers and a damaged old file both show.
 */
#include "files/doctype.h"
#include "files/pifile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <limits>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace zirvo;

// Lets QTest keep a SavedCalculation in a table column and fetch it again. The macro has to stand
// at global scope with the full type name, ahead of the first use.
Q_DECLARE_METATYPE(zirvo::SavedCalculation)

namespace {

// Every line of a read calculation against what it should be, one comparison each so that a
// failure names the line.
void compareLines(const SavedCalculation &got, const SavedCalculation &want)
{
    // A failing QCOMPARE returns from this helper only, not from the test, so a caller with more
    // to do must ask QTest::currentTestFailed(), as roundTrip does.
    QCOMPARE(got.pi, want.pi);
    QCOMPARE(got.tier, want.tier);
    QCOMPARE(got.caption, want.caption);
    QCOMPARE(got.seconds, want.seconds);
    QCOMPARE(got.minutes, want.minutes);
    QCOMPARE(got.hours, want.hours);
    QCOMPARE(got.days, want.days);
}

// The arguments follow the lines of the file, so the time parts run from seconds to days, the
// reverse of the caption: "2:23:59:59" goes with "59", "59", "23", "2". The braces fill the fields
// by position and rely on the struct declaring them in this order.
SavedCalculation calc(const QString &pi, qint64 tier, const QString &caption, const QString &s,
                      const QString &m, const QString &h, const QString &d)
{
    return SavedCalculation{pi, tier, caption, s, m, h, d};
}

// The bound defaults to the real one; sizeBound passes a small one to test the edge with short
// rows.
bool readBytes(const QByteArray &bytes, SavedCalculation &out, QString *error = nullptr,
               qint64 maxBytes = kMaxSavedCalculationBytes)
{
    QBuffer buffer;
    // QBuffer ignores setData while it is open, so the bytes go in first.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readSavedCalculation(buffer, out, error, maxBytes);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // The marker makes an unreadable file fail a comparison visibly instead of passing for an
    // empty one.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

void putFile(const QString &path, const QByteArray &bytes)
{
    // The file closes when the helper returns, so its bytes are written out before the code under
    // test opens the path.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A device whose reads fail, as a file on a vanished disk would.
class FailingDevice : public QIODevice {
public:
    // QIODevice rejects reads on a device that is not open before it gets to readData, so the
    // failure would otherwise come from the wrong place.
    FailingDevice() { open(QIODevice::ReadOnly); }

protected:
    qint64 readData(char *, qint64) override
    {
        // The text is set before -1 reports the error, because deviceError expects exactly this
        // message to reach the caller.
        setErrorString(QStringLiteral("Input/output error"));
        return -1;
    }
    // Pure virtual in QIODevice, so it has to be here although nothing writes to the device.
    qint64 writeData(const char *, qint64) override { return -1; }
};

// Values that no test input produces. After a failure they show that the result was left alone,
// and after a success any that remain show a field that was not overwritten.
const SavedCalculation kUntouched = calc("untouched", 77, "x", "x", "x", "x", "x");

} // namespace

class TestPiFile : public QObject {
    Q_OBJECT
private slots:
    void documentType();
    void roundTrip_data();
    void roundTrip();
    void writtenForm_data();
    void writtenForm();
    void reading_data();
    void reading();
    void lineEndSplitAcrossReads();
    void sizeBound_data();
    void sizeBound();
    void hugeFileIsNotReadWhole();
    void deviceError();
    void openFailures();
    void pipeIsRefusedWithoutWaiting();
    void saveReplacesWhole();
    void saveFailures();
    void saveFailureKeepsOldFile();
};

void TestPiFile::documentType()
{
    QCOMPARE(kPiDocument.name, QLatin1String("pi"));
    QCOMPARE(kPiDocument.typeCode, QLatin1String("PIPI"));
    QCOMPARE(kPiDocument.creator, QLatin1String("????"));
    QCOMPARE(kPiDocument.extension, QLatin1String(".pi"));
    QVERIFY(hasPiExtension("My Pi.pi"));
    // The case of the extension does not matter, and a whole path is accepted as well as a bare
    // name.
    QVERIFY(hasPiExtension("/tmp/A.PI"));
    QVERIFY(!hasPiExtension("My Pi.pie"));
    QVERIFY(!hasPiExtension("notes.txt"));
    // Ends in "pi" but has no dot before it, so comparing the last two letters would not be
    // enough.
    QVERIFY(!hasPiExtension("api"));
}

void TestPiFile::roundTrip_data()
{
    QTest::addColumn<SavedCalculation>("saved");
    // Widened to 64 bits here so that max32 + 2 below does not overflow.
    const auto max32 = qint64(std::numeric_limits<qint32>::max());
    const auto max64 = std::numeric_limits<qint64>::max();
    const auto min64 = std::numeric_limits<qint64>::min();
    QTest::newRow("fresh") << calc("4", 1, "0:00:00:00", "", "", "", "");
    QTest::newRow("tier 57") << calc("3.17786501551353", 57, "0:00:00:03", "03", "00", "00", "0");
    QTest::newRow("32-bit maximum")
        << calc("3.1415926526583734", max32, "0:01:02:03", "03", "02", "01", "0");
    QTest::newRow("beyond 32 bits")
        << calc("3.1415926535897687", max32 + 2, "2:23:59:59", "59", "59", "23", "2");
    // 9007199254740993 is the first whole number a double cannot hold; a tier that passed through
    // one would come back as 9007199254740992.
    QTest::newRow("2^53 + 1")
        << calc("3.141592653589793", (qint64(1) << 53) + 1, "400:00:00:00", "00", "00", "00", "400");
    QTest::newRow("64-bit maximum") << calc("3.141592653589793", max64, "1:00:00:00", "00", "00", "00", "1");
    QTest::newRow("64-bit minimum") << calc("-INF", min64, "0:00:00:00", "00", "00", "00", "0");
    // Every line but the tier is plain text: blanks at the ends, a decimal comma and a day count
    // too large for 64 bits must return unchanged.
    QTest::newRow("text kept as is")
        << calc(" 3,14 π ", 21, "caption: ünïcode", " 7", "x", "-1", "99999999999999999999");
}

void TestPiFile::roundTrip()
{
    QFETCH(SavedCalculation, saved);
    SavedCalculation back;
    QVERIFY(readBytes(savedCalculationBytes(saved), back));
    compareLines(back, saved);
    if (QTest::currentTestFailed())
        return;

    // Through a real file too.
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.pi");
    QString error;
    // The message is passed along so that a failure of the file system says why.
    QVERIFY2(writeSavedCalculationFile(path, saved, &error), qPrintable(error));
    SavedCalculation fromFile;
    QVERIFY2(readSavedCalculationFile(path, fromFile, &error), qPrintable(error));
    QVERIFY(fromFile == saved);
}

void TestPiFile::writtenForm_data()
{
    QTest::addColumn<SavedCalculation>("saved");
    QTest::addColumn<QByteArray>("bytes");
    // Empty fields still get their line, so the text has seven line ends however little is filled
    // in.
    QTest::newRow("fresh window") << calc("4", 1, "0:00:00:00", "", "", "", "")
                                  << QByteArray("4\n1\n0:00:00:00\n\n\n\n\n");
    QTest::newRow("after start over") << calc("4", 1, "0:00:00:00", "00", "00", "00", "0")
                                      << QByteArray("4\n1\n0:00:00:00\n00\n00\n00\n0\n");
    QTest::newRow("digits only, no grouping")
        << calc("3.1", 2147483649LL, "0:00:00:01", "01", "00", "00", "0")
        << QByteArray("3.1\n2147483649\n0:00:00:01\n01\n00\n00\n0\n");
    QTest::newRow("2^53 + 1 exactly")
        << calc("3.1", 9007199254740993LL, "", "", "", "", "")
        << QByteArray("3.1\n9007199254740993\n\n\n\n\n\n");
    // The first bytes are CF 80, the letter itself, and not the EF BB BF of a byte-order mark.
    QTest::newRow("utf-8, no byte-order mark") << calc("π", 1, "", "", "", "", "")
                                               << QByteArray("\xCF\x80\n1\n\n\n\n\n\n");
}

void TestPiFile::writtenForm()
{
    QFETCH(SavedCalculation, saved);
    QFETCH(QByteArray, bytes);
    QCOMPARE(savedCalculationBytes(saved), bytes);
}

void TestPiFile::reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<SavedCalculation>("expected");
    const auto max64 = std::numeric_limits<qint64>::max();
    const auto min64 = std::numeric_limits<qint64>::min();
    const QString e;

    // The fraction is cut off, not rounded: 12.9 gives 12.
    QTest::newRow("line 2 fraction") << QByteArray("3.1\n12.9\nc\n1\n2\n3\n4\n")
                                     << calc("3.1", 12, "c", "1", "2", "3", "4");
    // Cut towards zero, so -3.7 gives -3 where rounding down would give -4.
    QTest::newRow("line 2 negative fraction") << QByteArray("3.1\n-3.7\nc\n1\n2\n3\n4\n")
                                              << calc("3.1", -3, "c", "1", "2", "3", "4");
    // U+2212 counts as a minus sign. The literal is split after \x92 because the 3 that follows
    // would otherwise be read as part of the hex escape.
    QTest::newRow("line 2 unicode minus") << QByteArray("3.1\n\xE2\x88\x92" "3.7\n\n\n\n\n\n")
                                          << calc("3.1", -3, e, e, e, e, e);
    // A number out of range becomes the nearest end of the 64-bit range instead of failing the
    // read.
    QTest::newRow("line 2 beyond range") << QByteArray("4\n1e30\n\n\n\n\n\n") << calc("4", max64, e, e, e, e, e);
    QTest::newRow("line 2 beyond range negative")
        << QByteArray("4\n-1e30\n\n\n\n\n\n") << calc("4", min64, e, e, e, e, e);
    QTest::newRow("line 2 digits beyond 64 bits")
        << QByteArray("4\n123456789012345678901234567890\n\n\n\n\n\n") << calc("4", max64, e, e, e, e, e);
    // A second line that does not start with a number gives 0, and the file is still accepted.
    QTest::newRow("line 2 letters") << QByteArray("4\nabc\n\n\n\n\n\n") << calc("4", 0, e, e, e, e, e);
    QTest::newRow("line 2 number then junk") << QByteArray("4\n21 terms\n\n\n\n\n\n")
                                             << calc("4", 21, e, e, e, e, e);
    QTest::newRow("eight and more lines")
        << QByteArray("3.1\n21\n0:00:00:05\n05\n00\n00\n0\neight\nnine\n")
        << calc("3.1", 21, "0:00:00:05", "05", "00", "00", "0");
    // Lines that are missing read as empty ones, so a short file is no error.
    QTest::newRow("three lines") << QByteArray("3.1\n21\n0:00:00:05\n")
                                 << calc("3.1", 21, "0:00:00:05", e, e, e, e);
    QTest::newRow("no final line end") << QByteArray("3.1\n21\n0:00:00:05\n05\n00\n00\n0")
                                       << calc("3.1", 21, "0:00:00:05", "05", "00", "00", "0");
    // The extreme of a short file: seven missing lines, with the tier at 0.
    QTest::newRow("empty file") << QByteArray() << calc(e, 0, e, e, e, e, e);
    QTest::newRow("crlf") << QByteArray("3.1\r\n21\r\n0:00:00:05\r\n05\r\n00\r\n00\r\n0\r\n")
                          << calc("3.1", 21, "0:00:00:05", "05", "00", "00", "0");
    QTest::newRow("cr") << QByteArray("3.1\r21\r0:00:00:05\r05\r00\r00\r0\r")
                        << calc("3.1", 21, "0:00:00:05", "05", "00", "00", "0");
    // Splits into a, empty, b, empty, c, empty, d. Each of the three endings is doubled once, and
    // a doubled one must give exactly one empty line; the empty second line makes the tier 0.
    QTest::newRow("empty lines by every ending") << QByteArray("a\n\nb\r\n\r\nc\r\rd")
                                                 << calc("a", 0, "b", e, "c", e, "d");
    QTest::newRow("cr then crlf") << QByteArray("a\r\r\n7\n") << calc("a", 0, "7", e, e, e, e);
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "3.1\n21\n\n\n\n\n\n")
                                     << calc("3.1", 21, e, e, e, e, e);
    QTest::newRow("byte-order mark and crlf") << QByteArray("\xEF\xBB\xBF" "3.1\r\n21\r\n")
                                              << calc("3.1", 21, e, e, e, e, e);
    // Only at the very start is the mark dropped; here it stays as the character U+FEFF.
    QTest::newRow("byte-order mark on a later line is text")
        << QByteArray("3.1\n21\n\xEF\xBB\xBF" "0:00:00:05\n") << calc("3.1", 21, QString(QChar(0xFEFF)) + "0:00:00:05", e, e, e, e);
    QTest::newRow("invalid utf-8 is replaced, not fatal")
        << QByteArray("\xFF\n21\n") << calc(QString(QChar::ReplacementCharacter), 21, e, e, e, e, e);
    // The length is given because a literal is otherwise taken only up to its first NUL: 4, NUL,
    // x, line end, 2, 1, line end make 7 bytes.
    QTest::newRow("nul bytes kept") << QByteArray("4\0x\n21\n", 7)
                                    << calc(QString::fromUtf8("4\0x", 3), 21, e, e, e, e, e);
}

void TestPiFile::reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(SavedCalculation, expected);
    // Starting from filled fields shows that missing lines are really set to empty and not just
    // skipped.
    SavedCalculation out = kUntouched;
    QString error;
    QVERIFY2(readBytes(bytes, out, &error), qPrintable(error));
    compareLines(out, expected);
}

void TestPiFile::lineEndSplitAcrossReads()
{
    // Line 1 long enough that its "\r\n" straddles the boundary between two reads of the device:
    // the "\n" must not make an extra empty line.
    for (int length : {64 * 1024 - 1, 64 * 1024, 128 * 1024 - 1}) {
        // With 65535 digits the "\r" is byte 65536 and the "\n" opens the next 64 KiB block;
        // 131071 digits do the same one block later. With 65536 digits the whole pair falls behind
        // the boundary.
        QByteArray bytes(length, '3');
        bytes += "\r\n21\r\n0:00:00:01\r\n";
        SavedCalculation out;
        QVERIFY(readBytes(bytes, out));
        QCOMPARE(out.pi.size(), length);
        QCOMPARE(out.tier, 21);
        QCOMPARE(out.caption, QStringLiteral("0:00:00:01"));
    }
}

void TestPiFile::sizeBound_data()
{
    // The seven lines, their line ends included, against a bound of 64 bytes.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    const QByteArray six("2\n3\n4\n5\n6\n7"); // lines 2 to 7 without the last line end: 11 bytes
    QTest::newRow("exactly the bound") << QByteArray(51, '1') + "\n" + six + "\n" << true;
    QTest::newRow("one byte over") << QByteArray(52, '1') + "\n" + six + "\n" << false;
    QTest::newRow("over only after line 7") << QByteArray(51, '1') + "\n" + six + "\n" + QByteArray(1000, 'x')
                                            << true;
    // Without a last line end there is room for one more digit: 52 + 1 + 11 = 64.
    QTest::newRow("unended, exactly the bound") << QByteArray(52, '1') + "\n" + six << true;
    // Both bytes of the last "\r\n" count, which brings the total to 65.
    QTest::newRow("crlf ending one past") << QByteArray(51, '1') + "\n" + six + "\r\n" << false;
    QTest::newRow("cr ending at the bound") << QByteArray(51, '1') + "\n" + six + "\rmore" << true;
    QTest::newRow("short file under the bound") << QByteArray("4\n1\n") << true;
    QTest::newRow("one long line") << QByteArray(65, '1') << false;
    QTest::newRow("long line 7") << QByteArray("1\n2\n3\n4\n5\n6\n") + QByteArray(60, '7') << false;
    // The mark is no part of the text but takes 3 bytes of the bound: 3 + 49 + 1 + 11 + 1 = 65.
    QTest::newRow("byte-order mark counts") << QByteArray("\xEF\xBB\xBF") + QByteArray(49, '1') + "\n" + six + "\n"
                                            << false;
}

void TestPiFile::sizeBound()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    SavedCalculation out = kUntouched;
    QString error;
    QCOMPARE(readBytes(bytes, out, &error, 64), accepted);
    if (accepted) {
        QVERIFY(out != kUntouched);
    } else {
        QVERIFY(out == kUntouched);
        // The message names the bound that was passed in; with the default one it says 1 MiB, as
        // the next test expects.
        QCOMPARE(error, QStringLiteral("Its first seven lines are longer than 64 bytes"));
    }
}

void TestPiFile::hugeFileIsNotReadWhole()
{
    QBuffer buffer;
    buffer.setData(QByteArray(8 * 1024 * 1024, '3'));
    buffer.open(QIODevice::ReadOnly);
    SavedCalculation out = kUntouched;
    QString error;
    QVERIFY(!readSavedCalculation(buffer, out, &error));
    QCOMPARE(error, QStringLiteral("Its first seven lines are longer than 1 MiB"));
    QVERIFY(out == kUntouched);
    // One byte past the bound is enough to know that it is exceeded, so the position may not go
    // further.
    QVERIFY(buffer.pos() <= kMaxSavedCalculationBytes + 1);

    // Seven short lines in front of the same bulk: read, and the bulk is left unread.
    buffer.close();
    // The buffer had to be closed for the new data to be taken, and opening it again starts from
    // the first byte.
    buffer.setData(QByteArray("3.1\n21\n\n\n\n\n\n") + QByteArray(8 * 1024 * 1024, '3'));
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(readSavedCalculation(buffer, out, &error));
    QCOMPARE(out.tier, 21);
    QVERIFY(buffer.pos() <= kMaxSavedCalculationBytes + 1);
}

void TestPiFile::deviceError()
{
    FailingDevice device;
    SavedCalculation out = kUntouched;
    QString error;
    QVERIFY(!readSavedCalculation(device, out, &error));
    QCOMPARE(error, QStringLiteral("Input/output error"));
    QVERIFY(out == kUntouched);
}

void TestPiFile::openFailures()
{
    QTemporaryDir dir;
    SavedCalculation out = kUntouched;
    QString error;
    QVERIFY(!readSavedCalculationFile(dir.filePath("missing.pi"), out, &error));
    QCOMPARE(error, QStringLiteral("No such file or directory"));
    QVERIFY(out == kUntouched);

    QVERIFY(QDir(dir.path()).mkdir("folder.pi"));
    // A folder has a message of its own, apart from the one for a missing path.
    QVERIFY(!readSavedCalculationFile(dir.filePath("folder.pi"), out, &error));
    QCOMPARE(error, QStringLiteral("It is a folder"));
    QVERIFY(out == kUntouched);

#ifdef Q_OS_UNIX
    // Permission bits do not stop root from reading, so the refusal can only be seen as another
    // user.
    if (::geteuid() != 0) {
        const QString locked = dir.filePath("locked.pi");
        putFile(locked, "3.1\n21\n");
        // Taken away after the content is written; the owner keeps the right to write but not to
        // read.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        QVERIFY(!readSavedCalculationFile(locked, out, &error));
        QCOMPARE(error, QStringLiteral("Permission denied"));
        QVERIFY(out == kUntouched);
    }
#endif
}

void TestPiFile::pipeIsRefusedWithoutWaiting()
{
#ifdef Q_OS_UNIX
    // No writer ever opens this pipe: a reader that waited for one would hang the test.
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath("pipe.pi"));
    // The owner may read and write the pipe, so the refusal below comes from its kind and not from
    // its permissions.
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    SavedCalculation out = kUntouched;
    QString error;
    QVERIFY(!readSavedCalculationFile(QFile::decodeName(fifo), out, &error));
    QCOMPARE(error, QStringLiteral("It is not a regular file"));
    QVERIFY(out == kUntouched);
#else
    QSKIP("pipes are a Unix matter");
#endif
}

void TestPiFile::saveReplacesWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("My Pi.pi");
    // 400 bytes, far more than the 28 of the new text, so a tail left from the old content would
    // show in the comparison.
    putFile(path, QByteArray("old\n").repeated(100));
    QString error;
    const SavedCalculation saved = calc("3.1", 5, "0:00:00:01", "01", "00", "00", "0");
    QVERIFY2(writeSavedCalculationFile(path, saved, &error), qPrintable(error));
    QCOMPARE(fileBytes(path), savedCalculationBytes(saved));
    // Hidden files are listed too, so a temporary file left beside the saved one fails the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"My Pi.pi"});
}

void TestPiFile::saveFailures()
{
    QTemporaryDir dir;
    const SavedCalculation saved = calc("3.1", 5, "", "", "", "", "");
    QString error;

    QVERIFY(QDir(dir.path()).mkdir("folder.pi"));
    QVERIFY(!writeSavedCalculationFile(dir.filePath("folder.pi"), saved, &error));
    QVERIFY(!error.isEmpty());
    // The failed save must not have removed or replaced the folder that stood at the path.
    QVERIFY(QFileInfo(dir.filePath("folder.pi")).isDir());

    // Emptied so that the next check cannot pass on the message of the first failure.
    error.clear();
    QVERIFY(!writeSavedCalculationFile(dir.filePath("no such folder/x.pi"), saved, &error));
    QVERIFY(!error.isEmpty());

    // Neither attempt may leave anything behind, and the missing folder must not have been created
    // on the way.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"folder.pi"});
}

void TestPiFile::saveFailureKeepsOldFile()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    const QString path = dir.filePath("old.pi");
    const QByteArray old("3.14\n9\n0:00:00:02\n02\n00\n00\n0\n");
    putFile(path, old);
    const SavedCalculation saved = calc("3.1415926535897", 1001, "0:00:10:00", "00", "10", "00", "0");
    QString error;

    if (::geteuid() != 0) {
        // A folder the user may not write to.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Creating or renaming a file needs the folder's write right, while the old file itself
        // could still be written in place. The save is expected to fail here and not to fall back
        // on that. The execute right stays so that the path can still be reached.
        QVERIFY(!writeSavedCalculationFile(path, saved, &error));
        QVERIFY(!error.isEmpty());
        // Given back before the comparison, since the rest of the test and the removal of the
        // temporary folder need it.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner));
        QCOMPARE(fileBytes(path), old);
    }

    // A full disk, as the file-size limit makes it look to the writer (root is not exempt).
    struct rlimit saved_limit;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that the
    // writer can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved_limit;
    // Only the soft limit is lowered, which any process may raise again up to the hard one. The
    // first line of the new text alone is 16 bytes, so the save cannot fit in 8.
    tiny.rlim_cur = 8;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    error.clear();
    // Kept in a variable and checked later: a QVERIFY that failed here would return with the limit
    // and the ignored signal still in force for whatever runs next.
    const bool written = writeSavedCalculationFile(path, saved, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved_limit);
    // Restored after the limit, so no write can meet the small limit with the default action in
    // place.
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    // The old text is there in full, so the failed save did not truncate it before finding that
    // the new one would not fit.
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.pi"});
#else
    QSKIP("needs Unix file-size limits");
#endif
}

// Makes a core application without a graphical one, so the test runs where there is no display.
QTEST_GUILESS_MAIN(TestPiFile)
#include "test_pifile.moc"
