// SPDX-License-Identifier: MIT
// Saving the calculation: the dialog, what the file holds, and saves that fail.
#include "saveopenfixture.h"

using namespace zirvo;
using namespace zirvo::test;

class TestSave : public QObject, public SaveOpenFixture {
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around every data row, not just every function. Rows
    // depend on it: failedSaveTellsAndKeepsTheOldFile() creates folder.pi in each row, and mkdir()
    // returns false if the folder is already there.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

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
};

void TestSave::saveDialog_data()
{
    QTest::addColumn<SaveBy>("how");
    QTest::newRow("Save As... menu item") << SaveBy::Menu;
    QTest::newRow("Save button") << SaveBy::Button;
    QTest::newRow("Ctrl+S") << SaveBy::CtrlS;
}

void TestSave::saveDialog()
{
    QFETCH(SaveBy, how);
    // An empty answer stands for a cancelled dialog, so this test writes no file and looks only at
    // what the dialog was asked to show.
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

void TestSave::saveFreshWindow_data()
{
    QTest::addColumn<SaveBy>("how");
    QTest::newRow("menu") << SaveBy::Menu;
    QTest::newRow("button") << SaveBy::Button;
}

void TestSave::saveFreshWindow()
{
    QFETCH(SaveBy, how);
    const QStringList before = snapshot();
    m_fake.answers << path("fresh.pi");
    saveBy(how);
    // Value, denominator and elapsed time, then four lines for the parts of the clock. Those four
    // are empty because the clock has not ticked yet; saveAfterStartOver() shows them as zeros
    // instead.
    QCOMPARE(fileBytes(path("fresh.pi")), QByteArray("4\n1\n0:00:00:00\n\n\n\n\n"));
    // Saving must not alter the window, not even fill in the clock parts that went out empty.
    QCOMPARE(snapshot(), before);
}

void TestSave::saveAfterStartOver()
{
    // Moves both the series and the clock off their opening state, so that Start Over has
    // something to reset.
    step(3);
    m_w->Timer2_Action();
    QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton3"), Qt::LeftButton);
    m_fake.answers << path("over.pi");
    saveBy(SaveBy::Button);
    // The same state as a fresh window except for the last four lines: Start Over sets the clock
    // parts to "00", "00", "00" and "0", where a new window has them empty.
    QCOMPARE(fileBytes(path("over.pi")), QByteArray("4\n1\n0:00:00:00\n00\n00\n00\n0\n"));
}

void TestSave::menuAndButtonDifferWhenDisplayLags()
{
    // The display is refreshed once per 10 calculations. A step makes two, and each calculation
    // moves the denominator on by 2, so three steps take it from 1 to 1 + 6 * 2 = 13 with no
    // refresh.
    test::control<QLineEdit>(m_w, "EditField2")->setText(QStringLiteral("10"));
    step(3); // 6 calculations: the display still shows "4"
    m_w->Timer2_Action();
    QCOMPARE(text("EditField1"), QStringLiteral("4"));
    // The answers are used in order: the first goes to the menu's dialog, the second to the
    // button's.
    m_fake.answers << path("menu.pi") << path("button.pi");
    saveBy(SaveBy::Menu);
    saveBy(SaveBy::Button);
    const QList<QByteArray> menu = fileLines(path("menu.pi"));
    const QList<QByteArray> button = fileLines(path("button.pi"));
    QCOMPARE(menu.size(), 7);
    QCOMPARE(button.size(), 7);
    QCOMPARE(menu[0], QByteArray("4"));
    // The button writes the value as calculated so far, the menu item the value on display. Each
    // is right only with its own denominator, hence 13 here and 1 for the menu.
    QCOMPARE(QString::fromUtf8(button[0]), Window1Probe::ActualPi(*m_w));
    QCOMPARE(QString::fromUtf8(button[0]), seriesFrom("4", 1, 13));
    // Each value with the denominator it belongs to: the shown "4" with the opening 1.
    QCOMPARE(menu[1], QByteArray("1"));
    QCOMPARE(button[1], QByteArray("13"));
    // Only the first two lines depend on the display. The clock lines come out the same either
    // way, with the one second that the single Timer2_Action() counted.
    QCOMPARE(menu.mid(2), button.mid(2));
    QCOMPARE(menu.mid(2), (QList<QByteArray>{"0:00:00:01", "01", "00", "00", "0"}));

    // Once the display catches up, both write the same.
    step(2);
    // Two more steps make 6 + 4 = 10 calculations, which is the interval set above, so the display
    // has just been refreshed.
    QCOMPARE(text("EditField1"), Window1Probe::ActualPi(*m_w));
    m_fake.answers << path("menu.pi") << path("button.pi");
    saveBy(SaveBy::Menu);
    saveBy(SaveBy::Button);
    QCOMPARE(fileBytes(path("menu.pi")), fileBytes(path("button.pi")));
}

void TestSave::savedFileResumesTheSeries_data()
{
    QTest::addColumn<bool>("fastest");
    QTest::addColumn<SaveBy>("how");
    QTest::newRow("paced, Save As") << false << SaveBy::Menu;
    QTest::newRow("paced, Save") << false << SaveBy::Button;
    QTest::newRow("fastest, Save As") << true << SaveBy::Menu;
    QTest::newRow("fastest, Save") << true << SaveBy::Button;
}

void TestSave::savedFileResumesTheSeries()
{
    QFETCH(bool, fastest);
    QFETCH(SaveBy, how);
    // Saved while the display lags, opened again and run on: every later value is the series
    // from a fresh start, bit for bit.
    test::control<QLineEdit>(m_w, "EditField2")->setText(QStringLiteral("100"));
    auto *fastestBox = test::control<QCheckBox>(m_w, "CheckBox1");
    if (fastest) {
        // The budget ends the thread after a fixed number of passes, which makes the lag the same
        // on every run. It has to be set before the start button is clicked.
        ControllerProbe::thread(Window1Probe::controller(*m_w))->setPassBudget(12345); // ends 45 passes after a refresh
        fastestBox->click();
        QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton1"), Qt::LeftButton);
        QVERIFY(ControllerProbe::thread(Window1Probe::controller(*m_w))->wait(10000));
        // The thread has ended, but what it posted to the controller may still be queued. This
        // delivers it without running the event loop, so the window is up to date before it is
        // read.
        QCoreApplication::sendPostedEvents(&Window1Probe::controller(*m_w));
    } else {
        QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton1"), Qt::LeftButton);
        // That is 246 calculations, with the last refresh at 200: the display belongs to
        // denominator 1 + 2 * 200 = 401, while the calculation has reached 1 + 2 * 246 = 493.
        step(123); // 23 steps after the last refresh
    }
    // Without a lag the two ways of saving would write the same pair, and the test would prove
    // nothing about the mismatch it is after.
    QVERIFY(text("EditField1") != Window1Probe::ActualPi(*m_w));
    m_fake.answers << path("lag.pi");
    saveBy(how);
    // The paced run is still going here, while the fastest one may have ended with its budget, so
    // Stop is clicked only if needed.
    if (Window1Probe::isRunning(*m_w))
        QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton2"), Qt::LeftButton);
    // The rest of the test steps by hand through Timer1_Action(), so fastest mode has to be off
    // before the run is started again.
    if (fastestBox->isChecked())
        fastestBox->click();
    // With an interval of 2 every step refreshes the display, which the last comparison of this
    // test relies on.
    test::control<QLineEdit>(m_w, "EditField2")->setText(QStringLiteral("2"));

    const QList<QByteArray> lines = fileLines(path("lag.pi"));
    QCOMPARE(lines.size(), 7);
    const qint64 savedTier = lines[1].toLongLong();
    QCOMPARE(QString::fromUtf8(lines[0]), seriesFrom("4", 1, savedTier));

    // Back to the opening state first, so that the values below can only come from the opened
    // file.
    QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton3"), Qt::LeftButton); // Start Over
    openBy(OpenBy::Menu, path("lag.pi"));
    QCOMPARE(Window1Probe::tier(*m_w), savedTier);
    QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton1"), Qt::LeftButton);
    for (int i = 1; i <= 30; ++i) {
        m_w->Timer1_Action();
        // Each step makes two calculations of 2, so the denominator is 4 further on each time.
        // Comparing every step, not just the last, shows where a resumed run first departs.
        QCOMPARE(Window1Probe::ActualPi(*m_w), seriesFrom("4", 1, savedTier + 4 * i));
    }
    QCOMPARE(text("EditField1"), Window1Probe::ActualPi(*m_w));
}

void TestSave::saveAsWritesWhatTheFieldShows_data()
{
    QTest::addColumn<QByteArray>("line1");
    QTest::addColumn<bool>("loads");
    const int limit = Window1::kLongestLine;
    QTest::newRow("digits up to the field's limit") << "3." + QByteArray(limit - 2, '1') << true;
    // The limit counts UTF-16 units, not bytes or characters. Each of these characters is 4 bytes
    // in UTF-8 but two units, so with a limit of 4096 there are 2047 of them: 2 + 2047 * 2 = 4096
    // units in 8190 bytes.
    QTest::newRow("surrogate pairs up to the limit")
        << "3." + QByteArray("\xF0\x9F\x98\x80").repeated((limit - 2) / 2) << true;
    QTest::newRow("one past the limit") << QByteArray(limit + 1, '3') << false;
    QTest::newRow("nearly 1 MiB") << QByteArray(1024 * 1024 - 64, '3') << false;
}

void TestSave::saveAsWritesWhatTheFieldShows()
{
    QFETCH(QByteArray, line1);
    QFETCH(bool, loads);
    putFile(path("long.pi"), line1 + "\n21\n0:00:00:05\n05\n00\n00\n0\n");
    m_fake.messagesAllowed = loads ? 0 : 1;
    openBy(OpenBy::Button, path("long.pi"));
    // A file of a megabyte may take longer to read than the open waits for at once (under a
    // sanitizer it does): its outcome is looked at once it has come.
    if (loads)
        QTRY_COMPARE_WITH_TIMEOUT(text("EditField1"), QString::fromUtf8(line1), 10000);
    else
        QTRY_COMPARE_WITH_TIMEOUT(int(m_fake.messages().size()), 1, 10000);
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

void TestSave::cancelChangesNothing_data()
{
    QTest::addColumn<int>("entry");
    QTest::newRow("Save As... menu item") << 0;
    QTest::newRow("Save button") << 1;
    QTest::newRow("Open... menu item") << 2;
    QTest::newRow("Open button") << 3;
}

void TestSave::cancelChangesNothing()
{
    QFETCH(int, entry);
    putFile(path("existing.pi"), "3.1\n21\n");
    step(2);
    const QStringList before = snapshot();
    m_fake.answers << QString();
    // Starts as true so that an entry the switch does not handle fails the check below. The two
    // buttons' cases set it to false themselves, as there is no result to look at.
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
    // Hidden files are listed too, so that a temporary file left behind would show up.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"existing.pi"});
    QCOMPARE(fileBytes(path("existing.pi")), QByteArray("3.1\n21\n"));
}

void TestSave::saveReplacesExistingFile()
{
    // 1500 bytes against the 19 of the new file: if the old file were written over without being
    // cut short, its tail would remain.
    putFile(path("old.pi"), QByteArray("an older and much longer file\n").repeated(50));
    m_fake.answers << path("old.pi");
    // The action returns false after a successful save as well as after a cancelled one, so the
    // result does not tell whether a file was written.
    QVERIFY(!m_w->FileSaveAs_Action());
    QCOMPARE(fileBytes(path("old.pi")), QByteArray("4\n1\n0:00:00:00\n\n\n\n\n"));
}

void TestSave::saveAddsTheExtensionWhereNoneIsGiven_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<SaveBy>("how");
    // clang-format off
    QTest::newRow("no extension, Save") << "My Pi" << "My Pi.pi" << SaveBy::Button;
    QTest::newRow("no extension, Save As") << "run1" << "run1.pi" << SaveBy::Menu;
    QTest::newRow("another extension") << "run1.txt" << "run1.txt" << SaveBy::Button;
    QTest::newRow("the extension in capitals") << "Run.PI" << "Run.PI" << SaveBy::Button;
    // The dot must be looked for in the file name alone; a search of the whole path would take
    // "2/run" for an extension and add nothing.
    QTest::newRow("a dot in the folder's name only") << "v1.2/run" << "v1.2/run.pi" << SaveBy::Button;
    // clang-format on
}

void TestSave::saveAddsTheExtensionWhereNoneIsGiven()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(SaveBy, how);
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("v1.2")));
    m_fake.answers << path(typed);
    saveBy(how);
    QVERIFY2(QFileInfo::exists(path(written)), qPrintable(written));
    QCOMPARE(fileLines(path(written)).size(), 7);
    // The file must exist under the completed name only, with nothing left under the name as
    // typed.
    if (typed != written)
        QVERIFY(!QFileInfo::exists(path(typed)));
    // The dialog is told too, so that it asks about replacing the real name.
    QCOMPARE(m_fake.calls.last().settings.defaultSuffix, QStringLiteral("pi"));
}

void TestSave::failedSaveTellsAndKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // clang-format off
    QTest::newRow("path is a folder") << "folder.pi" << "Filename refers to a directory";
    // No reason is given, so only the opening of the message is checked for this row.
    QTest::newRow("folder missing") << "missing/x.pi" << "";
    // clang-format on
}

void TestSave::failedSaveTellsAndKeepsTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(m_dir.path()).mkdir("folder.pi"));
    // A file inside makes the folder non-empty, so the test can tell that a save aimed at the
    // folder's path left its content alone.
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
    // Neither a temporary file nor a newly made "missing" folder may be left behind.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"folder.pi"});
}

void TestSave::failedSaveShowsThePathPlain_data()
{
    // The name as typed, below a folder that is not there; what the message shows of the part
    // after the test's folder.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // Stands in for each character that would change how the message reads. arg() fills every %1
    // in a string, so one call covers all three line feeds of the first row, while the curly
    // quotes stay as typed.
    const QChar x(QChar::ReplacementCharacter);
    QTest::newRow("a line feed") << "missing/x.pi\u201d:\nSaved.\n\n\u201cy.pi"
                                 << QStringLiteral("missing/x.pi\u201d:%1Saved.%1%1\u201cy.pi").arg(x);
    QTest::newRow("a direction override") << "missing/\u202Egnp.pi" << QStringLiteral("missing/%1gnp.pi").arg(x);
    QTest::newRow("a tab and an escape") << "missing/a\tb\x1b.pi" << QStringLiteral("missing/a%1b%1.pi").arg(x);
}

void TestSave::failedSaveShowsThePathPlain()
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
    // The one line feed is the message's own, after the colon. A name that kept its line feeds
    // could pass off its own text as part of the message.
    QCOMPARE(message.count(u'\n'), 1);
}

void TestSave::saveWhileRunningReadsOneMoment()
{
    // Paced: the calculation goes on while the dialog is up; the file holds the moment it closed.
    QTest::mouseClick(test::control<QPushButton>(m_w, "PushButton1"), Qt::LeftButton);
    QVERIFY(Window1Probe::isRunning(*m_w));
    // Runs while the dialog is up. The five steps and the clock tick happen after the click but
    // before the answer, so a state captured at the click would give an older denominator and no
    // second on the clock.
    m_fake.whileOpen = [this] {
        step(5);
        m_w->Timer2_Action();
    };
    m_fake.answers << path("paced.pi");
    saveBy(SaveBy::Button);
    QList<QByteArray> lines = fileLines(path("paced.pi"));
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[1], QByteArray::number(Window1Probe::tier(*m_w)));
    QCOMPARE(QString::fromUtf8(lines[0]), Window1Probe::ActualPi(*m_w));
    QCOMPARE(lines[2], QByteArray("0:00:00:01"));
    QVERIFY(Window1Probe::isRunning(*m_w));
    // Both timers must have survived the save: one paces the calculation, the other counts the
    // elapsed time.
    QVERIFY(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive());
    QVERIFY(ControllerProbe::clockTimer(Window1Probe::controller(*m_w))->isActive());
    m_w->PushButton2_Action();

    // Fastest: the thread runs on during the save, and line 1 is the approximation of line 2.
    m_fake.whileOpen = nullptr;
    test::control<QCheckBox>(m_w, "CheckBox1")->setChecked(true);
    m_w->PushButton1_Action();
    QTRY_VERIFY(ControllerProbe::thread(Window1Probe::controller(*m_w))->passesPublished() > 1000);
    m_fake.answers << path("fastest.pi");
    saveBy(SaveBy::Button);
    const std::int64_t passesAtSave = ControllerProbe::thread(Window1Probe::controller(*m_w))->passesPublished();
    // More passes after the save show that the thread was not stopped for it. The count is taken
    // anew after saveBy(), so passes made during the save do not satisfy this.
    QTRY_VERIFY(ControllerProbe::thread(Window1Probe::controller(*m_w))->passesPublished() > passesAtSave);
    m_w->PushButton2_Action();
    lines = fileLines(path("fastest.pi"));
    QCOMPARE(lines.size(), 7);
    const qint64 savedTier = lines[1].toLongLong();
    // Over 1000 passes were published before the save, and at 4 per pass that puts the denominator
    // past 4000. A smaller one would mean that an outdated state was saved.
    QVERIFY(savedTier > 4000);
    QCOMPARE(QString::fromUtf8(lines[0]), seriesFrom("4", 1, savedTier));
}

ZIRVO_TEST_MAIN(TestSave)
#include "test_saveopen_save.moc"
