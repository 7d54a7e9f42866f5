// SPDX-License-Identifier: MIT
#include "format/doctype.h"
#include "pifixtures.h"

#include <QTemporaryDir>

#include <limits>

using namespace zirvo;
using namespace zirvo::test;

// Pins down how a saved calculation is written and that reading gives back the same values. The
// round trips go through memory and then a real file, but would pass if writer and reader shared a
// mistake, so writtenForm compares the writer's output with literal bytes. documentType checks the
// name rules for the document.
class TestPiFileFormat : public QObject {
    Q_OBJECT
private slots:
    void documentType();
    void roundTrip_data();
    void roundTrip();
    void writtenForm_data();
    void writtenForm();
};

void TestPiFileFormat::documentType()
{
    QCOMPARE(kPiDocument.name, QLatin1String("pi"));
    QCOMPARE(kPiDocument.extension, QLatin1String(".pi"));
    QVERIFY(hasPiExtension("My Pi.pi"));
    QVERIFY(hasPiExtension("/tmp/A.PI"));
    QVERIFY(!hasPiExtension("My Pi.pie"));
    QVERIFY(!hasPiExtension("notes.txt"));
    QVERIFY(!hasPiExtension("api"));
}

void TestPiFileFormat::roundTrip_data()
{
    QTest::addColumn<SavedCalculation>("saved");
    // Held in 64 bits so that max32 + 2 in a row below gives 2147483649 and does not overflow.
    const auto max32 = qint64(std::numeric_limits<qint32>::max());
    const auto max64 = std::numeric_limits<qint64>::max();
    const auto min64 = std::numeric_limits<qint64>::min();
    // clang-format off
    QTest::newRow("fresh") << calc("4", 1, "0:00:00:00", "", "", "", "");
    QTest::newRow("tier 57") << calc("3.17786501551353", 57, "0:00:00:03", "03", "00", "00", "0");
    QTest::newRow("32-bit maximum")
        << calc("3.1415926526583734", max32, "0:01:02:03", "03", "02", "01", "0");
    QTest::newRow("beyond 32 bits")
        << calc("3.1415926535897687", max32 + 2, "2:23:59:59", "59", "59", "23", "2");
    // 9007199254740993 is the first whole number a double cannot hold; passed through one it would
    // come back as 9007199254740992.
    QTest::newRow("2^53 + 1")
        << calc("3.141592653589793", (qint64(1) << 53) + 1, "400:00:00:00", "00", "00", "00", "400");
    QTest::newRow("64-bit maximum") << calc("3.141592653589793", max64, "1:00:00:00", "00", "00", "00", "1");
    // Its magnitude is one more than max64, so the digits cannot be parsed as a positive number
    // and negated after.
    QTest::newRow("64-bit minimum") << calc("-INF", min64, "0:00:00:00", "00", "00", "00", "0");
    // Only the second value is a number. The others keep their spaces, comma and letters, and the
    // last is too large for 64 bits, which does not matter to text.
    QTest::newRow("text kept as is")
        << calc(" 3,14 π ", 21, "caption: ünïcode", " 7", "x", "-1", "99999999999999999999");
    // clang-format on
}

void TestPiFileFormat::roundTrip()
{
    QFETCH(SavedCalculation, saved);
    SavedCalculation back;
    QVERIFY(readBytes(savedCalculationBytes(saved), back));
    compareLines(back, saved);
    // A mismatch inside compareLines leaves only that helper, so the test has to stop itself here.
    if (QTest::currentTestFailed())
        return;

    // Through a real file too.
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.pi");
    QString error;
    QVERIFY2(writeSavedCalculationFile(path, saved, &error), qPrintable(error));
    SavedCalculation fromFile;
    QVERIFY2(readSavedCalculationFile(FilePath::fromText(path), fromFile, &error), qPrintable(error));
    QVERIFY(fromFile == saved);
}

void TestPiFileFormat::writtenForm_data()
{
    QTest::addColumn<SavedCalculation>("saved");
    QTest::addColumn<QByteArray>("bytes");
    // clang-format off
    QTest::newRow("fresh window") << calc("4", 1, "0:00:00:00", "", "", "", "")
                                  << QByteArray("4\n1\n0:00:00:00\n\n\n\n\n");
    // Zeros as text are written as given, where a fresh window has empty lines; the file keeps the
    // two apart.
    QTest::newRow("after start over") << calc("4", 1, "0:00:00:00", "00", "00", "00", "0")
                                      << QByteArray("4\n1\n0:00:00:00\n00\n00\n00\n0\n");
    QTest::newRow("digits only, no grouping")
        << calc("3.1", 2147483649LL, "0:00:00:01", "01", "00", "00", "0")
        << QByteArray("3.1\n2147483649\n0:00:00:01\n01\n00\n00\n0\n");
    QTest::newRow("2^53 + 1 exactly")
        << calc("3.1", 9007199254740993LL, "", "", "", "", "")
        << QByteArray("3.1\n9007199254740993\n\n\n\n\n\n");
    QTest::newRow("utf-8, no byte-order mark") << calc("π", 1, "", "", "", "", "")
                                               << QByteArray("\xCF\x80\n1\n\n\n\n\n\n");
    // clang-format on
}

void TestPiFileFormat::writtenForm()
{
    QFETCH(SavedCalculation, saved);
    QFETCH(QByteArray, bytes);
    QCOMPARE(savedCalculationBytes(saved), bytes);
}

QTEST_GUILESS_MAIN(TestPiFileFormat)
#include "test_pifile_format.moc"
