// SPDX-License-Identifier: MIT
// The Convergence window's chart of the run: extreme values, how it starts over, how it stays
// bounded, its lines and its axes.
#include "convergencewindowfixture.h"

using namespace zirvo;
using namespace zirvo::test;

class TestConvergenceChartOfTheRun : public QObject, public ConvergenceWindowFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void extremeValuesStillPlot_data();
    void extremeValuesStillPlot();
    void startOverResetsTheChart();
    void aLoadResetsTheChart();
    void aStateGoingBackStartsTheLineOver();
    void chartStaysBoundedOverManyRefreshes();
    void linesOfTheRun();
    void axesAreLabelledOverAnySpan_data();
    void axesAreLabelledOverAnySpan();
};

void TestConvergenceChartOfTheRun::extremeValuesStillPlot_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("text");
    QTest::newRow("largest double") << qint64(5) << "1.7976931348623157e308";
    QTest::newRow("far below pi") << qint64(5) << "-1e300";
    QTest::newRow("largest tier") << std::numeric_limits<qint64>::max() << "3.14159";
}

void TestConvergenceChartOfTheRun::extremeValuesStillPlot()
{
    QFETCH(qint64, tier);
    QFETCH(QString, text);
    load(tier, text);
    settle();
    // The state alone, or, from the start, with the run's states before it.
    QCOMPARE(ConvergenceWindowProbe::chartPointCount(*m_c), int(m_c->samples().size()));
    QCOMPARE(m_c->samples().size() > 1, Window1Probe::controller(*m_w).fromStart() && tier > 1);
    m_c->grab(); // the chart paints with what it was given
}

void TestConvergenceChartOfTheRun::startOverResetsTheChart()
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

void TestConvergenceChartOfTheRun::aLoadResetsTheChart()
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

void TestConvergenceChartOfTheRun::aStateGoingBackStartsTheLineOver()
{
    setState(4001, 3.1420924036835256);
    m_c->refresh();
    setState(2001, 3.142591654339543);
    m_c->refresh();
    QCOMPARE(m_c->samples().size(), std::size_t(1));
    QCOMPARE(double(m_c->samples().front().terms), 1001.0);
}

void TestConvergenceChartOfTheRun::chartStaysBoundedOverManyRefreshes()
{
    // The state as a long run leaves it, refresh after refresh, the chart drawn now and then.
    constexpr qint64 kRefreshes = 1000000;
    constexpr int kMaxPoints = 2000; // the most samples a run keeps, and so the most points drawn
    std::size_t most = 0;
    for (qint64 i = 1; i <= kRefreshes; ++i) {
        const qint64 tier = 1 + 4 * i * 1000;
        setState(tier, kPi + 1.0 / double(*termsSummed(tier)));
        m_c->refresh();
        most = std::max(most, m_c->samples().size());
        if (i % 10000 == 0) {
            settle();
            QVERIFY(ConvergenceWindowProbe::chartPointCount(*m_c) <= kMaxPoints);
        }
    }
    QVERIFY(most <= std::size_t(kMaxPoints));
    settle();
    errorLineDrawsTheSamples();
    QCOMPARE(double(m_c->samples().back().terms), double(*termsSummed(1 + 4 * kRefreshes * 1000)));
}

void TestConvergenceChartOfTheRun::linesOfTheRun()
{
    // The chart's lines against the samples: the error, the series' own error, and the drift
    // wherever it is not 0 (at one term it is 0, which a log axis cannot show).
    test::control<QSlider>(m_w, QStringLiteral("Slider1"))->setValue(1);
    m_w->PushButton1_Action();
    settle();
    QTRY_VERIFY_WITH_TIMEOUT(m_c->samples().size() >= 20, 10000);
    m_w->PushButton2_Action();
    settle();
    // The run's four lines, then the two of its future (the forecast's, checked with it); the
    // chart has one more, with no points, for the future's legend entry.
    const QList<QLineSeries *> lines = chart()->lines().mid(0, 4);
    QCOMPARE(chart()->lines().size(), 6);
    QCOMPARE(chart()->chart()->series().size(), 7);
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
            reference = p[0].x() == std::log10(ConvergenceWindowProbe::xAxis(*m_c).from) &&
                        p[1].x() == std::log10(ConvergenceWindowProbe::xAxis(*m_c).to);
    }
    QVERIFY(reference);
}

void TestConvergenceChartOfTheRun::axesAreLabelledOverAnySpan_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("text");
    QTest::newRow("one term: a sliver of a decade") << qint64(1) << "4";
    QTest::newRow("near pi at 1001 terms") << qint64(2001) << "3.1425916543395442";
    QTest::newRow("largest tier") << std::numeric_limits<qint64>::max() << "3.14159";
    QTest::newRow("largest double") << qint64(5) << "1.7976931348623157e308";
    QTest::newRow("far below pi") << qint64(5) << "-1e300";
}

void TestConvergenceChartOfTheRun::axesAreLabelledOverAnySpan()
{
    QFETCH(qint64, tier);
    QFETCH(QString, text);
    load(tier, text);
    settle();
    // The state alone, or, from the start, with the run's states before it.
    QCOMPARE(ConvergenceWindowProbe::chartPointCount(*m_c), int(m_c->samples().size()));
    QCOMPARE(m_c->samples().size() > 1, Window1Probe::controller(*m_w).fromStart() && tier > 1);
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        const LogAxis &axis =
            o == Qt::Horizontal ? ConvergenceWindowProbe::xAxis(*m_c) : ConvergenceWindowProbe::yAxis(*m_c);
        const QStringList labels = ConvergenceWindowProbe::axisLabels(*m_c, o);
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
    QVERIFY(ConvergenceWindowProbe::xAxis(*m_c).from <= double(r.terms) &&
            double(r.terms) <= ConvergenceWindowProbe::xAxis(*m_c).to);
    const double error = piError(r.value);
    QVERIFY(ConvergenceWindowProbe::yAxis(*m_c).from <= error &&
            (error <= ConvergenceWindowProbe::yAxis(*m_c).to || error > kLogAxisMost));
    QVERIFY(ConvergenceWindowProbe::yAxis(*m_c).from <= r.seriesError &&
            r.seriesError <= ConvergenceWindowProbe::yAxis(*m_c).to);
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
    for (const QString &l : ConvergenceWindowProbe::axisLabels(*m_c, Qt::Horizontal))
        QVERIFY2(drawn.contains(l), qPrintable(l + QStringLiteral(" among: ") + drawn.join(u'|')));
}

ZIRVO_TEST_MAIN(TestConvergenceChartOfTheRun)
#include "test_convergencewindow_chart.moc"
