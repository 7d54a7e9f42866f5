// The Convergence window over a real main window: what it reads, when it samples, and how it
// starts over.
#include "support/controllerprobe.h"
#include "support/zirvotest.h"

#include "core/convergencecsv.h"
#include "core/exactsum.h"
#include "format/pifile.h"
#include "support/files.h"
#include "ui/convergencechart.h"
#include "ui/convergencewindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QChartView>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace zirvo;

class TestConvergenceWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readoutsOfAFreshCalculation();
    void readoutsOfALoadedPartialSum();
    void notAvailable_data();
    void notAvailable();
    void extremeValuesStillPlot_data();
    void extremeValuesStillPlot();
    void samplesOnlyWhileShownAndRunning();
    void followsAFastestRunAndFreezesOnPause();
    void followsAPacedRun();
    void followsTheDisplayWhilePaused();
    void readoutsAreSpokenAtMostOnceASecond();
    void startOverResetsTheChart();
    void aLoadResetsTheChart();
    void aStateGoingBackStartsTheLineOver();
    void chartStaysBoundedOverManyRefreshes();
    void closesWithItsMainWindow();

    void showsTheRunFromBeforeItOpened();
    void exactReadouts_data();
    void exactReadouts();
    void driftOfAPacedRunFromTheStart();
    void correctedExactSumAtManyTerms_data();
    void correctedExactSumAtManyTerms();
    void linesOfTheRun();
    void axesAreLabelledOverAnySpan_data();
    void axesAreLabelledOverAnySpan();
    void exportsEachForm_data();
    void exportsEachForm();
    void exportFailuresSayWhyAndWriteNothing_data();
    void exportFailuresSayWhyAndWriteNothing();
    void failedExportKeepsTheOldFile_data();
    void failedExportKeepsTheOldFile();
    void exportOfNoRunIsRefused_data();
    void exportOfNoRunIsRefused();
    void exportedPicturesStandAlone_data();
    void exportedPicturesStandAlone();

    void readoutsSayWhatTheyAre();
    void helpOpensByF1AndTheButton();

private:
    // The state a run from "4" at tier 1 reaches after that many passes, step by step as the
    // series is written.
    static std::pair<qint64, double> replayed(qint64 passes)
    {
        qint64 tier = 1;
        double value = 4;
        for (qint64 i = 0; i < passes; ++i) {
            value = ((value / 4 - 1.0 / double(tier + 2)) + 1.0 / double(tier + 4)) * 4;
            tier += 4;
        }
        return {tier, value};
    }
    QLabel *label(const char *name) const { return m_c->findChild<QLabel *>(QLatin1String(name)); }
    // The drift as the window reads it out: signed, and which side of S_n the value is.
    static QString driftText(double drift)
    {
        if (drift == 0)
            return QStringLiteral("0");
        return scientificText(drift, 2) +
               (drift > 0 ? QStringLiteral(" (above S\u2099)") : QStringLiteral(" (below S\u2099)"));
    }
    // A paced run from the start for a moment, paused: samples with drift to export.
    void runAMoment()
    {
        test::control<QSlider>(m_w, QStringLiteral("Slider1"))->setValue(1);
        m_w->PushButton1_Action();
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(m_c->samples().size() >= 10, 10000);
        m_w->PushButton2_Action();
        settle();
    }
    QString readout(const char *name) const { return m_c->findChild<QLabel *>(QLatin1String(name))->text(); }
    // Opens a saved calculation with these two lines, as every way of opening one ends.
    void load(qint64 tier, const QString &text)
    {
        test::loadThroughFile(m_w, m_dir.filePath(QStringLiteral("saved.pi")), tier, text);
    }
    void setState(qint64 tier, double value)
    {
        ControllerProbe::Section s(ControllerProbe::state(m_w->controller()));
        s.edit().tier = tier;
        s.edit().pi = PiValue::fromNumber(value);
    }
    ConvergenceChart *chart() const { return m_c->findChild<ConvergenceChart *>(QStringLiteral("ConvergenceChart")); }
    // Lets the run commands' queued notice reach the window, and the chart draw what it scheduled
    // (it draws at most ten times a second).
    void settle() const
    {
        QCoreApplication::processEvents();
        if (m_c)
            QTRY_VERIFY(!chart()->redrawPending());
    }
    // Points is a line of the samples: a part of them in order, at most one a column of pixels,
    // from the first to the last.
    static bool thinnedFrom(const QList<QPointF> &points, const QList<QPointF> &all, int columns)
    {
        if (points.size() > columns || points.size() > all.size() || points.isEmpty() != all.isEmpty())
            return false;
        if (!points.isEmpty() && (points.front() != all.front() || points.back() != all.back()))
            return false;
        qsizetype at = 0;
        for (const QPointF &p : points) {
            while (at < all.size() && all[at] != p)
                ++at;
            if (at == all.size())
                return false;
            ++at;
        }
        return true;
    }
    // The error line draws the samples, however many they are.
    void errorLineDrawsTheSamples() const
    {
        QList<QPointF> all;
        for (const RunSample &r : m_c->samples())
            all << QPointF(std::log10(double(r.terms)), std::log10(piError(r.value)));
        const ConvergenceChart *c = chart();
        QVERIFY2(thinnedFrom(c->lines().front()->points(), all, c->plotColumns()),
                 qPrintable(QStringLiteral("%1 points of %2 samples, %3 columns")
                                .arg(c->pointCount())
                                .arg(all.size())
                                .arg(c->plotColumns())));
    }

    QTemporaryDir m_dir;
    test::FakeDialogs m_dialogs;
    Window1 *m_w = nullptr;
    QPointer<ConvergenceWindow> m_c;
};

void TestConvergenceWindow::init()
{
    m_dialogs = test::FakeDialogs();
    test::programDialogs().install(&m_dialogs);
    m_w = test::freshMainWindow();
    m_w->menuItems().CalculateConvergence->trigger();
    m_c = m_w->convergenceWindow();
    QVERIFY(m_c->isVisible());
    QCOMPARE(m_c->controller(), &m_w->controller());
}

void TestConvergenceWindow::cleanup()
{
    if (m_w->isRunning())
        m_w->PushButton2_Action();
    ControllerProbe::thread(m_w->controller())->stopAndWait();
    if (m_c)
        m_c->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::programDialogs().install(nullptr);
    QVERIFY2(m_dialogs.answers.isEmpty(), "a file dialog that was expected did not open");
}

void TestConvergenceWindow::readoutsOfAFreshCalculation()
{
    QCOMPARE(readout("TermsSummed"), QStringLiteral("1"));
    QCOMPARE(readout("Approximation"), QStringLiteral("4"));
    QCOMPARE(readout("Error"), QStringLiteral("8.58e-01"));
    QCOMPARE(readout("MatchingDecimals"), QStringLiteral("0"));
    QCOMPARE(readout("StepsPerSecond"), QStringLiteral("\u2013")); // no run yet
    QCOMPARE(readout("CorrectedEstimate"), QStringLiteral("3.890625"));
    QCOMPARE(readout("CorrectedDecimals"), QStringLiteral("0"));
    QCOMPARE(m_c->samples().size(), std::size_t(1));
}

void TestConvergenceWindow::readoutsOfALoadedPartialSum()
{
    // The correctly rounded sum of 1001 terms, as a saved file holds it.
    load(2001, QStringLiteral("3.142591654339543"));
    QCOMPARE(readout("TermsSummed"), QString(QStringLiteral("1") + QChar(0x202F) + QStringLiteral("001")));
    QCOMPARE(readout("Approximation"), QStringLiteral("3.142591654339543"));
    QCOMPARE(readout("Error"), QStringLiteral("9.99e-04"));
    QCOMPARE(readout("MatchingDecimals"), QStringLiteral("2"));
    QVERIFY(readout("CorrectedEstimate").startsWith(QStringLiteral("3.1415926535897")));
    QVERIFY2(readout("CorrectedDecimals").toInt() >= 13, qPrintable(readout("CorrectedDecimals")));
}

void TestConvergenceWindow::notAvailable_data()
{
    // As a file's lines can bring them: a tier that is no partial sum's, a value beyond a double.
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valueFinite");
    QTest::addColumn<bool>("tierOk");
    QTest::newRow("even tier") << qint64(4) << "3.2" << true << false;
    QTest::newRow("negative tier") << qint64(-3) << "3.2" << true << false;
    QTest::newRow("infinite value") << qint64(5) << "1e999" << false << true;
    QTest::newRow("negative infinite value") << qint64(5) << "-1e999" << false << true;
}

void TestConvergenceWindow::notAvailable()
{
    QFETCH(qint64, tier);
    QFETCH(QString, text);
    QFETCH(bool, valueFinite);
    QFETCH(bool, tierOk);
    const QString na = QStringLiteral("n/a");
    load(tier, text);
    QCOMPARE(readout("TermsSummed") == na, !tierOk);
    QCOMPARE(readout("Error") == na, !valueFinite);
    QCOMPARE(readout("MatchingDecimals") == na, !valueFinite);
    QCOMPARE(readout("CorrectedEstimate"), na);
    QCOMPARE(readout("CorrectedDecimals"), na);
    if (valueFinite)
        QCOMPARE(readout("MatchingDecimals"), QStringLiteral("0"));
    // Nothing to place on the chart either.
    QVERIFY(m_c->samples().empty());
    settle();
    QCOMPARE(m_c->chartPointCount(), 0);
}

void TestConvergenceWindow::extremeValuesStillPlot_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("text");
    QTest::newRow("largest double") << qint64(5) << "1.7976931348623157e308";
    QTest::newRow("far below pi") << qint64(5) << "-1e300";
    QTest::newRow("largest tier") << std::numeric_limits<qint64>::max() << "3.14159";
}

void TestConvergenceWindow::extremeValuesStillPlot()
{
    QFETCH(qint64, tier);
    QFETCH(QString, text);
    load(tier, text);
    settle();
    QCOMPARE(m_c->chartPointCount(), 1);
    m_c->grab(); // the chart paints with what it was given
}

void TestConvergenceWindow::samplesOnlyWhileShownAndRunning()
{
    QVERIFY(!m_c->sampler().isActive()); // paused
    m_w->PushButton1_Action();
    settle();
    QVERIFY(m_c->sampler().isActive());
    QCOMPARE(m_c->sampler().interval(), 100);
    m_c->hide();
    QVERIFY(!m_c->sampler().isActive());
    m_c->show();
    QVERIFY(m_c->sampler().isActive());
    m_w->PushButton2_Action();
    settle();
    QVERIFY(!m_c->sampler().isActive());
    // Paused, never a rate as if it still ran: the last run's, said so, or none if too short.
    const QString rate = readout("StepsPerSecond");
    QVERIFY2(rate == QStringLiteral("\u2013") || rate.endsWith(QStringLiteral(" (last run)")), qPrintable(rate));
}

void TestConvergenceWindow::followsAFastestRunAndFreezesOnPause()
{
    test::control<QCheckBox>(m_w, QStringLiteral("CheckBox1"))->setChecked(true);
    m_w->PushButton1_Action();
    settle();
    QTRY_VERIFY_WITH_TIMEOUT(m_c->samples().size() >= 5, 5000);
    QVERIFY(double(m_c->samples().back().terms) > 1000);
    QTRY_VERIFY(readout("StepsPerSecond").remove(QChar(0x202F)).toLongLong() > 0);
    QVERIFY(!readout("StepsPerSecond").contains(QStringLiteral("last run")));

    m_w->PushButton2_Action();
    settle();
    QTRY_VERIFY(!ControllerProbe::thread(m_w->controller())->isRunning());
    settle();
    // Paused, the rate the run had, as the last run's.
    const QString rate = readout("StepsPerSecond");
    QVERIFY2(rate.endsWith(QStringLiteral(" (last run)")), qPrintable(rate));
    QVERIFY2(rate.section(u' ', 0, 0).remove(QChar(0x202F)).toLongLong() > 0, qPrintable(rate));
    // The last sample is the state the pause left, and nothing moves after it.
    const qint64 tier = m_w->tier();
    const auto revision = m_w->controller().samples().revision();
    QCOMPARE(double(m_c->samples().back().terms), double(*termsSummed(tier)));
    QCOMPARE(readout("TermsSummed").remove(QChar(0x202F)), QString::number(*termsSummed(tier)));
    QTest::qWait(100);
    QCOMPARE(m_w->controller().samples().revision(), revision);
    errorLineDrawsTheSamples();
    // A new calculation has had no run.
    test::control<QPushButton>(m_w, QStringLiteral("PushButton3"))->click();
    QCOMPARE(readout("StepsPerSecond"), QStringLiteral("\u2013"));
}

void TestConvergenceWindow::followsTheDisplayWhilePaused()
{
    // Paused, the sampler is off; each step the main window shows, this window shows too.
    QVERIFY(!m_w->isRunning());
    for (int i = 1; i <= 3; ++i) {
        m_w->Timer1_Action(); // at the display frequency 2: EditField1 is written every step
        const qint64 terms = *termsSummed(m_w->tier());
        QCOMPARE(readout("TermsSummed"), QString::number(terms));
        QCOMPARE(double(m_c->samples().back().terms), double(terms));
        QCOMPARE(piError(m_c->samples().back().value), piError(textToNumber(m_w->ActualPi())));
    }
    QVERIFY(!m_c->sampler().isActive());
}

void TestConvergenceWindow::readoutsAreSpokenAtMostOnceASecond()
{
    // A screen reader reads a label's name; the text changes sixty times a second, the name may
    // change about once a second, and it is the text again once the run pauses.
    auto *terms = m_c->findChild<QLabel *>(QStringLiteral("TermsSummed"));
    QVERIFY(terms);
    test::control<QCheckBox>(m_w, QStringLiteral("CheckBox1"))->setChecked(true);
    m_w->PushButton1_Action();
    settle();
    QSet<QString> texts, names;
    QElapsedTimer watched;
    watched.start();
    while (!watched.hasExpired(2500)) {
        QTest::qWait(10);
        texts << terms->text();
        names << terms->accessibleName();
    }
    QVERIFY2(texts.size() >= 20, qPrintable(QStringLiteral("%1 texts").arg(texts.size())));
    // 2.5 s at one a second, and the name the run started with.
    QVERIFY2(names.size() <= 4, qPrintable(QStringLiteral("%1 names in 2.5 s").arg(names.size())));

    m_w->PushButton2_Action();
    settle();
    QTRY_VERIFY(!ControllerProbe::thread(m_w->controller())->isRunning());
    QTRY_COMPARE(terms->accessibleName(), terms->text());
}

void TestConvergenceWindow::followsAPacedRun()
{
    test::control<QSlider>(m_w, QStringLiteral("Slider1"))->setValue(1);
    m_w->PushButton1_Action();
    settle();
    QTRY_VERIFY_WITH_TIMEOUT(m_c->samples().size() >= 5, 5000);
    m_w->PushButton2_Action();
    settle();
    const auto &p = m_c->samples();
    for (std::size_t i = 1; i < p.size(); ++i)
        QVERIFY(p[i].terms > p[i - 1].terms);
    // The error of a sum of M terms is close to 1/M: the line follows the reference.
    for (const auto &q : p) {
        const double x = double(q.terms);
        QVERIFY2(std::fabs(piError(q.value) * x - 1) < 0.01 || x < 10, qPrintable(QString::number(x)));
    }
    QCOMPARE(double(p.back().terms), double(*termsSummed(m_w->tier())));
}

void TestConvergenceWindow::startOverResetsTheChart()
{
    load(2001, QStringLiteral("3.142591654339543"));
    setState(4001, 3.1420924036835256);
    m_c->refresh();
    QCOMPARE(m_c->samples().size(), std::size_t(2));
    test::control<QPushButton>(m_w, QStringLiteral("PushButton3"))->click();
    QCOMPARE(m_c->samples().size(), std::size_t(1));
    QCOMPARE(double(m_c->samples().front().terms), 1.0);
    QCOMPARE(readout("TermsSummed"), QStringLiteral("1"));
    QCOMPARE(readout("Approximation"), QStringLiteral("4"));
}

void TestConvergenceWindow::aLoadResetsTheChart()
{
    // A load may bring a calculation further along than the one shown: the window must be told.
    setState(2001, 3.142591654339543);
    m_c->refresh();
    QCOMPARE(m_c->samples().size(), std::size_t(2));
    load(999999, QStringLiteral("3.1415906535897933"));
    QCOMPARE(m_c->samples().size(), std::size_t(1));
    QCOMPARE(double(m_c->samples().front().terms), 500000.0);
    QCOMPARE(readout("MatchingDecimals"), QStringLiteral("5"));
}

void TestConvergenceWindow::aStateGoingBackStartsTheLineOver()
{
    setState(4001, 3.1420924036835256);
    m_c->refresh();
    setState(2001, 3.142591654339543);
    m_c->refresh();
    QCOMPARE(m_c->samples().size(), std::size_t(1));
    QCOMPARE(double(m_c->samples().front().terms), 1001.0);
}

void TestConvergenceWindow::chartStaysBoundedOverManyRefreshes()
{
    // The state as a long run leaves it, refresh after refresh, the chart drawn now and then.
    constexpr qint64 kRefreshes = 1000000;
    std::size_t most = 0;
    for (qint64 i = 1; i <= kRefreshes; ++i) {
        const qint64 tier = 1 + 4 * i * 1000;
        setState(tier, kPi + 1.0 / double(*termsSummed(tier)));
        m_c->refresh();
        most = std::max(most, m_c->samples().size());
        if (i % 10000 == 0) {
            settle();
            QVERIFY(m_c->chartPointCount() <= ConvergenceWindow::kMaxPoints);
        }
    }
    QVERIFY(most <= std::size_t(ConvergenceWindow::kMaxPoints));
    settle();
    errorLineDrawsTheSamples();
    QCOMPARE(double(m_c->samples().back().terms), double(*termsSummed(1 + 4 * kRefreshes * 1000)));
}

void TestConvergenceWindow::closesWithItsMainWindow()
{
    QSignalSpy gone(m_c.data(), &QObject::destroyed);
    m_w = test::freshMainWindow();
    QCOMPARE(gone.size(), 1);
    QVERIFY(!m_c);
    QCOMPARE(App::instance()->NumWindows, 1);
}

void TestConvergenceWindow::showsTheRunFromBeforeItOpened()
{
    // A fastest run with the window closed, then the window: its chart starts at the first term.
    m_c->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_c);
    test::control<QCheckBox>(m_w, QStringLiteral("CheckBox1"))->setChecked(true);
    m_w->PushButton1_Action();
    QTRY_VERIFY_WITH_TIMEOUT(m_w->controller().samples().samples().size() >= 10, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(*termsSummed(m_w->tier()) > 100000, 10000);
    m_w->PushButton2_Action();
    QTRY_VERIFY(!ControllerProbe::thread(m_w->controller())->isRunning());
    settle();
    const qint64 terms = *termsSummed(m_w->tier());

    m_w->menuItems().CalculateConvergence->trigger();
    m_c = m_w->convergenceWindow();
    settle();
    const auto &samples = m_c->samples();
    QVERIFY2(samples.size() >= 10, qPrintable(QString::number(samples.size())));
    QCOMPARE(samples.front().terms, qint64(1));
    QCOMPARE(samples.front().value, 4.0);
    QCOMPARE(samples.back().terms, terms);
    for (std::size_t i = 1; i < samples.size(); ++i)
        QVERIFY(samples[i].terms > samples[i - 1].terms);
    for (const RunSample &r : samples) {
        QVERIFY(r.fromStart);
        QVERIFY(r.drift.has_value());
    }
    errorLineDrawsTheSamples();
    QVERIFY(m_c->xAxis().from <= 1);
    QVERIFY(m_c->xAxis().to >= double(terms));
}

void TestConvergenceWindow::exactReadouts_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fromStart");

    const auto [tier, value] = replayed(5000);
    const QString reached = shortestText(value);
    QTest::newRow("reached from the start") << tier << reached << true;
    // The same tier one step of the last bit away: no run reaches it.
    QTest::newRow("a bit off") << tier << shortestText(std::nextafter(value, 10.0)) << false;
    // The correctly rounded sum of 1001 terms, as a saved file holds it: the running double sum
    // of a run has drifted from it.
    QTest::newRow("correctly rounded") << qint64(2001) << "3.142591654339543" << false;
    // Passes of two terms from the first reach odd numbers of terms only.
    QTest::newRow("even terms") << tier + 2 << reached << false;
    QTest::newRow("beyond the replay") << 2 * (Controller::kMostReplayedTerms + 2) - 1 << "3.14159" << false;
}

void TestConvergenceWindow::exactReadouts()
{
    QFETCH(qint64, tier);
    QFETCH(QString, text);
    QFETCH(bool, fromStart);
    load(tier, text);
    QCOMPARE(m_w->controller().fromStart(), fromStart);
    const double value = textToNumber(text);
    const qint64 terms = *termsSummed(tier);
    const std::optional<ExactSum> exact = exactPartialSum(terms);
    QVERIFY(exact);
    QCOMPARE(readout("ExactPartialSum"), QString::fromStdString(exact->decimal));
    QCOMPARE(readout("SeriesError"), scientificText(std::fabs(exact->remainder), 2));
    QCOMPARE(readout("ExactCorrectedEstimate"), QString::fromStdString(exact->correctedDecimal));
    QLabel *drift = label("RoundingDrift");
    // What the drift is, as its name says; of a loaded value, why there is none.
    const QString about = label("RoundingDriftName")->toolTip();
    QVERIFY(!about.isEmpty());
    if (fromStart) {
        QCOMPARE(drift->text(), driftText(*roundingDrift(value, terms)));
        QCOMPARE(drift->toolTip(), about);
    } else {
        QCOMPARE(drift->text(), QStringLiteral("n/a"));
        QVERIFY(!drift->toolTip().isEmpty());
        QVERIFY(drift->toolTip() != about);
    }
    // The sample the load began with says the same.
    QCOMPARE(m_c->samples().size(), std::size_t(1));
    QCOMPARE(m_c->samples().front().fromStart, fromStart);
    QCOMPARE(m_c->samples().front().drift.has_value(), fromStart);
}

void TestConvergenceWindow::driftOfAPacedRunFromTheStart()
{
    // Fresh: one term, no rounding yet.
    QCOMPARE(readout("ExactPartialSum").left(5), QStringLiteral("4.000"));
    QCOMPARE(textToNumber(readout("ExactPartialSum")), 4.0);
    QCOMPARE(readout("RoundingDrift"), QStringLiteral("0"));
    settle();
    QCOMPARE(m_c->chartPointCount(), 1);

    test::control<QSlider>(m_w, QStringLiteral("Slider1"))->setValue(1);
    m_w->PushButton1_Action();
    settle();
    QTRY_VERIFY_WITH_TIMEOUT(*termsSummed(m_w->tier()) > 2000, 10000);
    m_w->PushButton2_Action();
    settle();
    const qint64 tier = m_w->tier();
    const qint64 terms = *termsSummed(tier);
    // The paced run is the series from the start, bit for bit.
    const auto [replayedTier, replayedValue] = replayed((tier - 1) / 4);
    QCOMPARE(replayedTier, tier);
    const double value = textToNumber(m_w->ActualPi());
    QVERIFY(std::memcmp(&value, &replayedValue, sizeof value) == 0);
    const std::optional<double> drift = roundingDrift(value, terms);
    QVERIFY(drift && *drift != 0);
    QCOMPARE(readout("RoundingDrift"), driftText(*drift));
    QCOMPARE(readout("ExactPartialSum"), QString::fromStdString(exactPartialSum(terms)->decimal));
    QCOMPARE(label("RoundingDrift")->toolTip(), label("RoundingDriftName")->toolTip());
    // The last sample is the pause's, with the same drift.
    QCOMPARE(m_c->samples().back().terms, terms);
    QCOMPARE(*m_c->samples().back().drift, *drift);
}

void TestConvergenceWindow::correctedExactSumAtManyTerms_data()
{
    QTest::addColumn<qint64>("terms");
    QTest::newRow("10^6") << qint64(1000000);
    QTest::newRow("10^9") << qint64(1000000000);
    QTest::newRow("10^15") << qint64(1000000000000000);
}

void TestConvergenceWindow::correctedExactSumAtManyTerms()
{
    QFETCH(qint64, terms);
    load(2 * terms - 1, QStringLiteral("3.14159"));
    const QString corrected = readout("ExactCorrectedEstimate");
    // Its decimals that agree with pi's, counted here against 40 of them.
    const QString pi = QStringLiteral("3.1415926535897932384626433832795028841971");
    int agree = 0;
    while (agree + 2 < corrected.size() && agree + 2 < pi.size() && corrected[agree + 2] == pi[agree + 2])
        ++agree;
    QVERIFY(corrected.startsWith(QStringLiteral("3.")));
    QVERIFY2(agree >= 25, qPrintable(corrected));
    QCOMPARE(readout("ExactCorrectedDecimals"), QString::number(agree));
}

void TestConvergenceWindow::linesOfTheRun()
{
    // The chart's lines against the samples: the error, the series' own error, and the drift
    // wherever it is not 0 (at one term it is 0, which a log axis cannot show).
    test::control<QSlider>(m_w, QStringLiteral("Slider1"))->setValue(1);
    m_w->PushButton1_Action();
    settle();
    QTRY_VERIFY_WITH_TIMEOUT(m_c->samples().size() >= 20, 10000);
    m_w->PushButton2_Action();
    settle();
    // The run's four lines, then the two of its future (the forecast's, checked with it).
    const QList<QLineSeries *> lines = chart()->lines().mid(0, 4);
    QCOMPARE(chart()->lines().size(), 6);
    QCOMPARE(chart()->chart()->series().size(), 6);
    const auto &samples = m_c->samples();
    QVERIFY(samples.front().drift && *samples.front().drift == 0);
    qsizetype driftPoints = 0;
    for (const RunSample &r : samples)
        driftPoints += (r.drift && *r.drift != 0) ? 1 : 0;
    QVERIFY(driftPoints > 0);
    // Each line as the log10 of one figure of each sample: find which line is which by its points.
    auto logs = [&](auto figure) {
        QList<QPointF> out;
        for (const RunSample &r : samples) {
            const std::optional<double> y = figure(r);
            if (y && *y > 0)
                out << QPointF(std::log10(double(r.terms)), std::log10(*y));
        }
        return out;
    };
    const QList<QList<QPointF>> wanted = {
        logs([](const RunSample &r) { return std::optional<double>(piError(r.value)); }),
        logs([](const RunSample &r) { return std::optional<double>(r.seriesError); }),
        logs([](const RunSample &r) { return r.drift ? std::optional<double>(std::fabs(*r.drift)) : std::nullopt; }),
    };
    QCOMPARE(wanted[2].size(), driftPoints);
    for (const QList<QPointF> &w : wanted) {
        bool found = false;
        for (QLineSeries *l : lines)
            found = found || thinnedFrom(l->points(), w, chart()->plotColumns());
        QVERIFY(found);
    }
    // The reference: 1/terms across the x axis.
    bool reference = false;
    for (QLineSeries *l : lines) {
        const QList<QPointF> p = l->points();
        if (p.size() == 2 && p[0].y() == -p[0].x() && p[1].y() == -p[1].x())
            reference = p[0].x() == std::log10(m_c->xAxis().from) && p[1].x() == std::log10(m_c->xAxis().to);
    }
    QVERIFY(reference);
}

void TestConvergenceWindow::axesAreLabelledOverAnySpan_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("text");
    QTest::newRow("one term: a sliver of a decade") << qint64(1) << "4";
    QTest::newRow("near pi at 1001 terms") << qint64(2001) << "3.1425916543395442";
    QTest::newRow("largest tier") << std::numeric_limits<qint64>::max() << "3.14159";
    QTest::newRow("largest double") << qint64(5) << "1.7976931348623157e308";
    QTest::newRow("far below pi") << qint64(5) << "-1e300";
}

void TestConvergenceWindow::axesAreLabelledOverAnySpan()
{
    QFETCH(qint64, tier);
    QFETCH(QString, text);
    load(tier, text);
    settle();
    QCOMPARE(m_c->chartPointCount(), 1);
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        const LogAxis &axis = o == Qt::Horizontal ? m_c->xAxis() : m_c->yAxis();
        const QStringList labels = m_c->axisLabels(o);
        QVERIFY2(labels.size() >= 3, qPrintable(labels.join(u' ')));
        QCOMPARE(labels.size(), qsizetype(axis.ticks.size()));
        double last = 0;
        for (const QString &l : labels) {
            bool ok = false;
            const double v = QLocale::c().toDouble(l, &ok);
            QVERIFY2(ok, qPrintable(l));
            QVERIFY2(v >= axis.from && v <= axis.to && v > last, qPrintable(l));
            last = v;
        }
    }
    // The sample's numbers lie within the axes, where the doubles reach.
    const RunSample &r = m_c->samples().front();
    QVERIFY(m_c->xAxis().from <= double(r.terms) && double(r.terms) <= m_c->xAxis().to);
    const double error = piError(r.value);
    QVERIFY(m_c->yAxis().from <= error && (error <= m_c->yAxis().to || error > kLogAxisMost));
    QVERIFY(m_c->yAxis().from <= r.seriesError && r.seriesError <= m_c->yAxis().to);
    m_c->grab();
    // Drawn whole: Qt cuts a label it finds no room for down to an ellipsis. (The labels of the
    // vertical axis are not items of the scene that a test can read.)
    const auto *view = m_c->findChild<QChartView *>(QStringLiteral("ConvergenceChart"));
    QVERIFY(view);
    QStringList drawn;
    for (QGraphicsItem *item : view->scene()->items()) {
        if (auto *t = dynamic_cast<QGraphicsTextItem *>(item))
            drawn << t->toPlainText();
    }
    for (const QString &l : m_c->axisLabels(Qt::Horizontal))
        QVERIFY2(drawn.contains(l), qPrintable(l + QStringLiteral(" among: ") + drawn.join(u'|')));
}

void TestConvergenceWindow::exportsEachForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("byButton");
    QTest::newRow("csv by Ctrl+E") << "run.csv" << false;
    QTest::newRow("csv by the button") << "run.csv" << true;
    QTest::newRow("png") << "chart.png" << false;
    QTest::newRow("svg") << "chart.svg" << true;
    QTest::newRow("upper-case extension") << "CHART.PNG" << false;
}

void TestConvergenceWindow::exportsEachForm()
{
    QFETCH(QString, name);
    QFETCH(bool, byButton);
    QAction *action = m_c->exportAction();
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
    QVERIFY(m_c->actions().contains(action));

    runAMoment();

    const QString path = m_dir.filePath(name);
    QFile::remove(path);
    m_dialogs.answers << path;
    if (byButton)
        m_c->findChild<QPushButton *>(QStringLiteral("ExportButton"))->click();
    else
        action->trigger();
    QVERIFY(m_dialogs.answers.isEmpty());
    QCOMPARE(m_dialogs.calls.size(), 1);
    const FileDialogSettings &asked = m_dialogs.calls.front().settings;
    QCOMPARE(m_dialogs.calls.front().kind, test::FakeDialogs::Kind::Save);
    QCOMPARE(asked.title, QStringLiteral("Export Convergence"));
    QCOMPARE(asked.suggestedName, QStringLiteral("Convergence.csv"));
    for (const char *form : {"*.csv", "*.png", "*.svg"})
        QVERIFY(asked.filter.contains(QLatin1String(form)));
    QCOMPARE(asked.folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QVERIFY(m_dialogs.messages().isEmpty());

    const QByteArray bytes = test::fileBytes(path);
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("csv")) {
        QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.takeLast(), QByteArray()); // each line ends in a line feed
        QCOMPARE(lines.takeFirst(), QByteArray(kConvergenceCsvHeader));
        const auto &samples = m_c->samples();
        QCOMPARE(lines.size(), qsizetype(samples.size()));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QList<QByteArray> f = lines[i].split(',');
            QCOMPARE(f.size(), 6);
            const RunSample &r = samples[std::size_t(i)];
            QCOMPARE(f[0].toLongLong(), r.terms);
            QCOMPARE(f[1].toDouble(), r.value);
            QCOMPARE(f[2], QByteArray(exactPartialSum(r.terms)->decimal.c_str()));
            QCOMPARE(f[3].toDouble(), r.seriesError);
            QCOMPARE(f[4].toDouble(), *r.drift);
        }
    } else if (suffix == QLatin1String("png")) {
        QImage image;
        QVERIFY(image.loadFromData(bytes, "PNG"));
        const QSize chart = m_c->findChild<QChartView *>(QStringLiteral("ConvergenceChart"))->size();
        // As wide as the chart at twice its size; the title over it and the legend under it.
        QCOMPARE(image.width(), chart.width() * 2);
        QVERIFY2(image.height() > chart.height() * 2, qPrintable(QString::number(image.height())));
        // A chart, not an empty page: more than one colour in it.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours << image.pixel(x, y);
        QVERIFY(colours.size() > 3);
    } else {
        QVERIFY(bytes.contains("<svg"));
        QSvgRenderer svg(bytes);
        QVERIFY(svg.isValid());
        QVERIFY(!svg.defaultSize().isEmpty());
        // Its texts include the axes' labels.
        for (const QString &l : m_c->axisLabels(Qt::Vertical))
            QVERIFY2(bytes.contains(l.toUtf8()), qPrintable(l));
    }
}

void TestConvergenceWindow::exportFailuresSayWhyAndWriteNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("makeFolder"); // made before the export, "" none
    QTest::addColumn<QString>("makeFile");
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("a folder") << "folder.csv"
                              << "folder.csv"
                              << ""
                              << "Could not export";
    QTest::newRow("below a file") << "plain/run.csv"
                                  << ""
                                  << "plain"
                                  << "Could not export";
    QTest::newRow("below no folder") << "missing/run.png"
                                     << ""
                                     << ""
                                     << "Could not export";
    QTest::newRow("another extension") << "run.txt"
                                       << ""
                                       << ""
                                       << "\u201c";
    QTest::newRow("no extension") << "run"
                                  << ""
                                  << ""
                                  << "\u201c";
}

void TestConvergenceWindow::exportFailuresSayWhyAndWriteNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, makeFolder);
    QFETCH(QString, makeFile);
    QFETCH(QString, messageStart);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!makeFolder.isEmpty())
        QVERIFY(QDir(dir.path()).mkdir(makeFolder));
    if (!makeFile.isEmpty())
        test::putFile(dir.filePath(makeFile), "keep");
    m_w->Timer1_Action(); // a step: there is a run to export
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QString path = dir.filePath(name);
    m_dialogs.answers << path;
    m_dialogs.messagesAllowed = 1;
    QVERIFY(!m_c->exportRun());
    const QList<test::FakeDialogs::Call> messages = m_dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.front().text.startsWith(messageStart), qPrintable(messages.front().text));
    QVERIFY2(messages.front().text.contains(QDir::toNativeSeparators(path)), qPrintable(messages.front().text));
    if (messageStart == QStringLiteral("\u201c"))
        for (const char *form : {".csv", ".png", ".svg"})
            QVERIFY(messages.front().text.contains(QLatin1String(form)));
    // Nothing written: the folder holds what it held, the file and the folder as they were.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    if (!makeFile.isEmpty())
        QCOMPARE(test::fileBytes(dir.filePath(makeFile)), QByteArray("keep"));
    if (!makeFolder.isEmpty())
        QVERIFY(QDir(dir.filePath(makeFolder)).isEmpty());
}

void TestConvergenceWindow::failedExportKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("planted"); // the name is another user's link, in a shared folder
    QTest::addColumn<QString>("reason");
    for (const char *form : {"csv", "png", "svg"}) {
        // The file-size limit makes the disk look full to the writer (root is not exempt).
        QTest::addRow("full disk, %s", form)
            << QStringLiteral("run.%1").arg(QLatin1String(form)) << false << "File too large";
#ifdef Q_OS_UNIX
        // Only root can make a link that belongs to someone else.
        if (::geteuid() == 0)
            QTest::addRow("another user's link, %s", form)
                << QStringLiteral("shared/run.%1").arg(QLatin1String(form)) << true << "Permission denied";
#endif
    }
}

void TestConvergenceWindow::failedExportKeepsTheOldFile()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, name);
    QFETCH(bool, planted);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
    QCOMPARE(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("shared"))).constData(), 01777), 0);
    const QByteArray old(5000, 'o');
    // What the export would overwrite: the file of that name, or the one the link leads to.
    const QString victim = planted ? dir.filePath(QStringLiteral("victim.txt")) : dir.filePath(name);
    test::putFile(victim, old);
    if (planted) {
        const QByteArray link = QFile::encodeName(dir.filePath(name));
        QCOMPARE(::symlink("../victim.txt", link.constData()), 0);
        QCOMPARE(::lchown(link.constData(), 65534, 65534), 0); // nobody's
    }
    m_w->Timer1_Action(); // a step: there is a run to export
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    struct rlimit limit;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    if (!planted) {
        struct rlimit tiny = limit;
        tiny.rlim_cur = 16; // below the smallest export
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    }
    m_dialogs.answers << dir.filePath(name);
    m_dialogs.messagesAllowed = 1;
    const bool exported = m_c->exportRun();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, handler);

    QVERIFY(!exported);
    const QList<test::FakeDialogs::Call> messages = m_dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.front().text.contains(reason), qPrintable(messages.front().text));
    QCOMPARE(test::fileBytes(victim), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QCOMPARE(
        QDir(dir.filePath(QStringLiteral("shared"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        planted ? QStringList{QFileInfo(name).fileName()} : QStringList{});
#else
    QSKIP("needs Unix file-size limits and links");
#endif
}

void TestConvergenceWindow::exportOfNoRunIsRefused_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("refused");
    QTest::newRow("fresh") << "fresh" << true;
    QTest::newRow("after Start Over") << "start over" << true;
    QTest::newRow("a load with nothing to plot") << "unplottable" << true;
    // One point, but of a real state: its row and its point are worth a file.
    QTest::newRow("a loaded state") << "loaded" << false;
}

void TestConvergenceWindow::exportOfNoRunIsRefused()
{
    QFETCH(QString, state);
    QFETCH(bool, refused);
    if (state == u"start over") {
        m_w->Timer1_Action();
        test::control<QPushButton>(m_w, QStringLiteral("PushButton3"))->click();
    } else if (state == u"unplottable") {
        load(4, QStringLiteral("3.2"));
    } else if (state == u"loaded") {
        load(2001, QStringLiteral("3.142591654339543"));
    }
    QCOMPARE(m_c->hasRun(), !refused);
    const QString path = m_dir.filePath(QStringLiteral("run.png"));
    QFile::remove(path);
    if (refused) {
        m_dialogs.messagesAllowed = 1;
        QVERIFY(!m_c->exportRun());
        // Said before any file is asked for, and nothing written.
        QVERIFY(m_dialogs.calls.size() == 1 && m_dialogs.messages().size() == 1);
        QVERIFY2(m_dialogs.messages().front().text.contains(QStringLiteral("nothing to export")),
                 qPrintable(m_dialogs.messages().front().text));
        QVERIFY(!QFileInfo::exists(path));
    } else {
        m_dialogs.answers << path;
        QVERIFY(m_c->exportRun());
        QVERIFY(m_dialogs.messages().isEmpty());
        QVERIFY(QFileInfo(path).size() > 0);
    }
}

void TestConvergenceWindow::exportedPicturesStandAlone_data()
{
    QTest::addColumn<QSize>("window"); // empty: as it opened
    QTest::newRow("as it opened") << QSize();
    QTest::newRow("smallest") << QSize(1, 1);
}

void TestConvergenceWindow::exportedPicturesStandAlone()
{
    QFETCH(QSize, window);
    runAMoment();
    if (!window.isEmpty())
        m_c->resize(m_c->minimumSize());
    QTest::qWait(50); // laid out at that size

    // The title says what run it is and when.
    const QString title = m_c->exportTitle();
    const RunSample &last = m_c->samples().back();
    for (const QString &part :
         {groupedText(last.terms), shortestText(last.value), scientificText(piError(last.value), 2),
          QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))})
        QVERIFY2(title.contains(part), qPrintable(part + QStringLiteral(" not in: ") + title));

    // The PNG is the chart's picture under a band that holds the title; a longer title wraps.
    auto *chart = m_c->findChild<ConvergenceChart *>(QStringLiteral("ConvergenceChart"));
    QVERIFY(chart);
    const QImage bare = chart->image(QString());
    const QImage titled = chart->image(title);
    const int band = titled.height() - bare.height();
    QVERIFY2(band > 0, qPrintable(QString::number(band)));
    QCOMPARE(titled.width(), bare.width());
    // Below the band, the chart as it is drawn without a title (but for a few pixels of
    // anti-aliased text).
    int differ = 0;
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x)
            differ += titled.pixel(x, y + band) != bare.pixel(x, y);
    QVERIFY2(differ <= 16, qPrintable(QString::number(differ)));
    const QRgb background = titled.pixel(0, 0);
    int ink = 0;
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < titled.width(); ++x)
            ink += titled.pixel(x, y) != background;
    QVERIFY2(ink > 100, qPrintable(QString::number(ink)));
    QVERIFY(chart->image(title + u' ' + title + u' ' + title).height() > titled.height());

    // In the SVG each line of the title is one text, the words in order: a reader that lays it
    // out with other fonts leaves no gap inside it (around the minus before the pi).
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(chart->writeSvg(&buffer, title));
    QVERIFY(QSvgRenderer(bytes).isValid());
    static const QRegularExpression text(QStringLiteral("<text [^>]* y=\"([^\"]+)\"[^>]*>([^<]*)</text>"));
    QString joined;
    QStringList lines;
    for (auto it = text.globalMatch(QString::fromUtf8(bytes)); it.hasNext() && joined.size() < title.size();) {
        const QRegularExpressionMatch m = it.next();
        QVERIFY2(!lines.contains(m.captured(1)),
                 qPrintable(QStringLiteral("two texts on one line: ") + joined + u'|' + m.captured(0)));
        lines << m.captured(1);
        joined += m.captured(2);
        if (!joined.endsWith(u' '))
            joined += u' ';
    }
    QCOMPARE(joined.simplified(), title.simplified());
    // The legend's entries whole, each one text (the future's lines have none of their own).
    for (QLegendMarker *marker : chart->chart()->legend()->markers())
        if (marker->isVisible())
            QVERIFY2(bytes.contains(">" + marker->label().toHtmlEscaped().toUtf8() + "<"), qPrintable(marker->label()));
}

void TestConvergenceWindow::readoutsSayWhatTheyAre()
{
    runAMoment();
    // Each readout has a name of its own and says what it is, on its name and on its value.
    const char *names[] = {"TermsSummed",       "Approximation",          "Error",
                           "MatchingDecimals",  "StepsPerSecond",         "CorrectedEstimate",
                           "CorrectedDecimals", "ExactPartialSum",        "SeriesError",
                           "RoundingDrift",     "ExactCorrectedEstimate", "ExactCorrectedDecimals"};
    QSet<QString> captions;
    QHash<QString, QString> ofColumn; // CSV column -> the readout that says it is that column
    const QList<QByteArray> columns = QByteArray(kConvergenceCsvHeader).split(',');
    for (const char *name : names) {
        QLabel *value = label(name);
        QLabel *caption = m_c->findChild<QLabel *>(QLatin1String(name) + QStringLiteral("Name"));
        QVERIFY2(value && caption, name);
        QCOMPARE(caption->buddy(), value);
        captions << caption->text();
        const QString about = value->toolTip();
        QVERIFY2(about.size() > 30, name);
        QCOMPARE(caption->toolTip(), about);
        QVERIFY2(value->accessibleDescription().contains(about), name);
        QVERIFY2(caption->accessibleDescription().contains(about), name);
        for (const QByteArray &c : columns) {
            if (about.contains(QStringLiteral("\u201c%1\u201d").arg(QLatin1String(c)))) {
                QVERIFY2(!ofColumn.contains(QLatin1String(c)), c.constData());
                ofColumn.insert(QLatin1String(c), QLatin1String(name));
            }
        }
    }
    QCOMPARE(captions.size(), qsizetype(std::size(names)));
    QCOMPARE(ofColumn.size(), columns.size());

    // And the readout that names a column shows what the last row of the CSV holds there.
    QList<QByteArray> lines = convergenceCsv(m_c->samples()).split('\n');
    lines.removeLast();
    const QList<QByteArray> row = lines.back().split(',');
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString column = QLatin1String(columns[i]);
        const QString shown = readout(ofColumn[column].toLatin1().constData()).remove(QChar(0x202F));
        const QString cell = QString::fromLatin1(row[i]);
        if (column == u"series_error" || column == u"rounding_drift") {
            const double csv = cell.toDouble(), readout = textToNumber(shown);
            QVERIFY2(std::fabs(readout - csv) <= std::fabs(csv) * 0.01, qPrintable(column + u' ' + shown));
        } else {
            QCOMPARE(shown, cell);
        }
    }
}

void TestConvergenceWindow::helpOpensByF1AndTheButton()
{
    QCOMPARE(m_c->helpAction()->shortcut(), QKeySequence(Qt::Key_F1));
    QVERIFY(!m_c->helpWindow());
    m_c->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_c));
    // Through the window system, as a key press comes: that is where shortcuts are looked up.
    QTest::keyClick(m_c->windowHandle(), Qt::Key_F1);
    QPointer<QWidget> help = m_c->helpWindow();
    QVERIFY(help && help->isVisible());
    QVERIFY(help->isWindow());
    // It explains what the readouts and lines are made of.
    const QString text = help->findChild<QLabel *>(QStringLiteral("ConvergenceHelpText"))->text();
    for (const char *word : {"S\u2099", "|S\u2099 \u2212 \u03c0|", "1/n", "Euler", "drift", "Ctrl+E"})
        QVERIFY2(text.contains(QString::fromUtf8(word)), word);
    // One of it: the button brings up the same window.
    help->hide();
    auto *button = m_c->findChild<QAbstractButton *>(QStringLiteral("HelpButton"));
    QVERIFY(button && !button->toolTip().isEmpty() && !button->accessibleName().isEmpty());
    button->click();
    QCOMPARE(m_c->helpWindow(), help.data());
    QVERIFY(help->isVisible());
    // It goes with the window it explains.
    m_c->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!help);
}

ZIRVO_TEST_MAIN(TestConvergenceWindow)
#include "test_convergencewindow.moc"
