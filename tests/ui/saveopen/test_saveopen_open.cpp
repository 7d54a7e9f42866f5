// SPDX-License-Identifier: MIT
// Opening a saved calculation by the menu, the button and the keys: what it sets, what it
// leaves alone, files that cannot be opened and files slow to read.
#include "saveopenfixture.h"

#include "format/boundedread.h"

using namespace zirvo;
using namespace zirvo::test;

// Opens saved files in the main window by menu, button, Ctrl+O, drop and desktop, and compares the
// window with what the file says. A test writes its file with putFile(), hands the path to
// openBy() and reads the state back, mostly through snapshot(): a file sets the first seven
// entries and must leave the later ones alone. Two tests open a file during a run, paced and
// fastest, and check that the run goes on from it. The last two delay the read to show that the
// window does not wait for it, and put the delay back to zero at their end.
class TestOpen : public QObject, public SaveOpenFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void openDialog_data();
    void openDialog();
    void opening_data();
    void opening();
    void openingLeavesTheRestAlone_data();
    void openingLeavesTheRestAlone();
    void openingWhileRunningContinuesFromTheFile();
    void openingWhileFastestRunsContinuesFromTheFile();
    void openFailuresTellAndChangeNothing_data();
    void openFailuresTellAndChangeNothing();
    void aSlowFileIsReadWhileTheWindowAnswers_data();
    void aSlowFileIsReadWhileTheWindowAnswers();
    void aFileThatDoesNotAnswerIsGivenUp();
};

void TestOpen::openDialog_data()
{
    QTest::addColumn<OpenBy>("how");
    QTest::newRow("Open... menu item") << OpenBy::Menu;
    QTest::newRow("Open button") << OpenBy::Button;
    QTest::newRow("Ctrl+O") << OpenBy::CtrlO;
}

void TestOpen::openDialog()
{
    QFETCH(OpenBy, how);
    openBy(how, QString());
    // One call in all, the Open dialog itself: no message and no second dialog comes with it.
    QCOMPARE(m_fake.calls.size(), 1);
    const FakeDialogs::Call &c = m_fake.calls.first();
    QCOMPARE(c.kind, FakeDialogs::Kind::Open);
    QCOMPARE(c.settings.title, QStringLiteral("Select a Pi file"));
    QCOMPARE(c.settings.filter, QStringLiteral("pi (*.pi)"));
    QCOMPARE(c.settings.folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QVERIFY(c.settings.prompt.isEmpty());
    QVERIFY(c.settings.suggestedName.isEmpty());
}

void TestOpen::opening_data()
{
    QTest::addColumn<OpenBy>("how");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected"); // the first seven entries of snapshot()
    const struct {
        const char *name;
        QByteArray content;
        QStringList expected;
    } files[] = {
        {"tier 21",
         "3.1417360992606653\n21\n0:00:01:05\n05\n01\n00\n0\n",
         {"ActualPi=3.1417360992606653", "EditField1=3.1417360992606653", "tier=21", "StaticText7=1/21",
          "StaticText10=0:00:01:05", "StaticText12=11", "clock=05|01|00|0"}},
        {"even tier",
         "3.2\n10\n1:02:03:04\n04\n03\n02\n1\n",
         {"ActualPi=3.2", "EditField1=3.2", "tier=10", "StaticText7=1/10", "StaticText10=1:02:03:04",
          "StaticText12=5.5", "clock=04|03|02|1"}},
        {"saved from a fresh window",
         "4\n1\n0:00:00:00\n\n\n\n\n",
         {"ActualPi=4", "EditField1=4", "tier=1", "StaticText7=1/1", "StaticText10=0:00:00:00", "StaticText12=1",
          "clock=|||"}},
        {"2^53 + 1",
         "3.141592653589793\n9007199254740993\n0:00:00:00\n00\n00\n00\n0\n",
         {"ActualPi=3.141592653589793", "EditField1=3.141592653589793", "tier=9007199254740993",
          // The captions keep every digit, past what a double holds.
          "StaticText7=1/9007199254740993", "StaticText10=0:00:00:00",
          // Too long for its rectangle whole: the compact form (the whole number is in its tag).
          "StaticText12=4.503e15", "clock=00|00|00|0"}},
        // Numbers the window takes as they read, though no run of the series makes them.
        {"a denominator of 12.9",
         "3.14\n12.9\n0:00:00:05\n05\n00\n00\n0\n",
         {"ActualPi=3.14", "EditField1=3.14", "tier=12", "StaticText7=1/12", "StaticText10=0:00:00:05",
          "StaticText12=6.5", "clock=05|00|00|0"}},
        {"text after the numbers",
         "3.14abc\n21 terms\n0:00:00:05\n05\n00\n00\n0\n",
         {"ActualPi=3.14abc", "EditField1=3.14abc", "tier=21", "StaticText7=1/21", "StaticText10=0:00:00:05",
          "StaticText12=11", "clock=05|00|00|0"}},
        // What a save writes for a value beyond every double.
        {"infinite value, negative denominator",
         "-INF\n-3\n0:00:00:00\n\n\n\n\n",
         {"ActualPi=-INF", "EditField1=-INF", "tier=-3", "StaticText7=1/-3", "StaticText10=0:00:00:00",
          "StaticText12=-1", "clock=|||"}},
    };
    const struct {
        const char *name;
        OpenBy how;
    } ways[] = {
        {"menu", OpenBy::Menu}, {"button", OpenBy::Button}, {"drop", OpenBy::Drop}, {"desktop", OpenBy::Desktop}};
    // Crosses the seven files with the four ways, 28 rows in all, so that no way of opening can
    // read a file differently from the others.
    for (const auto &f : files)
        for (const auto &w : ways)
            QTest::addRow("%s by %s", f.name, w.name) << w.how << f.content << f.expected;
}

void TestOpen::opening()
{
    QFETCH(OpenBy, how);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    putFile(path("saved.pi"), content);
    openBy(how, path("saved.pi"));
    QCoreApplication::processEvents();
    // The entries from the eighth on are left to openingLeavesTheRestAlone().
    QCOMPARE(snapshot().mid(0, 7), expected);
}

void TestOpen::openingLeavesTheRestAlone_data()
{
    QTest::addColumn<OpenBy>("how");
    QTest::newRow("menu") << OpenBy::Menu;
    QTest::newRow("button") << OpenBy::Button;
    QTest::newRow("drop") << OpenBy::Drop;
    QTest::newRow("desktop") << OpenBy::Desktop;
}

void TestOpen::openingLeavesTheRestAlone()
{
    QFETCH(OpenBy, how);
    test::control<QSlider>(m_w, "Slider1")->setValue(250);
    test::control<QLineEdit>(m_w, "EditField2")->setText(QStringLiteral("10"));
    step(2);
    // Makes sure that calculations were counted before the file is opened, so the comparison below
    // does not start from an untouched window.
    QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(4));
    const QStringList before = snapshot();
    putFile(path("saved.pi"), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");
    openBy(how, path("saved.pi"));
    QCoreApplication::processEvents();
    QCOMPARE(snapshot().mid(7), before.mid(7));
    // Shows that the file did load; without this, an open that did nothing would pass the
    // comparison above.
    QCOMPARE(Window1Probe::tier(*m_w), qint64(21));
}

void TestOpen::openingWhileRunningContinuesFromTheFile()
{
    QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton1"), Qt::LeftButton);
    step(7);
    // Moves the clock before the file is opened. The file's 0:00:00:05 has to replace that time,
    // so the next tick further down shows 0:00:00:06.
    m_w->Timer2_Action();
    putFile(path("saved.pi"), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");
    openBy(OpenBy::Button, path("saved.pi"));
    QVERIFY(Window1Probe::isRunning(*m_w));
    // The run has to go on by itself, with no second press of the button.
    QVERIFY(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive());
    step(1);
    // A pass takes the denominator 4 further, here from 21 to 25, which is two terms of the
    // series.
    QCOMPARE(Window1Probe::tier(*m_w), qint64(25));
    QCOMPARE(Window1Probe::ActualPi(*m_w), seriesFrom("3.1", 21, 25));
    QCOMPARE(text("StaticText7"), QStringLiteral("1/25"));
    m_w->Timer2_Action();
    QCOMPARE(text("StaticText10"), QStringLiteral("0:00:00:06"));
}

void TestOpen::openingWhileFastestRunsContinuesFromTheFile()
{
    test::control<QCheckBox>(m_w, "CheckBox1")->setChecked(true);
    m_w->PushButton1_Action();
    // Waits until the thread is well under way, so that the file arrives in the middle of its
    // work.
    QTRY_VERIFY(ControllerProbe::thread(Window1Probe::controller(*m_w))->passesPublished() > 1000);
    putFile(path("saved.pi"), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");
    openBy(OpenBy::Drop, path("saved.pi"));
    // Read after openBy() has returned, so a higher count later means that the thread went on
    // publishing with the file open.
    const std::int64_t passesAtOpen = ControllerProbe::thread(Window1Probe::controller(*m_w))->passesPublished();
    QVERIFY(Window1Probe::isRunning(*m_w));
    QTRY_VERIFY(ControllerProbe::thread(Window1Probe::controller(*m_w))->passesPublished() > passesAtOpen);
    m_w->PushButton2_Action();
    // The thread has to be at rest before the denominator and the value are read, or the two could
    // belong to different passes.
    QTRY_VERIFY(!ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning());
    // How far the run gets depends on the machine, so the expected value is worked out from the
    // denominator reached. A thousand passes from 21, for example, would end at 4021.
    const qint64 t = Window1Probe::tier(*m_w);
    QVERIFY2(t > 21, qPrintable(QString::number(t)));
    QCOMPARE(Window1Probe::ActualPi(*m_w), seriesFrom("3.1", 21, t));
    QCOMPARE(text("StaticText7"), QStringLiteral("1/%1").arg(t));
}

void TestOpen::openFailuresTellAndChangeNothing_data()
{
    QTest::addColumn<OpenBy>("how");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    const struct {
        const char *name;
        OpenBy how;
    } ways[] = {
        {"menu", OpenBy::Menu}, {"button", OpenBy::Button}, {"drop", OpenBy::Drop}, {"desktop", OpenBy::Desktop}};
    // A text that is not a calculation would replace the run with a value and a denominator of 0.
    const QString line1 = QStringLiteral("It is not a saved calculation: its line 1 is not a number");
    const QString line2 = QStringLiteral("It is not a saved calculation: its line 2 is not a number");
    // Eight files by four ways make 32 rows. The test adds the full stop that ends each reason.
    for (const auto &w : ways) {
        QTest::addRow("hello world by %s", w.name) << w.how << "hello.pi" << line1;
        QTest::addRow("empty file by %s", w.name) << w.how << "empty.pi" << line1;
        QTest::addRow("random bytes by %s", w.name) << w.how << "random.pi" << line1;
        QTest::addRow("line 2 letters by %s", w.name) << w.how << "letters.pi" << line2;
        QTest::addRow("no line 2 by %s", w.name) << w.how << "oneline.pi" << line2;
        QTest::addRow("missing by %s", w.name) << w.how << "missing.pi"
                                               << "No such file or directory";
        QTest::addRow("folder by %s", w.name) << w.how << "folder.pi"
                                              << "It is a folder";
        QTest::addRow("too long by %s", w.name) << w.how << "huge.pi"
                                                << "Its first seven lines are longer than 1 MiB";
    }
}

void TestOpen::openFailuresTellAndChangeNothing()
{
    QFETCH(OpenBy, how);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // The folder's name ends in .pi, so a drop is not turned down for its name and gets as far as
    // finding a folder.
    QVERIFY(QDir(m_dir.path()).mkdir("folder.pi"));
    // 2 MiB of digits without a line break: the first line alone passes the 1 MiB limit, and since
    // it starts like a number, its length is what has to stop it.
    putFile(path("huge.pi"), QByteArray(2 * 1024 * 1024, '3'));
    putFile(path("hello.pi"), "hello world\n");
    putFile(path("empty.pi"), "");
    // The bytes are fixed, so the outcome is the same in every run.
    putFile(path("random.pi"), QByteArray::fromHex("9c1ff0e2a7004b8d3e61ffd2c0178e5a"));
    putFile(path("letters.pi"), "3.14\nabc\n0:00:00:05\n05\n00\n00\n0\n");
    putFile(path("oneline.pi"), "3.14\n");
    step(3);
    const QStringList before = snapshot();
    m_fake.messagesAllowed = 1;
    openBy(how, path(name));
    // Waits for the message, because it may come after openBy() has returned, as it does for a
    // refused drop.
    QTRY_COMPARE(m_fake.messages().size(), 1);
    // Both texts go into one arg() call, which fills the places in a single pass, so a percent
    // sign in the path is not taken for a place.
    QCOMPARE(m_fake.messages().first().text,
             QStringLiteral("Could not open \u201c%1\u201d:\n%2.").arg(path(name), reason));
    QCOMPARE(snapshot(), before);
}

void TestOpen::aSlowFileIsReadWhileTheWindowAnswers_data()
{
    QTest::addColumn<OpenBy>("how");
    QTest::newRow("menu") << OpenBy::Menu;
    QTest::newRow("drop") << OpenBy::Drop;
    QTest::newRow("desktop") << OpenBy::Desktop;
}

void TestOpen::aSlowFileIsReadWhileTheWindowAnswers()
{
    // A failing QCOMPARE returns from the function at once. The destructor still runs then, so the
    // delay cannot leak into the tests that follow.
    struct Undelay {
        ~Undelay() { setReadDelayForTests(std::chrono::milliseconds(0)); }
    } undelay;
    QFETCH(OpenBy, how);
    putFile(path("slow.pi"), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");
    putFile(path("fast.pi"), "3.2\n41\n0:00:00:07\n07\n00\n00\n0\n");
    const QStringList before = snapshot();

    // The window goes on before the file is in (it still shows what it did), and loads the file
    // when it comes.
    setReadDelayForTests(std::chrono::milliseconds(400));
    openBy(how, path("slow.pi"));
    QCOMPARE(snapshot(), before);
    QTRY_COMPARE_WITH_TIMEOUT(Window1Probe::tier(*m_w), qint64(21), 5000);

    // One opened after it and in first stays: the late one is dropped.
    openBy(how, path("slow.pi"));
    // The slow read was started under the 400 ms delay, while fast.pi is read with none and so
    // comes in first.
    setReadDelayForTests(std::chrono::milliseconds(0));
    openBy(how, path("fast.pi"));
    QCOMPARE(Window1Probe::tier(*m_w), qint64(41));
    QTest::qWait(800);
    // The wait of 800 ms is twice the delay, so slow.pi has been read by now. Had it been loaded,
    // the denominator would be back at 21.
    QCOMPARE(Window1Probe::tier(*m_w), qint64(41));
    QVERIFY(m_fake.messages().isEmpty());
}

void TestOpen::aFileThatDoesNotAnswerIsGivenUp()
{
    struct Undelay {
        ~Undelay() { setReadDelayForTests(std::chrono::milliseconds(0)); }
    } undelay;
    // The content is a valid calculation, so loading it late would change the snapshot and be
    // noticed.
    putFile(path("stuck.pi"), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");
    step(3);
    const QStringList before = snapshot();
    // The read outlasts the limit by 600 ms: with the 5 seconds that the message names, it ends
    // after about 5.6 seconds.
    setReadDelayForTests(kReadGiveUp + std::chrono::milliseconds(600));
    m_fake.messagesAllowed = 1;
    openBy(OpenBy::Menu, path("stuck.pi"));
    // The message is due after about 5 seconds, which is also how long QTRY_COMPARE waits by
    // default, so the wait is set longer here.
    QTRY_COMPARE_WITH_TIMEOUT(m_fake.messages().size(), 1, 10000);
    QCOMPARE(
        m_fake.messages().first().text,
        QStringLiteral("Could not open \u201c%1\u201d:\nIt did not answer within 5 seconds.").arg(path("stuck.pi")));
    QCOMPARE(snapshot(), before);
    // What the read finds after it was given up is dropped.
    QTest::qWait(1200);
    // The read ends about 600 ms after the message, well within the 1200 ms waited, so its result
    // has had time to arrive.
    QCOMPARE(snapshot(), before);
}

ZIRVO_TEST_MAIN(TestOpen)
#include "test_saveopen_open.moc"
