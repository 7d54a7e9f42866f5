// Saving the calculation and the four ways of opening it again.
#include "support/controllerprobe.h"
#include "support/fakedialogs.h"
#include "support/files.h"
#include "support/zirvotest.h"

#include "app/commandline.h"
#include "core/calculation.h"
#include "format/boundedread.h"
#include "format/pifile.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace zirvo;
using test::FakeDialogs;
using test::fileBytes;
using test::putFile;

namespace {

// saveBy() turns these into real user actions, so the wiring of the menu, button and shortcut is
// tested along with the saving. Menu and Button are separate cases for another reason too: they
// write different values while the display lags behind the calculation.
enum class SaveBy { Menu, Button, CtrlS };
// Menu, Button and CtrlO pass through the file dialog, so openBy() queues an answer for it. Drop
// and Desktop hand the path over directly and must queue none, because cleanup() fails on an
// answer left unused.
enum class OpenBy { Menu, Button, CtrlO, Drop, Desktop };

QList<QByteArray> fileLines(const QString &path)
{
    QList<QByteArray> lines = fileBytes(path).split('\n');
    // The newline that ends the file leaves one empty piece after the split, and only that one is
    // removed. Empty clock lines have to stay: a fresh window's file splits into eight pieces and
    // must count as seven lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The approximation after stepping the series from (pi, tier) up to the given tier.
QString seriesFrom(const QString &pi, qint64 tier, qint64 upTo)
{
    PiValue p = PiValue::fromText(pi);
    std::int64_t t = tier;
    // seriesStep moves the tier and the value on together. From "4" at tier 1 up to 13 it takes
    // three steps, through 5 and 9.
    while (t < upTo)
        seriesStep(t, p);
    // A tier that the steps jump over, such as 14 from 1, ends the loop at 17. The text returned
    // then matches no approximation, so the caller's comparison fails and names the tier.
    return t == upTo ? p.text() : QStringLiteral("<tier %1 not on the way>").arg(upTo);
}

} // namespace

// Saves and opens calculations through the window and compares the files, the dialogs asked for
// and the window's state with what is expected. Each row gets a fresh window and an empty folder,
// while one FakeDialogs object, installed for the whole run, stands in for the file dialogs and
// message boxes. A test queues the paths the dialogs return, sets how many messages may appear,
// acts through saveBy() or openBy(), then reads the file or a snapshot(). The answer has to be
// queued before the action, because the dialog takes it during the call.
class TestSaveOpen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::programDialogs().install(&m_fake); }
    // The fake is a member of this object, so it is taken out before the object goes away.
    void cleanupTestCase() { test::programDialogs().install(nullptr); }
    void init();
    void cleanup();

    void saveDialog_data();
    void saveDialog();
    void saveFreshWindow_data();
    void saveFreshWindow();
    void saveAfterStartOver();
    void menuAndButtonDifferWhenDisplayLags();
    void savedFileResumesTheSeries_data();
    void savedFileResumesTheSeries();
    void saveAsWritesWhatTheFieldShows_data();
    void saveAsWritesWhatTheFieldShows();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void saveReplacesExistingFile();
    void saveAddsTheExtensionWhereNoneIsGiven_data();
    void saveAddsTheExtensionWhereNoneIsGiven();
    void failedSaveTellsAndKeepsTheOldFile_data();
    void failedSaveTellsAndKeepsTheOldFile();
    void failedSaveShowsThePathPlain_data();
    void failedSaveShowsThePathPlain();
    void saveWhileRunningReadsOneMoment();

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
    void dragEnter_data();
    void dragEnter();
    void dropRefusals_data();
    void dropRefusals();
    void dropTakesACopy();
    void desktopOpensAWindowWhenNoneIsOpen();
    void documentArguments();
    void anotherComputersFileIsRefused();
    void aSlowFileIsReadWhileTheWindowAnswers_data();
    void aSlowFileIsReadWhileTheWindowAnswers();
    void aFileThatDoesNotAnswerIsGivenUp();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void saveBy(SaveBy how);
    void openBy(OpenBy how, const QString &file);
    bool drop(const QList<QUrl> &urls, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction,
              Qt::DropAction proposed = Qt::CopyAction, Qt::DropAction *taken = nullptr);
    QStringList snapshot() const;
    QString text(const char *name) const;
    void step(int times);

    // Shared by all tests, so init() has to clear it. A queued empty path plays the user pressing
    // Cancel.
    FakeDialogs m_fake;
    // One folder for the whole run, which keeps its path between tests; the data functions rely on
    // that when they build file names before a row starts.
    QTemporaryDir m_dir;
    // Replaced by init() for each row. A test that closes the window must set this to the new one
    // before it ends, because cleanup() uses it.
    Window1 *m_w = nullptr;
};

void TestSaveOpen::init()
{
    // Calls and answers from the row before would shift the counts and hand this row's dialog the
    // wrong path.
    m_fake.calls.clear();
    m_fake.answers.clear();
    m_fake.messagesAllowed = 0;
    m_fake.whileOpen = nullptr;
    QVERIFY(m_dir.isValid());
    m_w = test::freshMainWindow();
}

void TestSaveOpen::cleanup()
{
    // A run has to be paused before the wait below, since a fastest run goes on until it is told
    // to stop.
    if (m_w && m_w->isRunning())
        m_w->PushButton2_Action();
    // The thread ends in its own time after Pause. Waiting for it keeps a late result from
    // reaching into the next row.
    if (m_w)
        QTRY_VERIFY(!ControllerProbe::thread(m_w->controller())->isRunning());
    QVERIFY2(m_fake.answers.isEmpty(), "a file dialog that was expected did not open");
    // The folder is removed and made again, not just cleared of known files. Several tests require
    // mkdir("folder.pi") to succeed, and it fails when the folder is already there.
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
}

QString TestSaveOpen::text(const char *name) const
{
    const QString n = QString::fromLatin1(name);
    // Labels are looked up first; a name that belongs to no label is taken for an edit field, so
    // tests can read both kinds with one call.
    if (auto *l = m_w->findChild<QLabel *>(n))
        return l->text();
    return test::control<QLineEdit>(m_w, n)->text();
}

void TestSaveOpen::step(int times)
{
    // Calls the step's handler directly, so the number of steps is exact and needs neither a
    // running timer nor Calculate. step(3) takes a fresh window from tier 1 to 13.
    for (int i = 0; i < times; ++i)
        m_w->Timer1_Action();
}

// Everything of the window that opening either sets or must leave alone.
QStringList TestSaveOpen::snapshot() const
{
    auto flag = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); };
    // The order matters. The first seven entries are what a file sets, and opening() compares just
    // those; openingLeavesTheRestAlone() compares everything from the eighth on. A new entry must
    // go on the right side of that border. The name in front of each value tells which one differs
    // when a comparison fails.
    return {
        "ActualPi=" + m_w->ActualPi(),
        "EditField1=" + text("EditField1"),
        "tier=" + QString::number(m_w->tier()),
        "StaticText7=" + text("StaticText7"),
        "StaticText10=" + text("StaticText10"),
        "StaticText12=" + text("StaticText12"),
        "clock=" + QStringList{m_w->seconds(), m_w->minutes(), m_w->hours(), m_w->days()}.join('|'),
        "CalculationNum=" + QString::number(m_w->CalculationNum()),
        "oldnum=" + QString::number(m_w->oldnum()),
        "slider=" + QString::number(test::control<QSlider>(m_w, "Slider1")->value()),
        "fastest=" + flag(test::control<QCheckBox>(m_w, "CheckBox1")->isChecked()),
        "EditField2=" + text("EditField2"),
        "Calculate enabled=" + flag(test::control<QPushButton>(m_w, "PushButton1")->isEnabled()),
        "Pause enabled=" + flag(test::control<QPushButton>(m_w, "PushButton2")->isEnabled()),
        "Timer1=" + flag(ControllerProbe::pacedTimer(m_w->controller())->isActive()),
        "Timer2=" + flag(ControllerProbe::clockTimer(m_w->controller())->isActive()),
        "busy=" + flag(test::control<QWidget>(m_w, "ChasingArrows1")->isVisibleTo(m_w)),
        "menu Calculate=" + flag(m_w->menuItems().CalculateCalculate->isVisible()),
        "menu Pause=" + flag(m_w->menuItems().CalculatePause->isVisible()),
    };
}

// Unlike openBy(), this queues no answer: the caller puts the path, or an empty one for Cancel,
// into m_fake.answers first.
void TestSaveOpen::saveBy(SaveBy how)
{
    switch (how) {
    case SaveBy::Menu:
        m_w->menuItems().FileSaveAs->trigger();
        break;
    case SaveBy::Button:
        QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton4"), Qt::LeftButton);
        break;
    case SaveBy::CtrlS:
        test::pressKey(Qt::Key_S, Qt::ControlModifier);
        break;
    }
}

void TestSaveOpen::openBy(OpenBy how, const QString &file)
{
    switch (how) {
    case OpenBy::Menu:
        m_fake.answers << file;
        m_w->menuItems().FileOpen->trigger();
        break;
    case OpenBy::Button:
        m_fake.answers << file;
        QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton5"), Qt::LeftButton);
        break;
    case OpenBy::CtrlO:
        m_fake.answers << file;
        test::pressKey(Qt::Key_O, Qt::ControlModifier);
        break;
    case OpenBy::Drop:
        // QVERIFY returns from this helper only. A refused drop is recorded as a failure, but the
        // calling test still runs on to its own checks.
        QVERIFY(drop({QUrl::fromLocalFile(file)}));
        break;
    case OpenBy::Desktop:
        // The way of a file opened from the desktop: it goes to the application and not to a
        // window, so it also works when no window is open.
        App::instance()->OpenDocument(FilePath::fromText(file));
        break;
    }
}

bool TestSaveOpen::drop(const QList<QUrl> &urls, Qt::DropActions actions, Qt::DropAction proposed,
                        Qt::DropAction *taken)
{
    // The events keep a pointer to this data and do not own it, so it has to outlive both of them.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(150, 150);
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(proposed);
    // sendEvent delivers at once, so whether the window accepted can be read on the next line.
    QCoreApplication::sendEvent(m_w, &enter);
    // As on a real desktop, a drag that is refused on entering never becomes a drop. A false
    // result can therefore come from either event.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    dropped.setDropAction(proposed);
    QCoreApplication::sendEvent(m_w, &dropped);
    // Written only if the drop event was sent, so a caller's starting value survives a refused
    // drag.
    if (taken)
        *taken = dropped.dropAction();
    return dropped.isAccepted();
}

// ---- Save ----

void TestSaveOpen::saveDialog_data()
{
    QTest::addColumn<SaveBy>("how");
    QTest::newRow("Save As... menu item") << SaveBy::Menu;
    QTest::newRow("Save button") << SaveBy::Button;
    QTest::newRow("Ctrl+S") << SaveBy::CtrlS;
}

void TestSaveOpen::saveDialog()
{
    QFETCH(SaveBy, how);
    // The dialog is cancelled, because only the settings it was opened with are of interest here.
    m_fake.answers << QString();
    saveBy(how);
    QCOMPARE(m_fake.calls.size(), 1);
    const FakeDialogs::Call &c = m_fake.calls.first();
    QCOMPARE(c.kind, FakeDialogs::Kind::Save);
    QCOMPARE(c.settings.title, QStringLiteral("Save your Pi"));
    QCOMPARE(c.settings.prompt, QStringLiteral("Enter a filename"));
    QCOMPARE(c.settings.suggestedName, QStringLiteral("My Pi.pi"));
    QCOMPARE(c.settings.filter, QStringLiteral("pi (*.pi)"));
    QCOMPARE(c.settings.folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void TestSaveOpen::saveFreshWindow_data()
{
    QTest::addColumn<SaveBy>("how");
    QTest::newRow("menu") << SaveBy::Menu;
    QTest::newRow("button") << SaveBy::Button;
}

void TestSaveOpen::saveFreshWindow()
{
    QFETCH(SaveBy, how);
    const QStringList before = snapshot();
    m_fake.answers << path("fresh.pi");
    saveBy(how);
    // The seven lines are the value, the denominator, the clock caption, then seconds, minutes,
    // hours and days. The last four are empty because a fresh window's clock fields hold no text
    // until the first tick.
    QCOMPARE(fileBytes(path("fresh.pi")), QByteArray("4\n1\n0:00:00:00\n\n\n\n\n"));
    // Saving only reads the window; nothing in it may move.
    QCOMPARE(snapshot(), before);
}

void TestSaveOpen::saveAfterStartOver()
{
    step(3);
    m_w->Timer2_Action();
    QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton3"), Qt::LeftButton);
    m_fake.answers << path("over.pi");
    saveBy(SaveBy::Button);
    // Differs from a fresh window's file in the last four lines: Start Over writes zeros into the
    // clock fields, where a fresh window has them empty.
    QCOMPARE(fileBytes(path("over.pi")), QByteArray("4\n1\n0:00:00:00\n00\n00\n00\n0\n"));
}

void TestSaveOpen::menuAndButtonDifferWhenDisplayLags()
{
    // Three steps bring the count to 6, short of 10, which makes the shown value and the current
    // one differ.
    test::control<QLineEdit>(m_w, "EditField2")->setText(QStringLiteral("10"));
    step(3); // 6 calculations: the display still shows "4"
    m_w->Timer2_Action();
    QCOMPARE(text("EditField1"), QStringLiteral("4"));
    // Taken in order: the first save gets menu.pi, the second button.pi.
    m_fake.answers << path("menu.pi") << path("button.pi");
    saveBy(SaveBy::Menu);
    saveBy(SaveBy::Button);
    const QList<QByteArray> menu = fileLines(path("menu.pi"));
    const QList<QByteArray> button = fileLines(path("button.pi"));
    QCOMPARE(menu.size(), 7);
    QCOMPARE(button.size(), 7);
    QCOMPARE(menu[0], QByteArray("4"));
    // The button saves the current value, three steps on: 1 + 3 * 4 = 13 is its denominator. The
    // menu item saves what the field shows.
    QCOMPARE(QString::fromUtf8(button[0]), m_w->ActualPi());
    QCOMPARE(QString::fromUtf8(button[0]), seriesFrom("4", 1, 13));
    // Each value with the denominator it belongs to: the shown "4" with the opening 1.
    QCOMPARE(menu[1], QByteArray("1"));
    QCOMPARE(button[1], QByteArray("13"));
    // Only the first two lines depend on the way of saving; the clock is the same for both.
    QCOMPARE(menu.mid(2), button.mid(2));
    QCOMPARE(menu.mid(2), (QList<QByteArray>{"0:00:00:01", "01", "00", "00", "0"}));

    // Once the display catches up, both write the same.
    step(2);
    // Two more steps take the count from 6 to 10, which refreshes the field.
    QCOMPARE(text("EditField1"), m_w->ActualPi());
    m_fake.answers << path("menu.pi") << path("button.pi");
    saveBy(SaveBy::Menu);
    saveBy(SaveBy::Button);
    QCOMPARE(fileBytes(path("menu.pi")), fileBytes(path("button.pi")));
}

void TestSaveOpen::savedFileResumesTheSeries_data()
{
    QTest::addColumn<bool>("fastest");
    QTest::addColumn<SaveBy>("how");
    QTest::newRow("paced, Save As") << false << SaveBy::Menu;
    QTest::newRow("paced, Save") << false << SaveBy::Button;
    QTest::newRow("fastest, Save As") << true << SaveBy::Menu;
    QTest::newRow("fastest, Save") << true << SaveBy::Button;
}

void TestSaveOpen::savedFileResumesTheSeries()
{
    QFETCH(bool, fastest);
    QFETCH(SaveBy, how);
    // Saved while the display lags, opened again and run on: every later value is the series
    // from a fresh start, bit for bit.
    test::control<QLineEdit>(m_w, "EditField2")->setText(QStringLiteral("100"));
    auto *fastestBox = test::control<QCheckBox>(m_w, "CheckBox1");
    if (fastest) {
        // The budget ends the thread by itself at a known pass, so the lag does not depend on
        // timing. A refresh falls on each 50th pass, the last one at 12300.
        ControllerProbe::thread(m_w->controller())->setPassBudget(12345); // ends 45 passes after a refresh
        fastestBox->click();
        QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton1"), Qt::LeftButton);
        QVERIFY(ControllerProbe::thread(m_w->controller())->wait(10000));
        // wait() runs no event loop, so what the thread posted to the controller is delivered
        // here, before the window is read.
        QCoreApplication::sendPostedEvents(&m_w->controller());
    } else {
        QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton1"), Qt::LeftButton);
        step(123); // 23 steps after the last refresh
    }
    // Without a lag both ways of saving would write the same lines and the rows would prove
    // nothing about it.
    QVERIFY(text("EditField1") != m_w->ActualPi());
    m_fake.answers << path("lag.pi");
    saveBy(how);
    if (m_w->isRunning())
        QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton2"), Qt::LeftButton);
    // The run after opening is checked step by step, so the fastest mode has to be off.
    if (fastestBox->isChecked())
        fastestBox->click();
    // With a frequency of 2 each step refreshes the field, which the last comparison of this test
    // needs.
    test::control<QLineEdit>(m_w, "EditField2")->setText(QStringLiteral("2"));

    const QList<QByteArray> lines = fileLines(path("lag.pi"));
    QCOMPARE(lines.size(), 7);
    // Read from the file because it depends on the way of saving. In the paced rows Save writes 1
    // + 4 * 123 = 493, while Save As writes 401, the tier of the refresh at step 100.
    const qint64 savedTier = lines[1].toLongLong();
    QCOMPARE(QString::fromUtf8(lines[0]), seriesFrom("4", 1, savedTier));

    // Clears the old run, so the values that follow can only come from the file.
    QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton3"), Qt::LeftButton); // Start Over
    openBy(OpenBy::Menu, path("lag.pi"));
    QCOMPARE(m_w->tier(), savedTier);
    QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton1"), Qt::LeftButton);
    for (int i = 1; i <= 30; ++i) {
        m_w->Timer1_Action();
        // Compared with the series run from its start, not from the saved text, so a digit lost in
        // saving or reading would show within these 30 steps.
        QCOMPARE(m_w->ActualPi(), seriesFrom("4", 1, savedTier + 4 * i));
    }
    QCOMPARE(text("EditField1"), m_w->ActualPi());
}

void TestSaveOpen::saveAsWritesWhatTheFieldShows_data()
{
    QTest::addColumn<QByteArray>("line1");
    QTest::addColumn<bool>("loads");
    const int limit = Window1::kLongestLine;
    // "3." takes two characters, so limit - 2 ones fill the line exactly.
    QTest::newRow("digits up to the field's limit") << "3." + QByteArray(limit - 2, '1') << true;
    // The limit counts UTF-16 units, not bytes or visible characters. Each of these characters is
    // four bytes in the file but two units in the field, so with a limit of 4096 there are 2047 of
    // them: 2 + 2 * 2047 = 4096.
    QTest::newRow("surrogate pairs up to the limit")
        << "3." + QByteArray("\xF0\x9F\x98\x80").repeated((limit - 2) / 2) << true;
    QTest::newRow("one past the limit") << QByteArray(limit + 1, '3') << false;
    QTest::newRow("nearly 1 MiB") << QByteArray(1024 * 1024 - 64, '3') << false;
}

void TestSaveOpen::saveAsWritesWhatTheFieldShows()
{
    QFETCH(QByteArray, line1);
    QFETCH(bool, loads);
    putFile(path("long.pi"), line1 + "\n21\n0:00:00:05\n05\n00\n00\n0\n");
    // A refusal shows one message; a file that loads must show none.
    m_fake.messagesAllowed = loads ? 0 : 1;
    openBy(OpenBy::Button, path("long.pi"));
    m_fake.answers << path("saved.pi");
    saveBy(SaveBy::Menu);
    const QString shown = text("EditField1");
    const QList<QByteArray> saved = fileLines(path("saved.pi"));
    QVERIFY(!saved.isEmpty());
    QCOMPARE(QString::fromUtf8(saved.first()), shown);

    // A line the field cannot hold whole is refused, and the fresh window's "4" stays.
    QCOMPARE(shown, loads ? QString::fromUtf8(line1) : QStringLiteral("4"));
    QCOMPARE(m_fake.messages().size(), loads ? 0 : 1);
    if (!loads)
        QVERIFY(m_fake.messages().first().text.endsWith(QStringLiteral("Its line 1 is longer than 4096 characters.")));
}

void TestSaveOpen::cancelChangesNothing_data()
{
    QTest::addColumn<int>("entry");
    QTest::newRow("Save As... menu item") << 0;
    QTest::newRow("Save button") << 1;
    QTest::newRow("Open... menu item") << 2;
    QTest::newRow("Open button") << 3;
}

void TestSaveOpen::cancelChangesNothing()
{
    QFETCH(int, entry);
    // Gives an opening something it could load and a save something it could damage.
    putFile(path("existing.pi"), "3.1\n21\n");
    step(2);
    const QStringList before = snapshot();
    m_fake.answers << QString();
    // The two menu actions return a result, which must be false after Cancel. The button actions
    // are not asked for one, so their cases set false by hand to pass the shared check below.
    bool result = true;
    switch (entry) {
    case 0:
        result = m_w->FileSaveAs_Action();
        break;
    case 1:
        m_w->PushButton4_Action();
        result = false;
        break;
    case 2:
        result = m_w->FileOpen_Action();
        break;
    case 3:
        m_w->PushButton5_Action();
        result = false;
        break;
    }
    QVERIFY(!result);
    QCOMPARE(m_fake.calls.size(), 1);
    QCOMPARE(snapshot(), before);
    // Hidden files are listed too, so a temporary file left behind by a cancelled save would be
    // found.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"existing.pi"});
    QCOMPARE(fileBytes(path("existing.pi")), QByteArray("3.1\n21\n"));
}

void TestSaveOpen::saveReplacesExistingFile()
{
    // Much longer than what is saved over it, so a save that did not cut the old content off would
    // leave a tail behind.
    putFile(path("old.pi"), QByteArray("an older and much longer file\n").repeated(50));
    m_fake.answers << path("old.pi");
    // False although the file is written: the result does not tell a finished save from a
    // cancelled one.
    QVERIFY(!m_w->FileSaveAs_Action());
    QCOMPARE(fileBytes(path("old.pi")), QByteArray("4\n1\n0:00:00:00\n\n\n\n\n"));
}

void TestSaveOpen::saveAddsTheExtensionWhereNoneIsGiven_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<SaveBy>("how");
    // clang-format off
    QTest::newRow("no extension, Save") << "My Pi" << "My Pi.pi" << SaveBy::Button;
    QTest::newRow("no extension, Save As") << "run1" << "run1.pi" << SaveBy::Menu;
    // Any extension the user gives is kept, not just the program's own; .pi is added only where
    // there is none.
    QTest::newRow("another extension") << "run1.txt" << "run1.txt" << SaveBy::Button;
    QTest::newRow("the extension in capitals") << "Run.PI" << "Run.PI" << SaveBy::Button;
    // The extension is looked for in the file's name alone. Searching the whole path would find
    // the dot in v1.2 and add nothing.
    QTest::newRow("a dot in the folder's name only") << "v1.2/run" << "v1.2/run.pi" << SaveBy::Button;
    // clang-format on
}

void TestSaveOpen::saveAddsTheExtensionWhereNoneIsGiven()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(SaveBy, how);
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("v1.2")));
    m_fake.answers << path(typed);
    saveBy(how);
    QVERIFY2(QFileInfo::exists(path(written)), qPrintable(written));
    QCOMPARE(fileLines(path(written)).size(), 7);
    // Where .pi was added, nothing may be left under the name as typed.
    if (typed != written)
        QVERIFY(!QFileInfo::exists(path(typed)));
    // The dialog is told too, so that it asks about replacing the real name.
    QCOMPARE(m_fake.calls.last().settings.defaultSuffix, QStringLiteral("pi"));
}

void TestSaveOpen::failedSaveTellsAndKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // clang-format off
    QTest::newRow("path is a folder") << "folder.pi" << "Filename refers to a directory";
    // An empty reason means that only the start of the message is checked, not the cause it gives.
    QTest::newRow("folder missing") << "missing/x.pi" << "";
    // clang-format on
}

void TestSaveOpen::failedSaveTellsAndKeepsTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(m_dir.path()).mkdir("folder.pi"));
    // The file inside shows whether a failed save touched the folder that stands in its way.
    putFile(path("folder.pi/inside.pi"), "kept\n");
    const QStringList before = snapshot();
    m_fake.answers << path(name);
    m_fake.messagesAllowed = 1;
    saveBy(SaveBy::Button);
    QCOMPARE(m_fake.messages().size(), 1);
    const QString message = m_fake.messages().first().text;
    QVERIFY2(message.startsWith(QStringLiteral("Could not save \u201c%1\u201d:\n").arg(path(name))),
             qPrintable(message));
    if (!reason.isEmpty())
        QVERIFY2(message.contains(reason), qPrintable(message));
    QCOMPARE(snapshot(), before);
    QCOMPARE(fileBytes(path("folder.pi/inside.pi")), QByteArray("kept\n"));
    // Neither a temporary file nor the missing folder may have been created by the attempt.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"folder.pi"});
}

void TestSaveOpen::failedSaveShowsThePathPlain_data()
{
    // The name as typed, below a folder that is not there; what the message shows of the part
    // after the test's folder.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    const QChar x(QChar::ReplacementCharacter);
    // The typed name contains a closing quote, a colon and line feeds, just as the message itself
    // goes on after a name. Each line feed is shown as one replacement character, while the quotes
    // stay as they are.
    QTest::newRow("a line feed") << "missing/x.pi\u201d:\nSaved.\n\n\u201cy.pi"
                                 << QStringLiteral("missing/x.pi\u201d:%1Saved.%1%1\u201cy.pi").arg(x);
    // This character makes the text after it display from right to left, so the name would read
    // differently from what it is.
    QTest::newRow("a direction override") << "missing/\u202Egnp.pi" << QStringLiteral("missing/%1gnp.pi").arg(x);
    QTest::newRow("a tab and an escape") << "missing/a\tb\x1b.pi" << QStringLiteral("missing/a%1b%1.pi").arg(x);
}

void TestSaveOpen::failedSaveShowsThePathPlain()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    m_fake.answers << path(name);
    m_fake.messagesAllowed = 1;
    saveBy(SaveBy::Button);
    QCOMPARE(m_fake.messages().size(), 1);
    const QString message = m_fake.messages().first().text;
    QVERIFY2(message.startsWith(QStringLiteral("Could not save \u201c%1\u201d:\n").arg(path(shown))),
             qPrintable(message));
    // The one line feed left is the message's own, between the name and the reason.
    QCOMPARE(message.count(u'\n'), 1);
}

void TestSaveOpen::saveWhileRunningReadsOneMoment()
{
    // Paced: the calculation goes on while the dialog is up; the file holds the moment it closed.
    QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton1"), Qt::LeftButton);
    QVERIFY(m_w->isRunning());
    // Runs while the dialog is up. Five steps and a tick take the tier from 1 to 21, so a save
    // that read the window before asking for the name would write 1 and a clock of zero.
    m_fake.whileOpen = [this] {
        step(5);
        m_w->Timer2_Action();
    };
    m_fake.answers << path("paced.pi");
    saveBy(SaveBy::Button);
    QList<QByteArray> lines = fileLines(path("paced.pi"));
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[1], QByteArray::number(m_w->tier()));
    QCOMPARE(QString::fromUtf8(lines[0]), m_w->ActualPi());
    QCOMPARE(lines[2], QByteArray("0:00:00:01"));
    QVERIFY(m_w->isRunning());
    QVERIFY(ControllerProbe::pacedTimer(m_w->controller())->isActive());
    QVERIFY(ControllerProbe::clockTimer(m_w->controller())->isActive());
    m_w->PushButton2_Action();

    // Fastest: the thread runs on during the save, and line 1 is the approximation of line 2.
    m_fake.whileOpen = nullptr;
    test::control<QCheckBox>(m_w, "CheckBox1")->setChecked(true);
    m_w->PushButton1_Action();
    // 1000 passes of 4 each put the tier above 4000, which the check of savedTier relies on.
    QTRY_VERIFY(ControllerProbe::thread(m_w->controller())->passesPublished() > 1000);
    m_fake.answers << path("fastest.pi");
    saveBy(SaveBy::Button);
    // Read after the save has returned, so a higher number later shows that the thread was not
    // stopped by it.
    const std::int64_t passesAtSave = ControllerProbe::thread(m_w->controller())->passesPublished();
    QTRY_VERIFY(ControllerProbe::thread(m_w->controller())->passesPublished() > passesAtSave);
    m_w->PushButton2_Action();
    lines = fileLines(path("fastest.pi"));
    QCOMPARE(lines.size(), 7);
    const qint64 savedTier = lines[1].toLongLong();
    QVERIFY(savedTier > 4000);
    // The value is worked out again from the denominator in the file. If the two lines came from
    // different passes, they would not match.
    QCOMPARE(QString::fromUtf8(lines[0]), seriesFrom("4", 1, savedTier));
}

// ---- Open ----

void TestSaveOpen::openDialog_data()
{
    QTest::addColumn<OpenBy>("how");
    QTest::newRow("Open... menu item") << OpenBy::Menu;
    QTest::newRow("Open button") << OpenBy::Button;
    QTest::newRow("Ctrl+O") << OpenBy::CtrlO;
}

void TestSaveOpen::openDialog()
{
    QFETCH(OpenBy, how);
    // An empty path cancels the dialog, so no file is needed to look at its settings.
    openBy(how, QString());
    QCOMPARE(m_fake.calls.size(), 1);
    const FakeDialogs::Call &c = m_fake.calls.first();
    QCOMPARE(c.kind, FakeDialogs::Kind::Open);
    QCOMPARE(c.settings.title, QStringLiteral("Select a Pi file"));
    QCOMPARE(c.settings.filter, QStringLiteral("pi (*.pi)"));
    QCOMPARE(c.settings.folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QVERIFY(c.settings.prompt.isEmpty());
    QVERIFY(c.settings.suggestedName.isEmpty());
}

void TestSaveOpen::opening_data()
{
    QTest::addColumn<OpenBy>("how");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected"); // the first seven entries of snapshot()
    // StaticText12 shows half of the denominator plus one: 21 gives 11, 10 gives 5.5 and -3 gives
    // -1. A denominator of 12.9 is cut to 12 before that, which gives 6.5.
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
    // Seven files by four ways make 28 rows, since a file must load the same however it is opened.
    for (const auto &f : files)
        for (const auto &w : ways)
            QTest::addRow("%s by %s", f.name, w.name) << w.how << f.content << f.expected;
}

void TestSaveOpen::opening()
{
    QFETCH(OpenBy, how);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    putFile(path("saved.pi"), content);
    openBy(how, path("saved.pi"));
    // Runs what the opening may have left in the event queue, so that it counts in the comparison
    // too.
    QCoreApplication::processEvents();
    QCOMPARE(snapshot().mid(0, 7), expected);
}

void TestSaveOpen::openingLeavesTheRestAlone_data()
{
    QTest::addColumn<OpenBy>("how");
    QTest::newRow("menu") << OpenBy::Menu;
    QTest::newRow("button") << OpenBy::Button;
    QTest::newRow("drop") << OpenBy::Drop;
    QTest::newRow("desktop") << OpenBy::Desktop;
}

void TestSaveOpen::openingLeavesTheRestAlone()
{
    QFETCH(OpenBy, how);
    // The slider, the frequency and the count are moved off their starting values, because an
    // opening that reset them to the defaults would go unnoticed in a fresh window.
    test::control<QSlider>(m_w, "Slider1")->setValue(250);
    test::control<QLineEdit>(m_w, "EditField2")->setText(QStringLiteral("10"));
    step(2);
    // Two steps count 4, below the frequency of 10, so the count is not 0 when the file comes in.
    QCOMPARE(m_w->CalculationNum(), qint64(4));
    const QStringList before = snapshot();
    putFile(path("saved.pi"), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");
    openBy(how, path("saved.pi"));
    QCoreApplication::processEvents();
    QCOMPARE(snapshot().mid(7), before.mid(7));
    QCOMPARE(m_w->tier(), qint64(21));
}

void TestSaveOpen::openingWhileRunningContinuesFromTheFile()
{
    QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton1"), Qt::LeftButton);
    step(7);
    m_w->Timer2_Action();
    putFile(path("saved.pi"), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");
    openBy(OpenBy::Button, path("saved.pi"));
    QVERIFY(m_w->isRunning());
    QVERIFY(ControllerProbe::pacedTimer(m_w->controller())->isActive());
    step(1);
    // 21 from the file plus one step. Had the run kept its own tier, it would be 33 after eight
    // steps.
    QCOMPARE(m_w->tier(), qint64(25));
    QCOMPARE(m_w->ActualPi(), seriesFrom("3.1", 21, 25));
    QCOMPARE(text("StaticText7"), QStringLiteral("1/25"));
    m_w->Timer2_Action();
    // The file's 5 seconds plus one tick; the tick made before the opening is gone.
    QCOMPARE(text("StaticText10"), QStringLiteral("0:00:00:06"));
}

void TestSaveOpen::openingWhileFastestRunsContinuesFromTheFile()
{
    test::control<QCheckBox>(m_w, "CheckBox1")->setChecked(true);
    m_w->PushButton1_Action();
    // Makes sure the thread is well under way, so that the file really replaces a run in progress.
    QTRY_VERIFY(ControllerProbe::thread(m_w->controller())->passesPublished() > 1000);
    putFile(path("saved.pi"), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");
    openBy(OpenBy::Drop, path("saved.pi"));
    const std::int64_t passesAtOpen = ControllerProbe::thread(m_w->controller())->passesPublished();
    QVERIFY(m_w->isRunning());
    QTRY_VERIFY(ControllerProbe::thread(m_w->controller())->passesPublished() > passesAtOpen);
    m_w->PushButton2_Action();
    // The tier and the value are read below in separate calls and must not change in between.
    QTRY_VERIFY(!ControllerProbe::thread(m_w->controller())->isRunning());
    const qint64 t = m_w->tier();
    QVERIFY2(t > 21, qPrintable(QString::number(t)));
    // Also checks that t lies on the way from 21 in steps of 4, because seriesFrom() returns its
    // marker text for any other tier.
    QCOMPARE(m_w->ActualPi(), seriesFrom("3.1", 21, t));
    QCOMPARE(text("StaticText7"), QStringLiteral("1/%1").arg(t));
}

void TestSaveOpen::openFailuresTellAndChangeNothing_data()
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
    // Eight kinds of bad file by four ways make 32 rows; the reason must read the same for each
    // way.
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

void TestSaveOpen::openFailuresTellAndChangeNothing()
{
    QFETCH(OpenBy, how);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(m_dir.path()).mkdir("folder.pi"));
    // One line of 2 MiB without a newline, so the limit of 1 MiB is passed before the first line
    // ends.
    putFile(path("huge.pi"), QByteArray(2 * 1024 * 1024, '3'));
    putFile(path("hello.pi"), "hello world\n");
    putFile(path("empty.pi"), "");
    putFile(path("random.pi"), QByteArray::fromHex("9c1ff0e2a7004b8d3e61ffd2c0178e5a"));
    putFile(path("letters.pi"), "3.14\nabc\n0:00:00:05\n05\n00\n00\n0\n");
    putFile(path("oneline.pi"), "3.14\n");
    // Away from the starting values, so a failed opening that cleared the window would show.
    step(3);
    const QStringList before = snapshot();
    m_fake.messagesAllowed = 1;
    openBy(how, path(name));
    // Waits, because the message may come only after openBy() has returned.
    QTRY_COMPARE(m_fake.messages().size(), 1);
    QCOMPARE(m_fake.messages().first().text,
             QStringLiteral("Could not open \u201c%1\u201d:\n%2.").arg(path(name), reason));
    QCOMPARE(snapshot(), before);
}

void TestSaveOpen::dragEnter_data()
{
    QTest::addColumn<bool>("urls");
    QTest::addColumn<Qt::DropActions>("actions");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("file, copy or move") << true << (Qt::CopyAction | Qt::MoveAction) << true;
    QTest::newRow("file, link only") << true << Qt::DropActions(Qt::LinkAction) << true;
    // The window takes files by copy or link only, so a source that offers nothing but a move is
    // refused on entering.
    QTest::newRow("file, move only") << true << Qt::DropActions(Qt::MoveAction) << false;
    QTest::newRow("text only") << false << Qt::DropActions(Qt::CopyAction) << false;
}

void TestSaveOpen::dragEnter()
{
    QFETCH(bool, urls);
    QFETCH(Qt::DropActions, actions);
    QFETCH(bool, accepted);
    QMimeData data;
    // a.pi does not exist on disk: the drag is accepted without looking for the file.
    if (urls)
        data.setUrls({QUrl::fromLocalFile(path("a.pi"))});
    else
        data.setText(QStringLiteral("3.14"));
    QDragEnterEvent enter(QPoint(150, 150), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_w, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (accepted)
        QVERIFY(enter.dropAction() != Qt::MoveAction);
}

void TestSaveOpen::dropRefusals_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::newRow("not a local file") << QList<QUrl>{QUrl("https://example.org/saved.pi")};
    QTest::newRow("not .pi") << QList<QUrl>{QUrl::fromLocalFile(path("notes.txt"))};
    // The second file alone would be accepted, but the first one decides for the whole drop.
    QTest::newRow("only the first item counts")
        << QList<QUrl>{QUrl::fromLocalFile(path("notes.txt")), QUrl::fromLocalFile(path("saved.pi"))};
}

void TestSaveOpen::dropRefusals()
{
    QFETCH(QList<QUrl>, urls);
    putFile(path("notes.txt"), "3.1\n21\n");
    putFile(path("saved.pi"), "3.1\n21\n");
    step(1);
    const QStringList before = snapshot();
    m_fake.messagesAllowed = 1;
    QVERIFY(!drop(urls));
    // The message waits until the drop has returned.
    QVERIFY(m_fake.messages().isEmpty());
    QTRY_COMPARE(m_fake.messages().size(), 1);
    QCOMPARE(m_fake.messages().first().text, QStringLiteral("Only .pi files are accepted"));
    QCOMPARE(snapshot(), before);

    // The drop event itself, without the drag that led to it.
    QMimeData data;
    // drop() could not bring plain text this far, since the drag is refused on entering.
    // DropObject is therefore called directly.
    data.setText(QStringLiteral("3.14"));
    m_fake.messagesAllowed = 1;
    m_w->DropObject(&data);
    // Two, because the fake keeps the first message in its list.
    QTRY_COMPARE(m_fake.messages().size(), 2);
    QCOMPARE(m_fake.messages().last().text, QStringLiteral("Only .pi files are accepted"));
    QCOMPARE(snapshot(), before);
}

void TestSaveOpen::dropTakesACopy()
{
    // A move would let the drag source delete the file it handed over.
    putFile(path("saved.pi"), "3.1\n21\n");
    // Starts as an action that the check below does not accept, so the check passes only if the
    // drop was really delivered.
    Qt::DropAction taken = Qt::IgnoreAction;
    // The source proposes a move and would also allow a copy. The second item, which does not even
    // exist, must cause no message.
    QVERIFY(drop({QUrl::fromLocalFile(path("saved.pi")), QUrl::fromLocalFile(path("notes.txt"))},
                 Qt::CopyAction | Qt::MoveAction, Qt::MoveAction, &taken));
    QCOMPARE(taken, Qt::CopyAction);
    QCOMPARE(m_w->tier(), qint64(21));
    QCoreApplication::processEvents();
    QVERIFY(m_fake.messages().isEmpty());
}

void TestSaveOpen::desktopOpensAWindowWhenNoneIsOpen()
{
    App *app = App::instance();
    m_w->close();
    // close() leaves the window to be deleted later, and ordinary event processing here would not
    // do it, so the deletion is sent by hand. Until it is set again below, m_w points to a deleted
    // window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!app->existingMainWindow());
    QCOMPARE(app->NumWindows, 0);
    putFile(path("saved.pi"), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");
    app->OpenDocument(FilePath::fromText(path("saved.pi")));
    m_w = app->existingMainWindow();
    QVERIFY(m_w);
    QVERIFY(m_w->isVisible());
    QCOMPARE(app->NumWindows, 1);
    QVERIFY(m_w->acceptDrops()); // opened before loading
    QCOMPARE(m_w->tier(), qint64(21));
    QCOMPARE(text("EditField1"), QStringLiteral("3.1"));
}

void TestSaveOpen::documentArguments()
{
    // Relative names are completed with the folder the program was started in.
    const QString cwd = QDir::currentPath();
    const auto documents = [](const QByteArrayList &arguments) {
        return test::pathTexts(parseCommandLine(arguments).documents);
    };
    QCOMPARE(documents({"zirvo"}), QStringList());
    // Three forms of name: a plain one, which may contain a space, a file address, whose %20
    // becomes a space, and a relative path, from which "sub/.." is removed although no such folder
    // is needed. The program's own name in front is no document.
    QCOMPARE(documents({"zirvo", "My Pi.pi", "file:///tmp/b%20c.pi", "sub/../d.pi"}),
             (QStringList{cwd + "/My Pi.pi", "/tmp/b c.pi", cwd + "/d.pi"}));
    // After "--", every argument is a name as it stands, a second "--" and "file:" ones too.
    QCOMPARE(documents({"zirvo", "--", "/tmp/a.pi", "file:x.pi", "--", "-v"}),
             (QStringList{"/tmp/a.pi", cwd + "/file:x.pi", cwd + "/--", cwd + "/-v"}));
    // Another computer's file stays its address, which opening refuses.
    QCOMPARE(documents({"zirvo", "file://otherhost/tmp/a.pi", "file://localhost/tmp/a.pi"}),
             (QStringList{"file://otherhost/tmp/a.pi", "/tmp/a.pi"}));
    // A "--" that is an option's value ends nothing.
    QCOMPARE(documents({"zirvo", "-style", "--", "file:///tmp/a.pi", "--", "file:///b.pi"}),
             (QStringList{"/tmp/a.pi", cwd + "/file:/b.pi"}));
    QCOMPARE(documents({"zirvo", "--style=--", "file:///tmp/a.pi"}), QStringList{"/tmp/a.pi"});
}

void TestSaveOpen::anotherComputersFileIsRefused()
{
    step(3);
    const QStringList before = snapshot();
    m_fake.messagesAllowed = 1;
    // Takes the arguments the whole way from the command line to the message, as at the program's
    // start.
    App::instance()->openDocuments(parseCommandLine({"zirvo", "file://otherhost/tmp/a.pi"}).documents);
    QTRY_COMPARE(m_fake.messages().size(), 1);
    QCOMPARE(
        m_fake.messages().first().text,
        QStringLiteral("Could not open \u201cfile://otherhost/tmp/a.pi\u201d:\nIt is on another computer; only files "
                       "on this one open."));
    QCOMPARE(snapshot(), before);
}

void TestSaveOpen::aSlowFileIsReadWhileTheWindowAnswers_data()
{
    QTest::addColumn<OpenBy>("how");
    QTest::newRow("menu") << OpenBy::Menu;
    QTest::newRow("drop") << OpenBy::Drop;
    QTest::newRow("desktop") << OpenBy::Desktop;
}

void TestSaveOpen::aSlowFileIsReadWhileTheWindowAnswers()
{
    // The delay is global, and a failing check returns from the test at once. Resetting it in a
    // destructor keeps it from slowing the tests that follow.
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
    // openBy() has returned while the read is still held back for 400 ms, so the window did not
    // wait for the file.
    QCOMPARE(snapshot(), before);
    QTRY_COMPARE_WITH_TIMEOUT(m_w->tier(), qint64(21), 5000);

    // One opened after it and in first stays: the late one is dropped.
    openBy(how, path("slow.pi"));
    // Lifted only after slow.pi was asked for, so that fast.pi overtakes it.
    setReadDelayForTests(std::chrono::milliseconds(0));
    openBy(how, path("fast.pi"));
    // Checked without waiting: a file that is read quickly is loaded by the time openBy() returns.
    QCOMPARE(m_w->tier(), qint64(41));
    // Twice the delay, so slow.pi has arrived by then. If it were not dropped, the tier would go
    // back to 21.
    QTest::qWait(800);
    QCOMPARE(m_w->tier(), qint64(41));
    QVERIFY(m_fake.messages().isEmpty());
}

void TestSaveOpen::aFileThatDoesNotAnswerIsGivenUp()
{
    struct Undelay {
        ~Undelay() { setReadDelayForTests(std::chrono::milliseconds(0)); }
    } undelay;
    putFile(path("stuck.pi"), "3.1\n21\n0:00:00:05\n05\n00\n00\n0\n");
    step(3);
    const QStringList before = snapshot();
    // The read ends 600 ms after the window has given it up, which makes a late result certain to
    // come.
    setReadDelayForTests(kReadGiveUp + std::chrono::milliseconds(600));
    m_fake.messagesAllowed = 1;
    openBy(OpenBy::Menu, path("stuck.pi"));
    // The time allowed has to be longer than the 5 seconds the window itself waits.
    QTRY_COMPARE_WITH_TIMEOUT(m_fake.messages().size(), 1, 10000);
    QCOMPARE(
        m_fake.messages().first().text,
        QStringLiteral("Could not open \u201c%1\u201d:\nIt did not answer within 5 seconds.").arg(path("stuck.pi")));
    QCOMPARE(snapshot(), before);
    // What the read finds after it was given up is dropped.
    QTest::qWait(1200);
    // The 1200 ms wait covers the 600 ms by which the read is late. A result that was still taken
    // would set the tier to 21 instead of the 13 of three steps.
    QCOMPARE(snapshot(), before);
}

ZIRVO_TEST_MAIN(TestSaveOpen)
#include "test_saveopen.moc"
