// SPDX-License-Identifier: MIT
// The Convergence window's look ahead over a real main window: it shows what the forecast of the
// state in place gives, drops what was worked out for a calculation since replaced, keeps its
// room as the rows come, and says when each point is reached only while the run goes on.
#include "convergencewindowfixture.h"

#include "analysis/forecast.h"
#include "analysis/runsummary.h"
#include "engine/numtext.h"
#include "support/convergenceforecastprobe.h"
#include "support/seriesreference.h"
#include "support/window1probe.h"
#include "ui/convergence/convergenceforecast.h"

#include <QClipboard>

using namespace zirvo;
using zirvo::test::sameBits;

class TestConvergenceForecast : public QObject, public test::ConvergenceWindowFixture {
    Q_OBJECT
private slots:
    void init()
    {
        setUp();
        QVERIFY(forecast());
    }
    void cleanup() { tearDown(); }

    void showsTheForecastOfALoadedState_data();
    void showsTheForecastOfALoadedState();
    void dropsTheForecastOfAReplacedCalculation();
    void keepsItsRoomAsTheRowsCome();
    void saysWhenOnlyWhileRunning();
    void copiesEveryPointAhead();
    void summaryIsTheWholeRuns();
    void whenText_data();
    void whenText();
    void termsTexts_data();
    void termsTexts();

private:
    ConvergenceForecast *forecast() const { return m_c->findChild<ConvergenceForecast *>(); }
    QString cellText(int row, int column) const
    {
        const auto *l = m_c->findChild<QLabel *>(QStringLiteral("ForecastCell%1_%2").arg(row).arg(column));
        return l ? l->text() : QStringLiteral("(none)");
    }
    QString labelText(const char *name) const
    {
        const auto *l = m_c->findChild<QLabel *>(QLatin1String(name));
        return l ? l->text() : QString();
    }
    // Waits for the forecast of the calculation in place.
    bool shown() const
    {
        return QTest::qWaitFor(
            [this] {
                return ConvergenceForecastProbe::forecast(*forecast()) &&
                       !ConvergenceForecastProbe::isWorking(*forecast());
            },
            10000);
    }
};

void TestConvergenceForecast::showsTheForecastOfALoadedState_data()
{
    QTest::addColumn<qint64>("passes"); // from the start, for a state a run reaches
    QTest::addColumn<QString>("text");  // or a file's own value at tier 2001 when passes is -1
    QTest::newRow("the start") << qint64(0) << QString();
    QTest::newRow("a run's state mid-way") << qint64(123457) << QString();
    QTest::newRow("a value no run from the start reaches") << qint64(-1) << QStringLiteral("3.1416");
}

void TestConvergenceForecast::showsTheForecastOfALoadedState()
{
    QFETCH(qint64, passes);
    QFETCH(QString, text);
    qint64 tier = 2001;
    if (passes >= 0) {
        const auto [t, v] = replayed(passes);
        tier = t;
        text = piText(v);
    }
    load(tier, text);
    QVERIFY(shown());
    const double value = Window1Probe::controller(*m_w).snapshot().pi.value;
    const Forecast expected = forecastRun(tier, value, ConvergenceForecast::kPointsPerDecade);
    QVERIFY(!expected.points.empty());

    // The rows: the decades of that forecast, in order, as the main window would show them.
    std::vector<FuturePoint> decades;
    for (const FuturePoint &p : expected.points)
        if (p.decade)
            decades.push_back(p);
    QCOMPARE(ConvergenceForecastProbe::rows(*forecast()).size(), decades.size());
    const int shownRows = std::min<int>(int(decades.size()), ConvergenceForecast::kShownRows);
    for (int i = 0; i < shownRows; ++i) {
        const FuturePoint &p = decades[std::size_t(i)];
        QCOMPARE(cellText(i, 0), ConvergenceForecast::decadeText(p.terms));
        QCOMPARE(cellText(i, 1), piText(p.value));
        QCOMPARE(cellText(i, 2), scientificText(p.error, 2));
        QCOMPARE(cellText(i, 3), QString::number(p.matchingDecimals.value()));
        QCOMPARE(cellText(i, 4), QStringLiteral("\u2014")); // paused
    }
    QCOMPARE(cellText(shownRows, 0), QStringLiteral("(none)"));

    // The notes name the forecast's points.
    const QString best = labelText("BestError");
    QVERIFY2(best.contains(scientificText(expected.best->error, 2)), qPrintable(best));
    QVERIFY2(best.contains(ConvergenceForecast::aboutTermsText(expected.best->terms)), qPrintable(best));
    const QString overtakes = labelText("DriftOvertakes");
    if (!Window1Probe::controller(*m_w).fromStart())
        QVERIFY2(overtakes.contains(QLatin1String("not reached from the start")), qPrintable(overtakes));
    else if (expected.driftOvertakes)
        QVERIFY2(overtakes.contains(ConvergenceForecast::aboutTermsText(expected.driftOvertakes->terms)),
                 qPrintable(overtakes));
    else
        QVERIFY2(overtakes.contains(QLatin1String("stays below")), qPrintable(overtakes));

    // The chart has every point ahead, bit for bit.
    const auto *chart = m_c->findChild<ConvergenceChart *>();
    QVERIFY(chart);
    QCOMPARE(ConvergenceChartProbe::future(*chart).size(), expected.points.size());
    for (std::size_t i = 0; i < expected.points.size(); ++i) {
        QCOMPARE(ConvergenceChartProbe::future(*chart)[i].terms, expected.points[i].terms);
        QVERIFY(sameBits(ConvergenceChartProbe::future(*chart)[i].value, expected.points[i].value));
        QVERIFY(sameBits(ConvergenceChartProbe::future(*chart)[i].drift, expected.points[i].drift));
    }
}

void TestConvergenceForecast::dropsTheForecastOfAReplacedCalculation()
{
    QVERIFY(shown());
    // Each forecast shown, as the chart is given it: none may belong to the state loaded first.
    const auto *chart = m_c->findChild<ConvergenceChart *>();
    QSignalSpy spy(forecast(), &ConvergenceForecast::shown);
    std::vector<std::int64_t> firstTerms;
    connect(forecast(), &ConvergenceForecast::shown, this, [&] {
        firstTerms.push_back(
            ConvergenceChartProbe::future(*chart).empty() ? 0 : ConvergenceChartProbe::future(*chart).front().terms);
    });
    // A late state, whose forecast is short, and at once Start Over: the one worked out for the
    // loaded state comes after the calculation was replaced.
    const auto [tier, value] = replayed(40000000);
    load(tier, piText(value));
    QVERIFY(ConvergenceForecastProbe::isWorking(*forecast()));
    m_w->PushButton3_Action(); // Start Over
    QVERIFY(!ConvergenceForecastProbe::forecast(*forecast()));
    QVERIFY(shown());
    QTest::qWait(200); // anything else under way would have come by now
    QCOMPARE(spy.count(), 1);
    QCOMPARE(firstTerms, std::vector<std::int64_t>{forecastRun(1, 4.0).points.front().terms});
    // Odd counts only from the start: the first past ten is eleven.
    QCOMPARE(cellText(0, 0), QStringLiteral("10\u00b9 + 1"));
    QCOMPARE(ConvergenceForecastProbe::rows(*forecast()).front().terms, 11);
}

void TestConvergenceForecast::keepsItsRoomAsTheRowsCome()
{
    // Before the forecast comes, while it is shown, and near the end with few rows left: the
    // readouts keep their size, so the chart does not jump.
    load(2001, QStringLiteral("3.142591654339543"));
    const QSize working = forecast()->sizeHint();
    QVERIFY(shown());
    QCOMPARE(forecast()->sizeHint(), working);
    const auto [tier, value] = replayed(qint64(1) << 20);
    load(tier, piText(value));
    QVERIFY(shown());
    QCOMPARE(forecast()->sizeHint(), working);
    load(2 * 3000000000000001 - 1, QStringLiteral("3.1415926535894667"));
    QVERIFY(shown());
    QCOMPARE(forecast()->sizeHint(), working);
}

void TestConvergenceForecast::saysWhenOnlyWhileRunning()
{
    QVERIFY(shown());
    test::control<QSlider>(m_w, QStringLiteral("Slider1"))->setValue(1);
    m_w->PushButton1_Action();
    // Two seconds of the run give its speed; the rows then say when they are reached.
    // Every time that can be said, and none but those.
    QSet<QString> times;
    for (double s = 0; s < 1e12; s = s * 1.05 + 0.5)
        times << ConvergenceForecast::whenText(s);
    QTRY_VERIFY_WITH_TIMEOUT(times.contains(cellText(0, 4)), 5000);
    for (int i = 0; i < ConvergenceForecast::kShownRows; ++i)
        QVERIFY2(times.contains(cellText(i, 4)), qPrintable(cellText(i, 4)));
    // Passed points go: the first row is always ahead of the state in place.
    QVERIFY(ConvergenceForecastProbe::rows(*forecast()).front().tier > Window1Probe::controller(*m_w).snapshot().tier);
    m_w->PushButton2_Action();
    QTRY_COMPARE_WITH_TIMEOUT(cellText(0, 4), QStringLiteral("\u2014"), 5000);
    QVERIFY(shown());
    QVERIFY(ConvergenceForecastProbe::rows(*forecast()).front().tier > Window1Probe::controller(*m_w).snapshot().tier);
}

void TestConvergenceForecast::copiesEveryPointAhead()
{
    ZIRVO_REQUIRE_CLIPBOARD();
    QVERIFY(shown());
    ConvergenceForecastProbe::copyAction(*forecast())->trigger();
    const QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    const auto &rows = ConvergenceForecastProbe::rows(*forecast());
    QVERIFY(rows.size() > std::size_t(ConvergenceForecast::kShownRows)); // more than the rows shown
    QCOMPARE(lines.size(), qsizetype(1 + rows.size() + 2));
    QCOMPARE(lines[0], QStringLiteral("Terms\tValue\tError\tMatching decimals\tReached in"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QStringList f = lines[qsizetype(i) + 1].split(u'\t');
        QCOMPARE(f.size(), 5);
        QCOMPARE(f[0].toLongLong(), rows[i].terms);
        QVERIFY(sameBits(f[1].toDouble(), rows[i].value));
    }
    QCOMPARE(lines.last(), labelText("BestError").replace(u'\n', u' '));
}

void TestConvergenceForecast::summaryIsTheWholeRuns()
{
    // A run from the start loaded before its best point, past it, and at its end: the notes give
    // the whole run's least error and where the drift overtakes, the same each time; at the end
    // the window says the run is over.
    const Forecast &life = wholeRunForecast();
    const std::int64_t bestTerms = life.best->terms;
    QStringList notes;
    for (const std::int64_t terms : {std::int64_t(1000000001), 3 * bestTerms / 2, life.end->terms}) {
        test::SeriesReference series;
        series.advanceTo(2 * terms - 1 - (2 * terms - 2) % 4);
        load(series.tier(), piText(series.value()));
        QVERIFY(Window1Probe::controller(*m_w).fromStart());
        QVERIFY(shown());
        QTRY_VERIFY(labelText("BestError").contains(ConvergenceForecast::aboutTermsText(bestTerms)));
        notes << labelText("BestError") + u'|' + labelText("DriftOvertakes");
        QVERIFY2(labelText("DriftOvertakes").contains(ConvergenceForecast::aboutTermsText(life.driftOvertakes->terms)),
                 qPrintable(labelText("DriftOvertakes")));
        const bool over = terms == life.end->terms;
        QCOMPARE(labelText("ForecastStatus").startsWith(QStringLiteral("The run is over")), over);
        // And the chart the run's whole life up to the state: from its first term, each of the
        // whole run's counts below it.
        std::size_t below = 0;
        for (const FuturePoint &p : life.points)
            below += p.tier < series.tier();
        QCOMPARE(m_c->samples().front().terms, qint64(1));
        QCOMPARE(m_c->samples().back().terms, *termsSummed(series.tier()));
        QVERIFY2(m_c->samples().size() >= below, qPrintable(QString::number(m_c->samples().size())));
    }
    QCOMPARE(notes.size(), 3);
    QCOMPARE(notes[1], notes[0]);
    QCOMPARE(notes[2], notes[0]);
}

void TestConvergenceForecast::whenText_data()
{
    // Rounded to a time from a short ladder, about a third apart, said as "about": the texts the
    // run gave at 2, 10, 45 and 61 s for a count reached at 70 s, and those of 18, 15, 17, 29
    // hours and 5 days, among them.
    QTest::addColumn<double>("seconds"); // negative: none known
    QTest::addColumn<QString>("text");
    constexpr double hour = 3600, day = 86400, year = 365.25 * day;
    QTest::newRow("not known") << -1.0 << QStringLiteral("\u2014");
    QTest::newRow("at once") << 0.0 << QStringLiteral("a few seconds");
    QTest::newRow("6 s") << 6.0 << QStringLiteral("a few seconds");
    QTest::newRow("9 s") << 9.0 << QStringLiteral("about 10 seconds");
    QTest::newRow("12 s") << 12.0 << QStringLiteral("about 10 seconds");
    QTest::newRow("21 s") << 21.0 << QStringLiteral("about 20 seconds");
    QTest::newRow("46 s") << 46.0 << QStringLiteral("about 50 seconds");
    QTest::newRow("68 s") << 68.0 << QStringLiteral("about a minute");
    QTest::newRow("179 s") << 179.0 << QStringLiteral("about 3 minutes");
    QTest::newRow("13 min") << 13 * 60.0 << QStringLiteral("about 15 minutes");
    QTest::newRow("an hour") << 3700.0 << QStringLiteral("about an hour");
    QTest::newRow("15 h") << 15 * hour << QStringLiteral("about 15 hours");
    QTest::newRow("17 h") << 17 * hour << QStringLiteral("about 18 hours");
    QTest::newRow("18 h") << 18 * hour << QStringLiteral("about 18 hours");
    QTest::newRow("29 h") << 29 * hour << QStringLiteral("about a day");
    QTest::newRow("5 days") << 5 * day << QStringLiteral("about 5 days");
    QTest::newRow("16 days") << 16 * day << QStringLiteral("about 2 weeks");
    QTest::newRow("50 days") << 50 * day << QStringLiteral("about 2 months");
    QTest::newRow("a year") << 1.1 * year << QStringLiteral("about a year");
    QTest::newRow("years") << 3 * year << QStringLiteral("about 3 years");
    QTest::newRow("centuries") << 140 * year << QStringLiteral("about 150 years");
    QTest::newRow("beyond a thousand years") << 2e3 * year << QStringLiteral("over 1000 years");
    QTest::newRow("far beyond") << 1e300 << QStringLiteral("over 1000 years");
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QStringLiteral("\u2014");
}

void TestConvergenceForecast::whenText()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(ConvergenceForecast::whenText(seconds < 0 ? std::nullopt : std::optional<double>(seconds)), text);
}

void TestConvergenceForecast::termsTexts_data()
{
    QTest::addColumn<qint64>("terms");
    QTest::addColumn<QString>("decade");
    QTest::addColumn<QString>("about");
    QTest::newRow("ten") << qint64(10) << QStringLiteral("10\u00b9") << QStringLiteral("10");
    QTest::newRow("one past a million") << qint64(1000001) << QStringLiteral("10\u2076 + 1")
                                        << QStringLiteral("1.0 \u00d7 10\u2076");
    QTest::newRow("rounds up to the next power")
        << qint64(99999999999) << QStringLiteral("10\u00b9\u2070 + 89\u202f999\u202f999\u202f999")
        << QStringLiteral("1.0 \u00d7 10\u00b9\u00b9");
    QTest::newRow("a mantissa") << qint64(789123456789)
                                << QStringLiteral("10\u00b9\u00b9 + 689\u202f123\u202f456\u202f789")
                                << QStringLiteral("7.9 \u00d7 10\u00b9\u00b9");
}

void TestConvergenceForecast::termsTexts()
{
    QFETCH(qint64, terms);
    QFETCH(QString, decade);
    QFETCH(QString, about);
    QCOMPARE(ConvergenceForecast::decadeText(terms), decade);
    QCOMPARE(ConvergenceForecast::aboutTermsText(terms), about);
}

ZIRVO_TEST_MAIN(TestConvergenceForecast)
#include "test_convergenceforecast.moc"
