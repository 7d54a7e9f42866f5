// SPDX-License-Identifier: MIT
// Saving, exporting and opening on file systems that take their time, never answer or are full
// (a FUSE folder of the test's own, support/slowfolder.h): the window answers throughout, a write
// that does not finish is given up and leaves the old file whole, two writes of one file never
// run at once, closing waits for a write under way, and a stalled file named many times is read
// once while good files open.
#include "saveopenfixture.h"
#include "support/appprobe.h"
#include "support/slowfolder.h"
#include "support/window1probe.h"

#include "filedialogs/openfailures.h"
#include "format/background.h"
#include "format/boundedread.h"
#include "ui/convergence/convergencewindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>

using namespace zirvo;
using namespace zirvo::test;
using namespace std::chrono_literals;

namespace {

enum class Writer { Save, SaveAs, ExportCsv, ExportPng };

// Long enough that a program which waits for a held file system on its main thread is caught
// waiting, short enough that the test goes on when it does.
constexpr auto kHoldAtMost = 20s;

} // namespace

Q_DECLARE_METATYPE(Writer)

class TestSlowFileSystems : public QObject, public SaveOpenFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void theWindowAnswersWhileAWriteIsHeld_data();
    void theWindowAnswersWhileAWriteIsHeld();
    void aWriteOfSecondsFinishesWhileTheWindowAnswers_data();
    void aWriteOfSecondsFinishesWhileTheWindowAnswers();
    void aWriteThatDoesNotAnswerIsGivenUpAndTheOldFileStays_data();
    void aWriteThatDoesNotAnswerIsGivenUpAndTheOldFileStays();
    void aFullFolderFailsTheWriteAndKeepsTheOldFile_data();
    void aFullFolderFailsTheWriteAndKeepsTheOldFile();
    void writesOfOneFileRunOneAfterTheOther();
    void closingWaitsForAWriteUnderWay_data();
    void closingWaitsForAWriteUnderWay();
    void aStalledFileNamedManyTimesIsReadOnce();
    void aRequestIsToldOfInOneMessage();

private:
    // Asks for the file dialog's answer and writes there as that writer does; what it says.
    bool write(Writer writer, const QString &to);
    ConvergenceWindow *convergence();
    // A pass of the series on the main thread's timer: the window answered.
    void waitForAPass();

    SlowFolder m_fs;
};

void TestSlowFileSystems::initTestCase()
{
    // Each write under slow/ takes 4 s, as the network folder this was first seen on.
    QVERIFY2(m_fs.mount(4.0), qPrintable(m_fs.why()));
}

void TestSlowFileSystems::cleanupTestCase()
{
    setWriteWaitForTests(30s);
}

void TestSlowFileSystems::init()
{
    setUp();
    m_fs.clearEvents();
    // The program's own wait, not the test programs' long one.
    setWriteWaitForTests(0ms);
}

void TestSlowFileSystems::cleanup()
{
    m_fs.release();
    QTRY_COMPARE_WITH_TIMEOUT(writesAwaited(), 0, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(jobsUnderWay(), 0, 20000);
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<ConvergenceWindow *>(window))
            c->close();
    // A test that quit has a new main window by now, or none when it failed half-way.
    m_w = AppProbe::existingMainWindow(*App::instance());
    if (!m_w)
        m_w = freshMainWindow();
    tearDown();
}

ConvergenceWindow *TestSlowFileSystems::convergence()
{
    ConvergenceWindow *c = m_w->convergenceWindow();
    c->show();
    return c;
}

bool TestSlowFileSystems::write(Writer writer, const QString &to)
{
    m_fake.answers << to;
    switch (writer) {
    case Writer::Save:
        m_w->PushButton4_Action();
        return true;
    case Writer::SaveAs:
        Window1Probe::menuItems(*m_w).FileSaveAs->trigger();
        return true;
    case Writer::ExportCsv:
    case Writer::ExportPng:
        return convergence()->exportRun();
    }
    return false;
}

void TestSlowFileSystems::waitForAPass()
{
    const qint64 before = Window1Probe::tier(*m_w);
    QTRY_VERIFY_WITH_TIMEOUT(Window1Probe::tier(*m_w) > before, 10000);
}

void TestSlowFileSystems::theWindowAnswersWhileAWriteIsHeld_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("name");
    QTest::newRow("Save") << Writer::Save << "held/saved.pi";
    QTest::newRow("Save As") << Writer::SaveAs << "held/saved as.pi";
    QTest::newRow("export CSV") << Writer::ExportCsv << "held/run.csv";
    QTest::newRow("export PNG") << Writer::ExportPng << "held/run.png";
}

void TestSlowFileSystems::theWindowAnswersWhileAWriteIsHeld()
{
    QFETCH(Writer, writer);
    QFETCH(QString, name);
    const bool exports = writer == Writer::ExportCsv || writer == Writer::ExportPng;
    if (exports)
        convergence();
    step(40);
    // What the same writer makes on a local disk from the same state, to compare with.
    const QString local = path(QStringLiteral("local.") + QFileInfo(name).suffix());
    setWriteWaitForTests(30s);
    QVERIFY(write(writer, local));
    setWriteWaitForTests(0ms);
    const QByteArray expected = fileBytes(local);
    QVERIFY(!expected.isEmpty());
    const QString folder = QStringLiteral("write-begin /") + name.section(u'/', 0, 0) + u'/';

    const QString target = m_fs.path(name);
    m_fs.hold(kHoldAtMost);
    QVERIFY(write(writer, target));
    // Back from the click while the file system still has the write: the window answers and the
    // run goes on meanwhile.
    QVERIFY2(m_fs.isHeld(), "the click came back only once the file system let the write go");
    QCOMPARE(writesAwaited(), 1);
    QTRY_VERIFY(!m_fs.events().filter(folder).isEmpty());
    bool answered = false;
    QTimer::singleShot(0, this, [&answered] { answered = true; });
    QTRY_VERIFY(answered);
    m_w->PushButton1_Action();
    waitForAPass();
    m_w->PushButton2_Action();
    QVERIFY(m_fs.isHeld());
    QVERIFY(!QFile::exists(m_fs.backing(name)));

    // Let go: the file is what the click asked for, not the run as it went on.
    m_fs.release();
    QTRY_COMPARE_WITH_TIMEOUT(writesAwaited(), 0, 10000);
    if (writer == Writer::ExportPng) {
        // Its title has the time to the minute: the picture, not its bytes.
        const QImage image = QImage::fromData(fileBytes(m_fs.backing(name)), "PNG");
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QImage::fromData(expected, "PNG").size());
    } else {
        QCOMPARE(fileBytes(m_fs.backing(name)), expected);
    }
    QVERIFY(m_fake.messages().isEmpty());
}

void TestSlowFileSystems::aWriteOfSecondsFinishesWhileTheWindowAnswers_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fastest"); // fastest mode runs meanwhile
    QTest::newRow("Save") << Writer::Save << "slow/saved.pi" << false;
    QTest::newRow("Save, fastest mode running") << Writer::Save << "slow/saved fastest.pi" << true;
    QTest::newRow("export CSV") << Writer::ExportCsv << "slow/run.csv" << false;
    QTest::newRow("export CSV, fastest mode running") << Writer::ExportCsv << "slow/run fastest.csv" << true;
}

void TestSlowFileSystems::aWriteOfSecondsFinishesWhileTheWindowAnswers()
{
    QFETCH(Writer, writer);
    QFETCH(QString, name);
    QFETCH(bool, fastest);
    if (writer == Writer::ExportCsv)
        convergence();
    step(25);
    if (fastest) {
        Window1Probe::menuItems(*m_w).SpeedFastest->setChecked(false);
        control<QCheckBox>(m_w, "CheckBox1")->click();
        m_w->PushButton1_Action();
        QVERIFY(ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning());
    }
    const qint64 before = Window1Probe::tier(*m_w);
    // The longest stretch the main thread did not come round, from the click until the write is
    // in: told, not judged (machines differ).
    QElapsedTimer sinceLast, whole;
    qint64 longest = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, &beat, [&] { longest = std::max(longest, sinceLast.restart()); });
    beat.start(5);
    whole.start();
    sinceLast.start();
    QVERIFY(write(writer, m_fs.path(name)));
    longest = std::max(longest, sinceLast.elapsed());
    const qint64 after = Window1Probe::tier(*m_w);
    QCOMPARE(writesAwaited(), 1);
    // A write of 4 s is within the bound: it finishes, and nothing is said.
    QTRY_COMPARE_WITH_TIMEOUT(writesAwaited(), 0, 15000);
    beat.stop();
    qInfo("%s into a folder whose writes take 4 s: the write took %lld ms, the window did not answer for "
          "at most %lld ms",
          QTest::currentDataTag(), qint64(whole.elapsed()), longest);
    QVERIFY(m_fake.messages().isEmpty());
    QVERIFY(!m_fs.events().filter(QStringLiteral("write-end /slow/")).isEmpty());
    if (fastest)
        m_w->PushButton2_Action();
    if (writer == Writer::Save) {
        // The state at the click: between what the window had before it and after it.
        const qint64 saved = fileLines(m_fs.backing(name)).value(1).toLongLong();
        QVERIFY2(saved >= before && saved <= after,
                 qPrintable(QStringLiteral("%1 not in [%2, %3]").arg(saved).arg(before).arg(after)));
    } else
        QVERIFY(fileBytes(m_fs.backing(name)).startsWith("terms"));
}

void TestSlowFileSystems::aWriteThatDoesNotAnswerIsGivenUpAndTheOldFileStays_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closeAtOnce");
    QTest::newRow("Save") << Writer::Save << "held/kept.pi"
                          << "Could not save \u201c%1\u201d:\n"
                          << false;
    QTest::newRow("export CSV") << Writer::ExportCsv << "held/kept.csv"
                                << "Could not export \u201c%1\u201d:\n"
                                << false;
    // Closed while the write is held, the window is gone when the give-up comes; it is told anyway.
    QTest::newRow("export CSV, the window closed") << Writer::ExportCsv << "held/kept.csv"
                                                   << "Could not export \u201c%1\u201d:\n"
                                                   << true;
}

void TestSlowFileSystems::aWriteThatDoesNotAnswerIsGivenUpAndTheOldFileStays()
{
    QFETCH(Writer, writer);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(bool, closeAtOnce);
    if (writer != Writer::Save)
        convergence();
    step(5);
    putFile(m_fs.backing(name), "the old file\n");
    const QString folder = m_fs.backing(name.section(u'/', 0, 0));
    const QStringList before = QDir(folder).entryList(QDir::Files);
    const QString target = m_fs.path(name);
    m_fs.hold(kHoldAtMost);
    m_fake.messagesAllowed = 1;
    QVERIFY(write(writer, target));
    if (closeAtOnce) {
        QPointer<ConvergenceWindow> c = m_w->convergenceWindow();
        c->close();
        QTRY_VERIFY(!c);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_fake.messages().size(), 1, 15000);
    QVERIFY2(m_fs.isHeld(), "the message came only once the file system let the write go");
    QCOMPARE(m_fake.messages().first().text,
             message.arg(target) + QStringLiteral("It did not answer within 5 seconds."));
    QCOMPARE(writesAwaited(), 0);
    QCOMPARE(fileBytes(m_fs.backing(name)), QByteArray("the old file\n"));

    // The file system answers after all: the write given up does not take the old file's place,
    // and leaves nothing of its own behind.
    m_fs.release();
    QTRY_COMPARE_WITH_TIMEOUT(jobsUnderWay(), 0, 10000);
    QVERIFY(!m_fs.events().filter(QStringLiteral("write-end /held/")).isEmpty());
    QCOMPARE(fileBytes(m_fs.backing(name)), QByteArray("the old file\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), before);
    QCOMPARE(m_fake.messages().size(), 1);
}

void TestSlowFileSystems::aFullFolderFailsTheWriteAndKeepsTheOldFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("Save") << Writer::Save << "full/kept.pi"
                          << "Could not save \u201c%1\u201d:\n";
    QTest::newRow("export PNG") << Writer::ExportPng << "full/kept.png"
                                << "Could not export \u201c%1\u201d:\n";
}

void TestSlowFileSystems::aFullFolderFailsTheWriteAndKeepsTheOldFile()
{
    QFETCH(Writer, writer);
    QFETCH(QString, name);
    QFETCH(QString, message);
    if (writer != Writer::Save)
        convergence();
    step(5);
    putFile(m_fs.backing(name), "the old file\n");
    const QString folder = m_fs.backing(name.section(u'/', 0, 0));
    const QStringList before = QDir(folder).entryList(QDir::Files);
    const QString target = m_fs.path(name);
    m_fake.messagesAllowed = 1;
    write(writer, target);
    QTRY_COMPARE_WITH_TIMEOUT(m_fake.messages().size(), 1, 10000);
    QCOMPARE(m_fake.messages().first().text, message.arg(target) + QStringLiteral("No space left on device."));
    QCOMPARE(fileBytes(m_fs.backing(name)), QByteArray("the old file\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), before);
}

void TestSlowFileSystems::writesOfOneFileRunOneAfterTheOther()
{
    const QString name = QStringLiteral("held/twice.pi");
    const QString target = m_fs.path(name);
    step(3);
    const qint64 first = Window1Probe::tier(*m_w);
    m_fs.hold(kHoldAtMost);
    QVERIFY(write(Writer::Save, target));
    QTRY_COMPARE(m_fs.events().filter(QStringLiteral("write-begin /held/")).size(), 1);
    step(3);
    const qint64 second = Window1Probe::tier(*m_w);
    QVERIFY(second != first);
    QVERIFY(write(Writer::Save, target));
    QCOMPARE(writesAwaited(), 2);
    // While the first is held, the second does not start beside it.
    QTest::qWait(500);
    QCOMPARE(m_fs.events().filter(QStringLiteral("write-begin /held/")).size(), 1);

    m_fs.release();
    QTRY_COMPARE_WITH_TIMEOUT(writesAwaited(), 0, 10000);
    QVERIFY(m_fake.messages().isEmpty());
    // Each write began after the one before had put its file in place, and the file is the last.
    const QStringList events = m_fs.events().filter(QRegularExpression(QStringLiteral("^(write-begin|rename) ")));
    QCOMPARE(events.size(), 4);
    QVERIFY2(events[0].startsWith(QLatin1String("write-begin")) && events[1].startsWith(QLatin1String("rename")) &&
                 events[2].startsWith(QLatin1String("write-begin")) && events[3].startsWith(QLatin1String("rename")),
             qPrintable(events.join(u'\n')));
    QCOMPARE(fileLines(m_fs.backing(name)).value(1), QByteArray::number(second));
}

void TestSlowFileSystems::closingWaitsForAWriteUnderWay_data()
{
    QTest::addColumn<bool>("answers"); // the file system lets the write go before the bound
    QTest::newRow("written") << true;
    QTest::newRow("given up") << false;
}

void TestSlowFileSystems::closingWaitsForAWriteUnderWay()
{
    QFETCH(bool, answers);
    const QString name = answers ? QStringLiteral("held/at the end.pi") : QStringLiteral("held/never.pi");
    const QString target = m_fs.path(name);
    step(4);
    const qint64 tier = Window1Probe::tier(*m_w);
    QSignalSpy closed(m_w, &Window1::closed);
    m_fs.hold(kHoldAtMost);
    QVERIFY(write(Writer::Save, target));
    QTRY_COMPARE(m_fs.events().filter(QStringLiteral("write-begin /held/")).size(), 1);

    // Quit, as the menu does: the window stays until the write is in.
    if (!answers)
        m_fake.messagesAllowed = 1;
    Window1Probe::menuItems(*m_w).FileQuit->trigger();
    QVERIFY(m_w->isVisible());
    QCOMPARE(closed.size(), 0);
    if (answers) {
        m_fs.release();
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 10000);
        QCOMPARE(fileLines(m_fs.backing(name)).value(1), QByteArray::number(tier));
        QVERIFY(m_fake.messages().isEmpty());
    } else {
        // Never answered: given up, said, and the window goes without hanging on it.
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 15000);
        QVERIFY(m_fs.isHeld());
        QCOMPARE(m_fake.messages().size(), 1);
        QCOMPARE(m_fake.messages().first().text,
                 QStringLiteral("Could not save \u201c%1\u201d:\nIt did not answer within 5 seconds.").arg(target));
        m_fs.release();
        QTRY_COMPARE_WITH_TIMEOUT(jobsUnderWay(), 0, 10000);
        QVERIFY(!QFile::exists(m_fs.backing(name)));
    }
    m_w = freshMainWindow();
}

void TestSlowFileSystems::aStalledFileNamedManyTimesIsReadOnce()
{
    const QString name = QStringLiteral("held/stalled.pi");
    const QString stalled = m_fs.path(name);
    putFile(m_fs.backing(name), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");
    putFile(path("good.pi"), "3.2\n41\n0:00:00:07\n07\n00\n00\n0\n");
    putFile(path("later.pi"), "3.3\n61\n0:00:00:09\n09\n00\n00\n0\n");
    m_fs.hold(kHoldAtMost);

    // One request naming the stalled file 20 times, then a good one: the good one opens while the
    // stalled one is read, once.
    QList<FilePath> request(20, FilePath::fromText(stalled));
    request << FilePath::fromText(path("good.pi"));
    m_fake.messagesAllowed = 2;
    QElapsedTimer opening;
    opening.start();
    App::instance()->openDocuments(request);
    const qint64 held = opening.elapsed();
    QVERIFY(QTest::qWaitFor([this] { return Window1Probe::tier(*m_w) == 41; }, 4000));
    qInfo("a request naming a stalled file 20 times, then a good one: the window went on after %lld ms, the "
          "good file was open after %lld ms",
          held, qint64(opening.elapsed()));
    QTRY_COMPARE(m_fs.count(QStringLiteral("open /") + name), 1);
    QVERIFY(m_fake.messages().isEmpty());

    // More requests of the stalled file share the read under way; a good file still opens.
    for (int i = 0; i < 20; ++i)
        App::instance()->openDocuments({FilePath::fromText(stalled)});
    App::instance()->openDocuments({FilePath::fromText(path("later.pi"))});
    QTRY_COMPARE_WITH_TIMEOUT(Window1Probe::tier(*m_w), qint64(61), 4000);
    QCOMPARE(jobsUnderWay(), 1);

    // The first request is given up in one message about the stalled file, named once; the
    // twenty after it each are too, each in its own.
    m_fake.messagesAllowed = 21;
    QTRY_COMPARE_WITH_TIMEOUT(m_fake.messages().size(), 21, 15000);
    QVERIFY(m_fs.isHeld());
    for (const FakeDialogs::Call &message : m_fake.messages())
        QCOMPARE(message.text,
                 QStringLiteral("Could not open \u201c%1\u201d:\nIt did not answer within 5 seconds.").arg(stalled));
    QCOMPARE(m_fs.count(QStringLiteral("open /") + name), 1);

    // What the read finds once the file system answers is dropped.
    m_fs.release();
    QTRY_COMPARE_WITH_TIMEOUT(jobsUnderWay(), 0, 10000);
    QCoreApplication::processEvents();
    QCOMPARE(Window1Probe::tier(*m_w), qint64(61));
    QCOMPARE(m_fake.messages().size(), 21);
    QCOMPARE(m_fs.count(QStringLiteral("open /") + name), 1);
}

void TestSlowFileSystems::aRequestIsToldOfInOneMessage()
{
    // Ten files that do not answer, one that is not there and a good one, in one hand-over.
    QList<FilePath> request;
    QStringList lines{QStringLiteral("Could not open 11 files:")};
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("held/%1.pi").arg(i);
        putFile(m_fs.backing(name), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");
        request << FilePath::fromText(m_fs.path(name));
        lines << QStringLiteral("\u201c%1\u201d: It did not answer within 5 seconds.").arg(m_fs.path(name));
        if (i == 4) {
            request << FilePath::fromText(path("missing.pi"));
            lines << QStringLiteral("\u201c%1\u201d: No such file or directory.").arg(path("missing.pi"));
        }
    }
    putFile(path("good.pi"), "3.2\n41\n0:00:00:07\n07\n00\n00\n0\n");
    request << FilePath::fromText(path("good.pi"));
    m_fs.hold(kHoldAtMost);
    m_fake.messagesAllowed = 1;
    App::instance()->openDocuments(request);
    QTRY_COMPARE_WITH_TIMEOUT(Window1Probe::tier(*m_w), qint64(41), 4000);
    // The file that is not there waits to be told with the rest, in the order they were named.
    QVERIFY(m_fake.messages().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_fake.messages().size(), 1, 15000);
    // Ten named, the eleventh counted.
    lines = lines.mid(0, 1 + kOpenFailuresListed);
    lines << QStringLiteral("And 1 more.");
    QCOMPARE(m_fake.messages().first().text, lines.join(u'\n'));
    QCOMPARE(jobsUnderWay(), 10);
}

ZIRVO_TEST_MAIN(TestSlowFileSystems)
#include "test_slowfilesystems.moc"
