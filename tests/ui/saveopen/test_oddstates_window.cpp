// SPDX-License-Identifier: MIT
// Files whose state no run from the start reaches, opened in the window: a value beyond every
// double runs on and saves as itself, paced or fastest, and the Convergence window says what was
// loaded and why its figures are n/a, never that no run has been made yet.
#include "saveopenfixture.h"
#include "support/convergencechartprobe.h"
#include "support/convergenceforecastprobe.h"
#include "support/window1probe.h"

#include "analysis/convergence.h"
#include "engine/numtext.h"
#include "ui/convergence/convergencechart.h"
#include "ui/convergence/convergenceforecast.h"
#include "ui/convergence/convergencewindow.h"

#include <QFileInfo>

#include <cmath>

using namespace zirvo;
using namespace zirvo::test;

namespace {

QByteArray fileWith(const QByteArray &line1, qint64 tier)
{
    return line1 + '\n' + QByteArray::number(tier) + "\n0:00:00:05\n05\n00\n00\n0\n";
}

// The same number beyond every double: NaN is any NaN.
bool sameKind(double a, double b)
{
    return std::isnan(a) ? std::isnan(b) : a == b;
}

} // namespace

class TestOddStatesWindow : public QObject, public SaveOpenFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void runsOnAndSavesAsItself_data();
    void runsOnAndSavesAsItself();
    void convergenceWindowSaysWhatWasLoaded_data();
    void convergenceWindowSaysWhatWasLoaded();

private:
    void open(const QByteArray &content);
    // Fastest mode on, a run until it ends (by itself, or after that many passes), paused.
    void runFastest(qint64 budget);
};

void TestOddStatesWindow::open(const QByteArray &content)
{
    putFile(path("odd.pi"), content);
    openBy(OpenBy::Menu, path("odd.pi"));
    QTRY_COMPARE(text("EditField1"), QString::fromUtf8(content.left(content.indexOf('\n'))));
}

void TestOddStatesWindow::runFastest(qint64 budget)
{
    Calculate *thread = ControllerProbe::thread(Window1Probe::controller(*m_w));
    thread->setPassBudget(budget);
    control<QCheckBox>(m_w, "CheckBox1")->click();
    QTest::mouseClick(control<QPushButton>(m_w, "PushButton1"), Qt::LeftButton);
    QVERIFY(thread->wait(20000));
    QCoreApplication::sendPostedEvents(&Window1Probe::controller(*m_w));
    if (Window1Probe::isRunning(*m_w))
        QTest::mouseClick(control<QPushButton>(m_w, "PushButton2"), Qt::LeftButton);
    control<QCheckBox>(m_w, "CheckBox1")->click();
}

void TestOddStatesWindow::runsOnAndSavesAsItself_data()
{
    QTest::addColumn<QByteArray>("line1");
    QTest::addColumn<QString>("runsAs"); // the approximation's text once a pass has replaced line 1
    QTest::addColumn<bool>("fastest");
    const struct {
        const char *name;
        const char *line1;
        const char *runsAs;
    } files[] = {
        {"INF", "INF", "INF"},
        {"-INF", "-INF", "-INF"},
        {"NAN", "NAN", "NAN"},
        {"1e309", "1e309", "INF"},
    };
    for (const auto &f : files) {
        QTest::addRow("%s, paced", f.name) << QByteArray(f.line1) << QString::fromLatin1(f.runsAs) << false;
        QTest::addRow("%s, fastest", f.name) << QByteArray(f.line1) << QString::fromLatin1(f.runsAs) << true;
    }
}

void TestOddStatesWindow::runsOnAndSavesAsItself()
{
    QFETCH(QByteArray, line1);
    QFETCH(QString, runsAs);
    QFETCH(bool, fastest);
    const double value = piTextToNumber(runsAs);
    open(fileWith(line1, 21));
    QCOMPARE(Window1Probe::tier(*m_w), qint64(21));

    if (fastest) {
        // It ends by itself after its first pass: nothing can change the value any more.
        runFastest(100000);
        QCOMPARE(Window1Probe::tier(*m_w), qint64(25));
        QCOMPARE(ControllerProbe::thread(Window1Probe::controller(*m_w))->passesPublished(), qint64(1));
        QCOMPARE(text("RunEndNote"), QStringLiteral("Finished: no further term can change this value."));
        // Not "as close as the series comes": such a value is close to nothing.
        const QString why = m_w->findChild<QLabel *>(QStringLiteral("RunEndNote"))->toolTip();
        QVERIFY2(why.contains(QStringLiteral("beyond every double")) && !why.contains(QStringLiteral("as close")),
                 qPrintable(why));
    } else {
        control<QLineEdit>(m_w, "EditField2")->setText(QStringLiteral("2"));
        QTest::mouseClick(control<QPushButton>(m_w, "PushButton1"), Qt::LeftButton);
        step(10);
        QTest::mouseClick(control<QPushButton>(m_w, "PushButton2"), Qt::LeftButton);
        QCOMPARE(Window1Probe::tier(*m_w), qint64(61));
        QCOMPARE(text("EditField1"), runsAs);
        QCOMPARE(text("StaticText7"), QStringLiteral("1/61"));
        QCOMPARE(text("StaticText12"), QStringLiteral("31"));
    }
    QCOMPARE(Window1Probe::ActualPi(*m_w), runsAs);

    // Saved as the field shows it, beside its denominator; it reads back as the same number.
    const QString shown = text("EditField1");
    m_fake.answers << path("saved.pi");
    saveBy(SaveBy::Menu);
    QTRY_VERIFY(QFileInfo::exists(path("saved.pi")));
    const QList<QByteArray> lines = fileLines(path("saved.pi"));
    QCOMPARE(lines.size(), 7);
    QCOMPARE(QString::fromUtf8(lines[0]), shown);
    QVERIFY2(sameKind(value, PiValue::fromText(shown).value), lines[0].constData());
    QCOMPARE(lines[1], fastest ? QByteArray("21") : QByteArray("61"));

    // Opened again and run on: still itself.
    QTest::mouseClick(control<QPushButton>(m_w, "PushButton3"), Qt::LeftButton); // Start Over
    QCOMPARE(Window1Probe::ActualPi(*m_w), QStringLiteral("4"));
    openBy(OpenBy::Menu, path("saved.pi"));
    QTRY_COMPARE(text("EditField1"), shown);
    control<QLineEdit>(m_w, "EditField2")->setText(QStringLiteral("2"));
    QTest::mouseClick(control<QPushButton>(m_w, "PushButton1"), Qt::LeftButton);
    step(3);
    QTest::mouseClick(control<QPushButton>(m_w, "PushButton2"), Qt::LeftButton);
    QCOMPARE(Window1Probe::ActualPi(*m_w), runsAs);
    QCOMPARE(text("EditField1"), runsAs);
}

void TestOddStatesWindow::convergenceWindowSaysWhatWasLoaded_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("passes");    // of a fastest run after the load; 0: none
    QTest::addColumn<QStringList>("says"); // words the note and the export's message hold
    QTest::addColumn<QString>("terms");    // the readout of the terms summed
    QTest::addColumn<QString>("value");    // the approximation's readout; empty: the value run to
    QTest::addColumn<bool>("error");       // the approximation's error is read out (a finite value)
    const QStringList even{"an even one", "the exact sum", "n/a"};
    QTest::newRow("denominator 0") << fileWith("3.14", 0) << qint64(0) << (QStringList{"denominator 0"} + even) << "n/a"
                                   << "3.14" << true;
    QTest::newRow("denominator 22") << fileWith("3.14", 22) << qint64(0) << (QStringList{"denominator 22"} + even)
                                    << "n/a"
                                    << "3.14" << true;
    QTest::newRow("denominator 2^53") << fileWith("3.14", qint64(1) << 53) << qint64(0)
                                      << (QStringList{"denominator 9007199254740992"} + even) << "n/a"
                                      << "3.14" << true;
    // Run on, the denominator stays even: the words name the one it is at.
    QTest::newRow("denominator 22, after a fastest run")
        << fileWith("3.14", 22) << qint64(5000) << (QStringList{"denominator 20022"} + even) << "n/a"
        << "" << true;
    QTest::newRow("denominator -3") << fileWith("3.14", -3) << qint64(0)
                                    << QStringList{"denominator -3", "below 1", "n/a"} << "n/a"
                                    << "3.14" << true;
    const QStringList beyond{"beyond every double", "its error", "n/a"};
    QTest::newRow("INF") << fileWith("INF", 21) << qint64(0) << (QStringList{"holds INF"} + beyond) << "11"
                         << "INF" << false;
    QTest::newRow("-INF") << fileWith("-INF", 21) << qint64(0) << (QStringList{"holds -INF"} + beyond) << "11"
                          << "-INF" << false;
    QTest::newRow("NAN") << fileWith("NAN", 21) << qint64(0) << QStringList{"holds NAN", "not a number", "n/a"} << "11"
                         << "NAN" << false;
    QTest::newRow("1e309") << fileWith("1e309", 21) << qint64(0) << (QStringList{"holds INF"} + beyond) << "11"
                           << "INF" << false;
    // 1/0 on the way turns the value into -INF, which the words then name.
    QTest::newRow("denominator -2, after a fastest run")
        << fileWith("3.14", -2) << qint64(5000) << (QStringList{"holds -INF"} + beyond) << "n/a"
        << "-INF" << false;
}

void TestOddStatesWindow::convergenceWindowSaysWhatWasLoaded()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, passes);
    QFETCH(QStringList, says);
    QFETCH(QString, terms);
    QFETCH(QString, value);
    QFETCH(bool, error);
    Window1Probe::menuItems(*m_w).CalculateConvergence->trigger();
    ConvergenceWindow *c = m_w->convergenceWindow();
    QVERIFY(c && c->isVisible());
    auto *chart = c->findChild<ConvergenceChart *>(QStringLiteral("ConvergenceChart"));
    QVERIFY(chart);
    open(content);
    if (passes > 0)
        runFastest(passes);
    c->refresh();
    QTRY_VERIFY(!ConvergenceChartProbe::redrawPending(*chart));

    // Nothing to draw, and the note over the plot says why, line after line.
    QVERIFY(ConvergenceChartProbe::showsNoRun(*chart));
    const QString note = ConvergenceChartProbe::noteText(*chart).replace(u'\n', u' ');
    const Controller::Snapshot state = Window1Probe::controller(*m_w).snapshot();
    const QString why = ConvergenceWindow::noFiguresText(state.tier, state.pi.value);
    QVERIFY(!why.isEmpty());
    QCOMPARE(note, why);
    QVERIFY2(note.startsWith(QStringLiteral("Loaded from a file")), qPrintable(note));
    for (const QString &word : says)
        QVERIFY2(note.contains(word), qPrintable(note));
    QVERIFY2(!note.contains(QStringLiteral("No run yet")), qPrintable(note));
    // A screen reader reads it in the chart's description, before what the chart draws.
    QVERIFY2(chart->accessibleDescription().startsWith(why + u'\n'), qPrintable(chart->accessibleDescription()));

    auto readout = [&](const char *name) { return c->findChild<QLabel *>(QLatin1String(name))->text(); };
    QCOMPARE(readout("TermsSummed"), terms);
    QCOMPARE(readout("Approximation"), value.isEmpty() ? shortestText(state.pi.value) : value);
    // A finite value's distance from pi means something at any denominator.
    QCOMPARE(readout("Error"), error ? scientificText(piError(state.pi.value), 2) : QStringLiteral("n/a"));
    QCOMPARE(readout("RoundingDrift"), QStringLiteral("n/a"));
    // The look ahead has nothing to work out, and no word of a distance from an exact sum.
    auto *ahead = c->findChild<ConvergenceForecast *>();
    QVERIFY(ahead);
    QTRY_VERIFY(ConvergenceForecastProbe::forecast(*ahead) && !ConvergenceForecastProbe::isWorking(*ahead));
    QVERIFY(ConvergenceForecastProbe::forecast(*ahead)->points.empty());
    const auto *overtakes = c->findChild<QLabel *>(QStringLiteral("DriftOvertakes"));
    QVERIFY2(!overtakes, qPrintable(overtakes ? overtakes->text() : QString()));

    // The export is refused with the same reason, before any file is asked for.
    m_fake.messagesAllowed = 1;
    QVERIFY(!c->hasRun());
    QVERIFY(!c->exportRun());
    const QList<FakeDialogs::Call> messages = m_fake.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.front().text, QStringLiteral("There is nothing to export: ") + why);
    QVERIFY2(!messages.front().text.contains(QStringLiteral("Press Calculate")), qPrintable(messages.front().text));

    // Start Over brings the words of a calculation that has not run yet back.
    QTest::mouseClick(control<QPushButton>(m_w, "PushButton3"), Qt::LeftButton);
    c->refresh();
    QTRY_VERIFY(!ConvergenceChartProbe::redrawPending(*chart));
    QCOMPARE(ConvergenceChartProbe::noteText(*chart), QStringLiteral("No run yet: press Calculate"));
    QVERIFY(chart->accessibleDescription().startsWith(QStringLiteral("No run yet: press Calculate\n")));
    QVERIFY(!chart->accessibleDescription().contains(why));
}

ZIRVO_TEST_MAIN(TestOddStatesWindow)
#include "test_oddstates_window.moc"
