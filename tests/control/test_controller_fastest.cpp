// SPDX-License-Identifier: MIT
// Fastest mode on and off, and the fastest run sampled from its first terms.
#include "controllertesting.h"
#include "support/calculationloop.h"

#include "format/pifile.h"

#include <QSignalSpy>
#include <QTest>

#include <vector>

using namespace zirvo;
using namespace zirvo::test;

class TestControllerFastest : public QObject {
    Q_OBJECT
private slots:
    void fastestOnAndOff_data();
    void fastestOnAndOff();
    void fastestRunIsSampledFromItsFirstTerms();
    void aRunThatEndsPausesTheCalculation();
};

void TestControllerFastest::fastestOnAndOff_data()
{
    QTest::addColumn<double>("frequency"); // the display frequency when fastest mode goes on
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("oldnum");
    QTest::addColumn<QString>("restored");

    QTest::newRow("2, paused") << 2.0 << false << 2 << "2";
    QTest::newRow("20, running") << 20.0 << true << 20 << "20";
    QTest::newRow("an empty field reads 0") << 0.0 << false << 0 << "0";
    QTest::newRow("7, running") << 7.0 << true << 7 << "7";
    QTest::newRow("100 itself") << 100.0 << false << 100 << "100";
    QTest::newRow("9999, running") << 9999.0 << true << 9999 << "9999";
    QTest::newRow("a fraction is cut") << 12.9 << false << 12 << "12";
}

void TestControllerFastest::fastestOnAndOff()
{
    const TermByTerm lasting; // a fastest run that still runs when the commands come
    QFETCH(double, frequency);
    QFETCH(bool, running);
    QFETCH(int, oldnum);
    QFETCH(QString, restored);

    Controller c;
    c.open();
    c.setFrequency(5);
    c.pacedStep();
    c.pacedStep();
    QCOMPARE(snap(c).calculationNum, std::int64_t(4));
    if (running)
        c.calculate();
    QSignalSpy shown(&c, &Controller::frequencyShown);

    {
        // One step for the thread: its first pass comes after the whole switch.
        ControllerProbe::Section s(ControllerProbe::state(c));
        c.setFrequency(frequency);
        s.edit().calculationNum = 4; // on must start the count again
        c.setFastest(true);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.takeFirst().at(0).toInt(), kFastestFrequency);
        QCOMPARE(c.frequency(), double(kFastestFrequency));
        QCOMPARE(s->calculationNum, std::int64_t(0));
        QCOMPARE(s->tier, std::int64_t(9));
        QVERIFY(s->fastest);
        QCOMPARE(c.oldnum(), oldnum);
        QVERIFY(snap(c).fastest);
        QVERIFY(snap(c).fastest);
        QVERIFY(!ControllerProbe::pacedTimer(c)->isActive());
        QCOMPARE(ControllerProbe::thread(c)->isRunning(), running);
        QCOMPARE(ControllerProbe::clockTimer(c)->isActive(), running);
    }
    if (running)
        QTRY_VERIFY_WITH_TIMEOUT(ControllerProbe::thread(c)->passesPublished() > 0, 10000);

    {
        ControllerProbe::Section s(ControllerProbe::state(c));
        s.edit().calculationNum = 8; // off must start the count again
        c.setFastest(false);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(numberToText(std::int64_t(shown.takeFirst().at(0).toInt())), restored);
        QCOMPARE(c.frequency(), double(oldnum));
        QCOMPARE(s->calculationNum, std::int64_t(0));
        QVERIFY(!s->fastest);
    }
    QCOMPARE(c.oldnum(), oldnum);
    QVERIFY(!snap(c).fastest);
    QCOMPARE(ControllerProbe::pacedTimer(c)->isActive(), running);
    QCOMPARE(snap(c).running, running);
    // The thread sees fastest mode off and ends by itself, its last pass kept.
    QVERIFY(waitForThreadEnd(c));
    QCOMPARE(snap(c).tier, 9 + 4 * ControllerProbe::thread(c)->passesPublished());
    if (running)
        c.pause();
    QVERIFY2(activeTimers(c).isEmpty(), qPrintable(activeTimers(c).join(QStringLiteral(", "))));
}

void TestControllerFastest::fastestRunIsSampledFromItsFirstTerms()
{
    const TermByTerm lasting; // a fastest run that still runs when the commands come
    // The thread passes the first hundred thousand terms in well under a frame: the samples of the
    // run still begin there, each the exact state of the series at its terms.
    Controller c;
    c.open();
    c.setFastest(true);
    ControllerProbe::thread(c)->setPassBudget(1000000);
    c.calculate();
    QVERIFY(waitForThreadEnd(c));
    const std::vector<RunSample> &samples = c.samples().samples();
    QVERIFY(!samples.empty());
    QCOMPARE(samples.front().terms, qint64(1));
    const auto early =
        std::count_if(samples.begin(), samples.end(), [](const RunSample &r) { return r.terms < 100000; });
    // The batches, which grow from one pass to kBatch, bound how close the marks come there.
    QVERIFY2(early >= 20, qPrintable(QString::number(early)));
    QCOMPARE(samples.back().terms, *termsSummed(snap(c).tier));

    std::int64_t tier = 1;
    double value = 4;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const RunSample &r = samples[i];
        if (i > 0)
            QVERIFY(r.terms > samples[i - 1].terms);
        QVERIFY(r.fromStart);
        while (*termsSummed(tier) < r.terms)
            value = seriesStepValue(tier, value);
        QCOMPARE(*termsSummed(tier), r.terms);
        QCOMPARE(r.value, value);
    }

    // Start Over: the marks of the run it replaced are gone with it.
    c.startOver();
    QCOMPARE(c.samples().samples().size(), std::size_t(1));
    ControllerProbe::thread(c)->setPassBudget(1000003);
    c.calculate();
    QVERIFY(waitForThreadEnd(c));
    QCOMPARE(c.samples().samples().front().terms, qint64(1));
    QVERIFY(c.samples().samples().size() <= 4);
}

void TestControllerFastest::aRunThatEndsPausesTheCalculation()
{
    // A run that ends by itself leaves the calculation paused where it stopped, the clock with
    // it, and says why until a run starts again or the calculation is replaced. Fastest mode
    // switched off before its end reaches the controller hands the run to the paced timer instead.
    SavedCalculation past;
    past.pi = QStringLiteral("3.1415926535884706");
    past.tier = (qint64(1) << 54) + 1;
    past.caption = QStringLiteral("0:00:00:00");
    for (const bool offFirst : {false, true}) {
        Controller c;
        c.open();
        c.load(past);
        c.setFastest(true);
        c.calculate();
        QVERIFY(ControllerProbe::thread(c)->wait(10000));
        QCOMPARE(ControllerProbe::thread(c)->passesPublished(), qint64(1));
        if (offFirst) {
            c.setFastest(false);
            QCoreApplication::sendPostedEvents(&c);
            QVERIFY(snap(c).running);
            QVERIFY(ControllerProbe::pacedTimer(c)->isActive());
            QCOMPARE(snap(c).ended, RunEnd::Open);
            c.pause();
            continue;
        }
        QCoreApplication::sendPostedEvents(&c);
        QVERIFY(!snap(c).running);
        QVERIFY2(activeTimers(c).isEmpty(), qPrintable(activeTimers(c).join(QStringLiteral(", "))));
        QCOMPARE(snap(c).ended, RunEnd::ValueFinal);
        QCOMPARE(snap(c).tier, past.tier + 4);
        QCOMPARE(snap(c).pi.text(), past.pi);
        c.calculate(); // one more pass, the same end
        QVERIFY(waitForThreadEnd(c));
        QVERIFY(!snap(c).running);
        QCOMPARE(snap(c).ended, RunEnd::ValueFinal);
        QCOMPARE(snap(c).tier, past.tier + 8);
        c.startOver();
        QCOMPARE(snap(c).ended, RunEnd::Open);
    }
}

QTEST_GUILESS_MAIN(TestControllerFastest)
#include "test_controller_fastest.moc"
