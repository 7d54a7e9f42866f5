// SPDX-License-Identifier: MIT
#include "pifixtures.h"

#include <QTemporaryDir>

#include <limits>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace zirvo;
using namespace zirvo::test;

namespace {

// A device whose reads fail, as a file on a vanished disk would.
class FailingDevice : public QIODevice {
public:
    // Opening here only sets the base class's open mode, so a reader sees a normal open device and
    // the failure first shows when it reads.
    FailingDevice() { open(QIODevice::ReadOnly); }

protected:
    qint64 readData(char *, qint64) override
    {
        // The text is set before -1 is returned because deviceError() expects the reader to report
        // exactly this string.
        setErrorString(QStringLiteral("Input/output error"));
        return -1;
    }
    // QIODevice declares this pure virtual, so it must exist even though the device is opened
    // read-only.
    qint64 writeData(const char *, qint64) override { return -1; }
};

} // namespace

// Each slot with a "_data" partner runs once per row of that table. Where a read is expected to
// fail, the result starts as kUntouched and must still equal it afterwards: a failed read may not
// leave a half-filled calculation behind.
class TestPiFileRead : public QObject {
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void lineEndSplitAcrossReads();
    void sizeBound_data();
    void sizeBound();
    void hugeFileIsNotReadWhole();
    void deviceError();
    void openFailures();
    void pipeIsRefusedWithoutWaiting();
};

void TestPiFileRead::reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<SavedCalculation>("expected");
    const auto max64 = std::numeric_limits<qint64>::max();
    const auto min64 = std::numeric_limits<qint64>::min();
    const QString e;

    // clang-format off
    QTest::newRow("line 2 fraction") << QByteArray("3.1\n12.9\nc\n1\n2\n3\n4\n")
                                     << calc("3.1", 12, "c", "1", "2", "3", "4");
    // The fraction is cut off towards zero: -3.7 gives -3, where rounding down would give -4.
    QTest::newRow("line 2 negative fraction") << QByteArray("3.1\n-3.7\nc\n1\n2\n3\n4\n")
                                              << calc("3.1", -3, "c", "1", "2", "3", "4");
    // The literal is split after \x92 because a hex escape takes in every hex digit that follows,
    // and the 3 would become part of it.
    QTest::newRow("line 2 unicode minus") << QByteArray("3.1\n\xE2\x88\x92" "3.7\n\n\n\n\n\n")
                                          << calc("3.1", -3, e, e, e, e, e);
    // A number too large for 64 bits is held at the nearest limit rather than wrapping or turning
    // into 0.
    QTest::newRow("line 2 beyond range") << QByteArray("4\n1e30\n\n\n\n\n\n") << calc("4", max64, e, e, e, e, e);
    QTest::newRow("line 2 beyond range negative")
        << QByteArray("4\n-1e30\n\n\n\n\n\n") << calc("4", min64, e, e, e, e, e);
    QTest::newRow("line 2 digits beyond 64 bits")
        << QByteArray("4\n123456789012345678901234567890\n\n\n\n\n\n") << calc("4", max64, e, e, e, e, e);
    QTest::newRow("line 2 letters") << QByteArray("4\nabc\n\n\n\n\n\n") << calc("4", 0, e, e, e, e, e);
    QTest::newRow("line 2 number then junk") << QByteArray("4\n21 terms\n\n\n\n\n\n")
                                             << calc("4", 21, e, e, e, e, e);
    QTest::newRow("eight and more lines")
        << QByteArray("3.1\n21\n0:00:00:05\n05\n00\n00\n0\neight\nnine\n")
        << calc("3.1", 21, "0:00:00:05", "05", "00", "00", "0");
    QTest::newRow("three lines") << QByteArray("3.1\n21\n0:00:00:05\n")
                                 << calc("3.1", 21, "0:00:00:05", e, e, e, e);
    QTest::newRow("no final line end") << QByteArray("3.1\n21\n0:00:00:05\n05\n00\n00\n0")
                                       << calc("3.1", 21, "0:00:00:05", "05", "00", "00", "0");
    QTest::newRow("empty file") << QByteArray() << calc(e, 0, e, e, e, e, e);
    QTest::newRow("crlf") << QByteArray("3.1\r\n21\r\n0:00:00:05\r\n05\r\n00\r\n00\r\n0\r\n")
                          << calc("3.1", 21, "0:00:00:05", "05", "00", "00", "0");
    QTest::newRow("cr") << QByteArray("3.1\r21\r0:00:00:05\r05\r00\r00\r0\r")
                        << calc("3.1", 21, "0:00:00:05", "05", "00", "00", "0");
    QTest::newRow("empty lines by every ending") << QByteArray("a\n\nb\r\n\r\nc\r\rd")
                                                 << calc("a", 0, "b", e, "c", e, "d");
    QTest::newRow("cr then crlf") << QByteArray("a\r\r\n7\n") << calc("a", 0, "7", e, e, e, e);
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "3.1\n21\n\n\n\n\n\n")
                                     << calc("3.1", 21, e, e, e, e, e);
    QTest::newRow("byte-order mark and crlf") << QByteArray("\xEF\xBB\xBF" "3.1\r\n21\r\n")
                                              << calc("3.1", 21, e, e, e, e, e);
    QTest::newRow("byte-order mark on a later line is text")
        << QByteArray("3.1\n21\n\xEF\xBB\xBF" "0:00:00:05\n") << calc("3.1", 21, QString(QChar(0xFEFF)) + "0:00:00:05", e, e, e, e);
    QTest::newRow("invalid utf-8 is replaced, not fatal")
        << QByteArray("\xFF\n21\n") << calc(QString(QChar::ReplacementCharacter), 21, e, e, e, e, e);
    // The length is given because a QByteArray built from a plain literal stops at the first NUL.
    // The seven bytes are 4, NUL, x, line end, 2, 1, line end.
    QTest::newRow("nul bytes kept") << QByteArray("4\0x\n21\n", 7)
                                    << calc(QString::fromUtf8("4\0x", 3), 21, e, e, e, e, e);
    // clang-format on
}

void TestPiFileRead::reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(SavedCalculation, expected);
    readsWholeAndInPieces(bytes, expected);
}

void TestPiFileRead::lineEndSplitAcrossReads()
{
    // Line 1 long enough that its "\r\n" straddles the boundary between two reads of the device:
    // the "\n" must not make an extra empty line.
    for (int length : {64 * 1024 - 1, 64 * 1024, 128 * 1024 - 1}) {
        // With 65535 digits the "\r" is the last byte of the first 64 KiB and the "\n" the first
        // of the next; 131071 does the same one block later. With 65536 the digits fill the block
        // and the whole line end follows it.
        QByteArray bytes(length, '3');
        bytes += "\r\n21\r\n0:00:00:01\r\n";
        SavedCalculation out;
        QVERIFY(readBytes(bytes, out));
        QCOMPARE(out.pi.size(), length);
        QCOMPARE(out.tier, 21);
        QCOMPARE(out.caption, QStringLiteral("0:00:00:01"));
    }
}

void TestPiFileRead::sizeBound_data()
{
    // The seven lines, their line ends included, against a bound of 64 bytes.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    const QByteArray six("2\n3\n4\n5\n6\n7"); // lines 2 to 7 without the last line end: 11 bytes
    // clang-format off
    QTest::newRow("exactly the bound") << QByteArray(51, '1') + "\n" + six + "\n" << true;
    // 52 + 1 + 11 + 1 = 65 bytes.
    QTest::newRow("one byte over") << QByteArray(52, '1') + "\n" + six + "\n" << false;
    QTest::newRow("over only after line 7") << QByteArray(51, '1') + "\n" + six + "\n" + QByteArray(1000, 'x')
                                            << true;
    QTest::newRow("unended, exactly the bound") << QByteArray(52, '1') + "\n" + six << true;
    // The "\r" is byte 64 and its "\n" byte 65; both belong to the line end, so the pair counts in
    // full.
    QTest::newRow("crlf ending one past") << QByteArray(51, '1') + "\n" + six + "\r\n" << false;
    QTest::newRow("cr ending at the bound") << QByteArray(51, '1') + "\n" + six + "\rmore" << true;
    QTest::newRow("short file under the bound") << QByteArray("4\n1\n") << true;
    QTest::newRow("one long line") << QByteArray(65, '1') << false;
    QTest::newRow("long line 7") << QByteArray("1\n2\n3\n4\n5\n6\n") + QByteArray(60, '7') << false;
    // 3 + 49 + 1 + 11 + 1 = 65 bytes; without the mark the same lines would take 62 and pass.
    QTest::newRow("byte-order mark counts") << QByteArray("\xEF\xBB\xBF") + QByteArray(49, '1') + "\n" + six + "\n"
                                            << false;
    // clang-format on
    // UTF-16: the bound is on bytes, the mark's two included, so 31 units after it fill 64 bytes.
    const QString six16 = QString::fromLatin1(six); // 11 units
    QTest::newRow("utf-16, exactly the bound") << utf16File(QString(18, '1') + "\n" + six16 + "\n") << true;
    QTest::newRow("utf-16 big endian, exactly the bound")
        << utf16File(QString(18, '1') + "\n" + six16 + "\n", true) << true;
    // 19 + 1 + 11 + 1 = 32 units, which with the mark make 66 bytes.
    QTest::newRow("utf-16, one unit over") << utf16File(QString(19, '1') + "\n" + six16 + "\n") << false;
    QTest::newRow("utf-16, over only after line 7")
        << utf16File(QString(18, '1') + "\n" + six16 + "\n" + QString(500, 'x')) << true;
    QTest::newRow("utf-16, unended, exactly the bound") << utf16File(QString(19, '1') + "\n" + six16) << true;
    // The 31 units and the mark already fill 64 bytes, so the stray half unit is byte 65. In the
    // next row 30 units leave room for it, at byte 63, and it does no harm.
    QTest::newRow("utf-16, odd last byte one past") << utf16File(QString(19, '1') + "\n" + six16) + "7" << false;
    QTest::newRow("utf-16, odd last byte within") << utf16File(QString(18, '1') + "\n" + six16) + "7" << true;
}

void TestPiFileRead::sizeBound()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    SavedCalculation out = kUntouched;
    QString error;
    QCOMPARE(readBytes(bytes, out, &error, 64), accepted);
    if (accepted) {
        // An accepted read must really have filled the result, not merely returned true.
        QVERIFY(out != kUntouched);
    } else {
        QVERIFY(out == kUntouched);
        QCOMPARE(error, QStringLiteral("Its first seven lines are longer than 64 bytes"));
    }
}

void TestPiFileRead::hugeFileIsNotReadWhole()
{
    QBuffer buffer;
    buffer.setData(QByteArray(8 * 1024 * 1024, '3'));
    buffer.open(QIODevice::ReadOnly);
    SavedCalculation out = kUntouched;
    QString error;
    QVERIFY(!readSavedCalculation(buffer, out, &error));
    QCOMPARE(error, QStringLiteral("Its first seven lines are longer than 1 MiB"));
    QVERIFY(out == kUntouched);
    // The position shows how far the reader went into the 8 MiB. One byte past the bound is
    // allowed, since it takes that byte to tell a text that just fits from one that is too long.
    QVERIFY(buffer.pos() <= kMaxSavedCalculationBytes + 1);

    // Seven short lines in front of the same bulk: read, and the bulk is left unread.
    buffer.close();
    // QBuffer refuses new data while it is open, hence the close before this; reopening starts
    // again at position 0.
    buffer.setData(QByteArray("3.1\n21\n\n\n\n\n\n") + QByteArray(8 * 1024 * 1024, '3'));
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(readSavedCalculation(buffer, out, &error));
    QCOMPARE(out.tier, 21);
    QVERIFY(buffer.pos() <= kMaxSavedCalculationBytes + 1);
}

void TestPiFileRead::deviceError()
{
    FailingDevice device;
    SavedCalculation out = kUntouched;
    QString error;
    QVERIFY(!readSavedCalculation(device, out, &error));
    QCOMPARE(error, QStringLiteral("Input/output error"));
    QVERIFY(out == kUntouched);
}

void TestPiFileRead::openFailures()
{
    QTemporaryDir dir;
    SavedCalculation out = kUntouched;
    QString error;
    QVERIFY(!readSavedCalculationFile(FilePath::fromText(dir.filePath("missing.pi")), out, &error));
    QCOMPARE(error, QStringLiteral("No such file or directory"));
    QVERIFY(out == kUntouched);

    QVERIFY(QDir(dir.path()).mkdir("folder.pi"));
    // On Unix a folder can be opened for reading and fails only when read, so this case has its
    // own message instead of a system error.
    QVERIFY(!readSavedCalculationFile(FilePath::fromText(dir.filePath("folder.pi")), out, &error));
    QCOMPARE(error, QStringLiteral("It is a folder"));
    QVERIFY(out == kUntouched);

#ifdef Q_OS_UNIX
    // Root passes permission checks and would read the locked file, so the case runs only for
    // other users.
    if (::geteuid() != 0) {
        const QString locked = dir.filePath("locked.pi");
        putFile(locked, "3.1\n21\n");
        // Write permission alone leaves the file present but unreadable to its owner, which
        // separates this failure from the missing file above.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        QVERIFY(!readSavedCalculationFile(FilePath::fromText(locked), out, &error));
        QCOMPARE(error, QStringLiteral("Permission denied"));
        QVERIFY(out == kUntouched);
    }
#endif
}

void TestPiFileRead::pipeIsRefusedWithoutWaiting()
{
#ifdef Q_OS_UNIX
    // No writer ever opens this pipe: a reader that waited for one would hang the test.
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath("pipe.pi"));
    // The owner may read and write the pipe, so the refusal must come from its type and not from
    // its permissions.
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    SavedCalculation out = kUntouched;
    QString error;
    QVERIFY(!readSavedCalculationFile(FilePath::fromNative(fifo), out, &error));
    QCOMPARE(error, QStringLiteral("It is not a regular file"));
    QVERIFY(out == kUntouched);
#else
    QSKIP("pipes are a Unix matter");
#endif
}

// The test needs no display, so it runs on a core application. The moc output is included below
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TestPiFileRead)
#include "test_pifile_read.moc"
