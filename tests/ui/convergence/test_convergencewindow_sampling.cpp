// SPDX-License-Identifier: MIT
// When the Convergence window samples the run: only while shown and running, following each kind
// of run and the display while paused, and what it keeps of a run from before it opened.
#include "convergencewindowfixture.h"

using namespace zirvo;
using namespace zirvo::test;

class TestConvergenceSampling : public QObject, public ConvergenceWindowFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void samplesOnlyWhileShownAndRunning();
    void followsAFastestRunAndFreezesOnPause();
    void followsAPacedRun();
    void followsTheDisplayWhilePaused();
    void readoutsAreSpokenAtMostOnceASecond();
    void chartKeepsTheReadoutsPace();
    void closesWithItsMainWindow();
    void goesWithItsMainWindowUnclosed();
    void showsTheRunFromBeforeItOpened();
};

void TestConvergenceSampling::samplesOnlyWhileShownAndRunning()
{
    QVERIFY(!ConvergenceWindowProbe::sampler(*m_c).isActive()); // paused
    m_w->PushButton1_Action();
    settle();
    QVERIFY(ConvergenceWindowProbe::sampler(*m_c).isActive());
    QCOMPARE(ConvergenceWindowProbe::sampler(*m_c).interval(), 100);
    m_c->hide();
    QVERIFY(!ConvergenceWindowProbe::sampler(*m_c).isActive());
    m_c->show();
    QVERIFY(ConvergenceWindowProbe::sampler(*m_c).isActive());
    m_w->PushButton2_Action();
    settle();
    QVERIFY(!ConvergenceWindowProbe::sampler(*m_c).isActive());
    // Paused, never a rate as if it still ran: the last run's, said so, or none if too short.
    const QString rate = readout("TermsPerSecond");
    QVERIFY2(rate == QStringLiteral("\u2013") || rate.endsWith(QStringLiteral(" (last run)")), qPrintable(rate));
}

void TestConvergenceSampling::followsAFastestRunAndFreezesOnPause()
{
    test::control<QCheckBox>(m_w, QStringLiteral("CheckBox1"))->setChecked(true);
    m_w->PushButton1_Action();
    settle();
    QTRY_VERIFY_WITH_TIMEOUT(m_c->samples().size() >= 5, 5000);
    QVERIFY(double(m_c->samples().back().terms) > 1000);
    QTRY_VERIFY(readout("TermsPerSecond").remove(QChar(0x202F)).toLongLong() > 0);
    QVERIFY(!readout("TermsPerSecond").contains(QStringLiteral("last run")));

    m_w->PushButton2_Action();
    settle();
    QTRY_VERIFY(!ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning());
    settle();
    // Paused, the rate the run had, as the last run's.
    const QString rate = readout("TermsPerSecond");
    QVERIFY2(rate.endsWith(QStringLiteral(" (last run)")), qPrintable(rate));
    QVERIFY2(rate.section(u' ', 0, 0).remove(QChar(0x202F)).toLongLong() > 0, qPrintable(rate));
    // The last sample is the state the pause left, and nothing moves after it.
    const qint64 tier = Window1Probe::tier(*m_w);
    const auto revision = Window1Probe::controller(*m_w).samples().revision();
    QCOMPARE(double(m_c->samples().back().terms), double(*termsSummed(tier)));
    QCOMPARE(readout("TermsSummed").remove(QChar(0x202F)), QString::number(*termsSummed(tier)));
    QTest::qWait(100);
    QCOMPARE(Window1Probe::controller(*m_w).samples().revision(), revision);
    errorLineDrawsTheSamples();
    // A new calculation has had no run.
    test::control<QPushButton>(m_w, QStringLiteral("PushButton3"))->click();
    QCOMPARE(readout("TermsPerSecond"), QStringLiteral("\u2013"));
}

void TestConvergenceSampling::followsAPacedRun()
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
    QCOMPARE(double(p.back().terms), double(*termsSummed(Window1Probe::tier(*m_w))));
}

void TestConvergenceSampling::followsTheDisplayWhilePaused()
{
    // Paused, the sampler is off; each step the main window shows, this window shows too.
    QVERIFY(!Window1Probe::isRunning(*m_w));
    for (int i = 1; i <= 3; ++i) {
        m_w->Timer1_Action(); // at the display frequency 2: EditField1 is written every step
        const qint64 terms = *termsSummed(Window1Probe::tier(*m_w));
        QCOMPARE(readout("TermsSummed"), QString::number(terms));
        QCOMPARE(double(m_c->samples().back().terms), double(terms));
        QCOMPARE(piError(m_c->samples().back().value), piError(textToNumber(Window1Probe::ActualPi(*m_w))));
    }
    QVERIFY(!ConvergenceWindowProbe::sampler(*m_c).isActive());
}

void TestConvergenceSampling::readoutsAreSpokenAtMostOnceASecond()
{
    // A screen reader reads a label's name; in fastest mode the text changes at every look, four
    // times a second, the name may change about once a second, and it is the text again once
    // the run pauses.
    auto *terms = m_c->findChild<QLabel *>(QStringLiteral("TermsSummed"));
    QVERIFY(terms);
    test::control<QCheckBox>(m_w, QStringLiteral("CheckBox1"))->setChecked(true);
    m_w->PushButton1_Action();
    settle();
    QSet<QString> texts, names;
    QElapsedTimer watched;
    watched.start();
    constexpr int kWatchedMs = 4000;
    while (!watched.hasExpired(kWatchedMs)) {
        QTest::qWait(10);
        texts << terms->text();
        names << terms->accessibleName();
    }
    const int looks = kWatchedMs / ConvergenceWindow::kFastestRefreshInterval;
    QVERIFY2(texts.size() >= looks - 4,
             qPrintable(QStringLiteral("%1 texts in %2 looks").arg(texts.size()).arg(looks)));
    // 4 s at one a second, and the name the run started with.
    QVERIFY2(names.size() <= 6, qPrintable(QStringLiteral("%1 names in 4 s").arg(names.size())));

    m_w->PushButton2_Action();
    settle();
    QTRY_VERIFY(!ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning());
    QTRY_COMPARE(terms->accessibleName(), terms->text());
}

void TestConvergenceSampling::chartKeepsTheReadoutsPace()
{
    // A fastest run brings samples every frame; the chart draws them as often as the readouts
    // change, no more, and at the chart's own pace again in a paced run.
    ConvergenceChart *c = chart();
    QVERIFY(c);
    test::control<QCheckBox>(m_w, QStringLiteral("CheckBox1"))->setChecked(true);
    m_w->PushButton1_Action();
    QTRY_COMPARE(c->redrawInterval(), ConvergenceWindow::kFastestRefreshInterval);
    const int before = ConvergenceChartProbe::drawCount(*c);
    QElapsedTimer watched;
    watched.start();
    QTest::qWait(2000);
    const int draws = ConvergenceChartProbe::drawCount(*c) - before;
    const qint64 took = watched.elapsed();
    QVERIFY2(draws >= 2, qPrintable(QString::number(draws)));
    QVERIFY2(draws <= took / ConvergenceWindow::kFastestRefreshInterval + 2,
             qPrintable(QStringLiteral("%1 drawings in %2 ms").arg(draws).arg(took)));

    m_w->PushButton2_Action();
    test::control<QCheckBox>(m_w, QStringLiteral("CheckBox1"))->setChecked(false);
    test::control<QSlider>(m_w, QStringLiteral("Slider1"))->setValue(1);
    m_w->PushButton1_Action();
    QTRY_COMPARE(c->redrawInterval(), ConvergenceChart::kRedrawInterval);
    m_w->PushButton2_Action();
    settle();
}

// The application's end deletes the main window without closing it first: the Convergence
// window follows that window's controller and has a thread of its own, so it goes too (it once
// stayed, its controller gone, and the program crashed on its way out now and then).
void TestConvergenceSampling::goesWithItsMainWindowUnclosed()
{
    QSignalSpy gone(m_c.data(), &QObject::destroyed);
    delete m_w;
    m_w = nullptr;
    QCOMPARE(gone.size(), 1);
    QVERIFY(!m_c);
    m_w = test::freshMainWindow();
}

void TestConvergenceSampling::closesWithItsMainWindow()
{
    QSignalSpy gone(m_c.data(), &QObject::destroyed);
    m_w = test::freshMainWindow();
    QCOMPARE(gone.size(), 1);
    QVERIFY(!m_c);
    QCOMPARE(App::instance()->NumWindows, 1);
}

void TestConvergenceSampling::showsTheRunFromBeforeItOpened()
{
    // A fastest run with the window closed, then the window: its chart starts at the first term.
    m_c->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_c);
    test::control<QCheckBox>(m_w, QStringLiteral("CheckBox1"))->setChecked(true);
    m_w->PushButton1_Action();
    QTRY_VERIFY_WITH_TIMEOUT(Window1Probe::controller(*m_w).samples().samples().size() >= 10, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(*termsSummed(Window1Probe::tier(*m_w)) > 100000, 10000);
    m_w->PushButton2_Action();
    QTRY_VERIFY(!ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning());
    settle();
    const qint64 terms = *termsSummed(Window1Probe::tier(*m_w));

    Window1Probe::menuItems(*m_w).CalculateConvergence->trigger();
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
    QVERIFY(ConvergenceWindowProbe::xAxis(*m_c).from <= 1);
    QVERIFY(ConvergenceWindowProbe::xAxis(*m_c).to >= double(terms));
}

ZIRVO_TEST_MAIN(TestConvergenceSampling)
#include "test_convergencewindow_sampling.moc"
