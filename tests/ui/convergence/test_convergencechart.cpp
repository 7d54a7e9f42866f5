// SPDX-License-Identifier: MIT
// The Convergence chart on samples of its own: how often it draws and how many points, its axes
// before any run and around a loaded state, the future dotted on, what pointing at it reads and
// how long, lines that can be told apart and a legend that names them.
#include "support/convergencechartprobe.h"
#include "support/zirvotest.h"

#include "analysis/convergence.h"
#include "analysis/forecast.h"
#include "engine/numtext.h"
#include "engine/terms.h"
#include "ui/convergence/convergencechart.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <cmath>
#include <limits>
#include <memory>

using namespace zirvo;

namespace {

// The state stepping from "4" at tier 1 reaches after that many passes, as the series is written.
std::pair<qint64, double> stepped(qint64 passes, qint64 tier = 1, double value = 4)
{
    for (qint64 i = 0; i < passes; ++i) {
        value = ((value / 4 - 1.0 / double(tier + 2)) + 1.0 / double(tier + 4)) * 4;
        tier += 4;
    }
    return {tier, value};
}

QPointF logPoint(double terms, double y)
{
    return {std::log10(terms), std::log10(y)};
}

} // namespace

class TestConvergenceChart : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void drawsAtMostTenTimesASecond();
    void drawsNothingWhileHidden();
    void noMorePointsThanColumns_data();
    void noMorePointsThanColumns();
    void fixedAxesAndANoteBeforeAnyRun_data();
    void fixedAxesAndANoteBeforeAnyRun();
    void axesAroundALoadedState_data();
    void axesAroundALoadedState();
    void futureDottedOnFromTheLastSample();
    void pointingReadsTheValuesThere();
    void theTagStaysWhileThePointerRests();
    void linesCanBeToldApart();
    void legendNamesEveryKindOfLine_data();
    void legendNamesEveryKindOfLine();
    void axisTitleWholeAtTheSmallestSize_data();
    void axisTitleWholeAtTheSmallestSize();

private:
    // A run from the start, a sample at every pass up to `passes`, the last one at the end. From
    // `apartFrom` terms on, each sample's value is three times as far from pi as the series is.
    void runFromStart(qint64 passes, double apartFrom = std::numeric_limits<double>::infinity())
    {
        qint64 tier = 1;
        double value = 4;
        const auto add = [&] {
            const bool apart = double(*termsSummed(tier)) >= apartFrom;
            m_samples.add(tier, apart ? kPi + 3 * (value - kPi) : value, true);
        };
        add();
        qint64 done = 0;
        for (qint64 next = 1; next <= passes; next = std::max(next + 1, qint64(double(next) * 1.01))) {
            std::tie(tier, value) = stepped(next - done, tier, value);
            done = next;
            add();
        }
        if (done < passes) {
            std::tie(tier, value) = stepped(passes - done, tier, value);
            add();
        }
        m_tier = tier;
        m_value = value;
    }
    // Draws whatever is scheduled.
    void settle()
    {
        QCoreApplication::processEvents();
        QTRY_VERIFY(!ConvergenceChartProbe::redrawPending(*m_chart));
    }
    QLineSeries *line(const char *name) const
    {
        for (QAbstractSeries *l : m_chart->chart()->series())
            if (l->objectName() == QLatin1String(name))
                return qobject_cast<QLineSeries *>(l);
        return nullptr;
    }
    // Where the scene draws that text, shown; empty where it draws none.
    QRectF drawnText(const QString &text) const
    {
        for (QGraphicsItem *item : m_chart->scene()->items()) {
            if (!item->isVisible())
                continue;
            if (auto *t = dynamic_cast<QGraphicsTextItem *>(item); t && t->toPlainText() == text)
                return t->sceneBoundingRect();
            if (auto *t = dynamic_cast<QGraphicsSimpleTextItem *>(item); t && t->text() == text)
                return t->sceneBoundingRect();
        }
        return {};
    }
    // Where a point of the chart's values is, in the view's viewport, where the mouse is.
    QPointF widgetPosition(QPointF value) const
    {
        const QPointF inChart = m_chart->chart()->mapToPosition(value, line("ErrorLine"));
        return m_chart->viewportTransform().map(m_chart->chart()->mapToScene(inChart));
    }

    RunSamples m_samples;
    qint64 m_tier = 1;
    double m_value = 4;
    std::unique_ptr<QWidget> m_window;
    ConvergenceChart *m_chart = nullptr;
};

void TestConvergenceChart::init()
{
    m_samples = RunSamples();
    m_window = std::make_unique<QWidget>();
    m_chart = new ConvergenceChart([this] { return &m_samples; }, m_window.get());
    m_chart->resize(640, 420);
    m_window->resize(640, 420);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    settle();
}

void TestConvergenceChart::cleanup()
{
    m_window.reset();
    m_chart = nullptr;
}

void TestConvergenceChart::drawsAtMostTenTimesASecond()
{
    // A sample every turn of the event loop for half a second, as a fastest run brings them.
    qint64 tier = 1;
    double value = 4;
    const int before = ConvergenceChartProbe::drawCount(*m_chart);
    QElapsedTimer clock;
    clock.start();
    bool plainWhileMoving = false;
    while (clock.elapsed() < 500) {
        std::tie(tier, value) = stepped(1000, tier, value);
        m_samples.add(tier, value, true);
        m_chart->scheduleRedraw();
        QCoreApplication::processEvents();
        plainWhileMoving = plainWhileMoving || !ConvergenceChartProbe::smooth(*m_chart);
    }
    const int draws = ConvergenceChartProbe::drawCount(*m_chart) - before;
    const qint64 took = clock.elapsed();
    QVERIFY2(draws >= 2, qPrintable(QString::number(draws)));
    QVERIFY2(draws <= took / ConvergenceChart::kRedrawInterval + 2,
             qPrintable(QStringLiteral("%1 drawings in %2 ms").arg(draws).arg(took)));
    QVERIFY(plainWhileMoving);
    // The last samples are drawn all the same, and smoothly once the lines stand still.
    settle();
    const QList<QPointF> error = line("ErrorLine")->points();
    QVERIFY(!error.isEmpty());
    QCOMPARE(error.back(), logPoint(double(m_samples.samples().back().terms), piError(value)));
    QTRY_VERIFY(ConvergenceChartProbe::smooth(*m_chart));
    // Nothing new, nothing drawn.
    const int settled = ConvergenceChartProbe::drawCount(*m_chart);
    m_chart->scheduleRedraw();
    QVERIFY(!ConvergenceChartProbe::redrawPending(*m_chart));
    QCOMPARE(ConvergenceChartProbe::drawCount(*m_chart), settled);
}

void TestConvergenceChart::drawsNothingWhileHidden()
{
    // A closed Convergence window while a run goes on: samples keep coming, nothing is drawn
    // until it is shown again, and then the last of them.
    runFromStart(1000);
    m_chart->scheduleRedraw();
    settle();
    m_window->hide();
    const int before = ConvergenceChartProbe::drawCount(*m_chart);
    qint64 tier = m_tier;
    double value = m_value;
    for (int i = 0; i < 20; ++i) {
        std::tie(tier, value) = stepped(1000, tier, value);
        m_samples.add(tier, value, true);
        m_chart->scheduleRedraw();
        QVERIFY(!ConvergenceChartProbe::redrawPending(*m_chart));
        QTest::qWait(15);
    }
    QCOMPARE(ConvergenceChartProbe::drawCount(*m_chart), before);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    settle();
    QVERIFY(ConvergenceChartProbe::drawCount(*m_chart) > before);
    const QList<QPointF> error = line("ErrorLine")->points();
    QVERIFY(!error.isEmpty());
    QCOMPARE(error.back(), logPoint(double(m_samples.samples().back().terms), piError(value)));
}

void TestConvergenceChart::noMorePointsThanColumns_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("smallest") << ConvergenceChart::kSmallest.width();
    QTest::newRow("wide") << 900;
    QTest::newRow("wider than the samples are many") << 2600;
}

void TestConvergenceChart::noMorePointsThanColumns()
{
    QFETCH(int, width);
    runFromStart(20000000);
    const auto &samples = m_samples.samples();
    QVERIFY2(samples.size() > 1000, qPrintable(QString::number(samples.size())));
    m_chart->resize(std::max(width, m_chart->minimumWidth()), 420);
    QCoreApplication::processEvents(); // the chart lays itself out, and draws for its new width
    settle();
    m_chart->redraw();
    const int columns = m_chart->plotColumns();
    QVERIFY(columns > 100 && columns < m_chart->width());
    for (const char *name : {"ErrorLine", "SeriesErrorLine", "DriftLine"}) {
        const QList<QPointF> p = line(name)->points();
        QVERIFY2(p.size() <= columns,
                 qPrintable(QStringLiteral("%1: %2 points, %3 columns").arg(name).arg(p.size()).arg(columns)));
        // As many as there is room for: more than half the columns.
        QVERIFY2(p.size() > std::min<qsizetype>(columns, qsizetype(samples.size())) / 2,
                 qPrintable(QStringLiteral("%1: %2 points").arg(name).arg(p.size())));
        for (qsizetype i = 1; i < p.size(); ++i)
            QVERIFY(p[i].x() > p[i - 1].x());
    }
    // From the first sample to the last.
    const QList<QPointF> error = line("ErrorLine")->points();
    QCOMPARE(error.front(), logPoint(1, piError(4)));
    QCOMPARE(error.back(), logPoint(double(samples.back().terms), piError(samples.back().value)));
}

void TestConvergenceChart::fixedAxesAndANoteBeforeAnyRun_data()
{
    QTest::addColumn<int>("state"); // 0 no samples, 1 the first term alone, 2 a run started over
    QTest::newRow("no samples") << 0;
    QTest::newRow("the first term") << 1;
    QTest::newRow("started over") << 2;
}

void TestConvergenceChart::fixedAxesAndANoteBeforeAnyRun()
{
    QFETCH(int, state);
    if (state == 2) {
        runFromStart(5000);
        m_chart->redraw();
        QVERIFY(!ConvergenceChartProbe::showsNoRun(*m_chart));
        QVERIFY(ConvergenceChartProbe::noteText(*m_chart).isEmpty());
        m_samples.clear();
    }
    if (state >= 1)
        m_samples.add(1, 4, true);
    m_chart->redraw();
    QVERIFY(ConvergenceChartProbe::showsNoRun(*m_chart));
    QCOMPARE(ConvergenceChartProbe::noteText(*m_chart), QStringLiteral("No run yet: press Calculate"));
    QCOMPARE(ConvergenceChartProbe::xAxis(*m_chart).from, 1.0);
    QCOMPARE(ConvergenceChartProbe::xAxis(*m_chart).to, 1e3);
    QCOMPARE(ConvergenceChartProbe::yAxis(*m_chart).from, 1e-4);
    QCOMPARE(ConvergenceChartProbe::yAxis(*m_chart).to, 1.0);
    QCOMPARE(ConvergenceChartProbe::axisLabels(*m_chart, Qt::Horizontal), (QStringList{"1", "10", "100", "1000"}));
    QCOMPARE(ConvergenceChartProbe::axisLabels(*m_chart, Qt::Vertical).front(), QStringLiteral("1e-4"));
    QCOMPARE(ConvergenceChartProbe::axisLabels(*m_chart, Qt::Vertical).back(), QStringLiteral("1"));
    // The first step ends it.
    m_samples.add(5, stepped(1).second, true);
    m_chart->redraw();
    QVERIFY(!ConvergenceChartProbe::showsNoRun(*m_chart));
    QVERIFY(ConvergenceChartProbe::noteText(*m_chart).isEmpty());
}

void TestConvergenceChart::axesAroundALoadedState_data()
{
    QTest::addColumn<qint64>("terms");
    QTest::addColumn<double>("value");
    QTest::newRow("two terms") << qint64(2) << 2.6666666666666665;
    QTest::newRow("665 terms") << qint64(665) << 3.1430964;
    QTest::newRow("1.787818e11 terms") << qint64(178781800000) << 3.14159265358420;
    QTest::newRow("largest tier") << (std::numeric_limits<qint64>::max() / 2 + 1) << 3.14159;
}

void TestConvergenceChart::axesAroundALoadedState()
{
    QFETCH(qint64, terms);
    QFETCH(double, value);
    const qint64 tier =
        terms == std::numeric_limits<qint64>::max() / 2 + 1 ? std::numeric_limits<qint64>::max() : 2 * terms - 1;
    QCOMPARE(termsSummed(tier).value_or(0), terms);
    m_samples.add(tier, value, false);
    m_chart->redraw();
    QVERIFY(!ConvergenceChartProbe::showsNoRun(*m_chart));
    QCOMPARE(ConvergenceChartProbe::pointCount(*m_chart), 1);
    const LogAxis &x = ConvergenceChartProbe::xAxis(*m_chart);
    // The state is a point inside the axis, which spans at least a decade around it.
    QVERIFY2(x.from < double(terms) && double(terms) < x.to,
             qPrintable(QStringLiteral("%1 .. %2").arg(x.from).arg(x.to)));
    QVERIFY(x.to >= 10 * x.from);
    const LogAxis &y = ConvergenceChartProbe::yAxis(*m_chart);
    QVERIFY(y.from <= piError(value) && piError(value) <= y.to);
    // Labels that read: none cut, none twice, at least three on each axis.
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        const QStringList labels = ConvergenceChartProbe::axisLabels(*m_chart, o);
        QVERIFY2(labels.size() >= 3, qPrintable(labels.join(u' ')));
        QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
        for (const QString &l : labels)
            QVERIFY2(!l.contains(QChar(0x2026)) && l.size() <= 6, qPrintable(l));
    }
}

void TestConvergenceChart::futureDottedOnFromTheLastSample()
{
    runFromStart(5000);
    const Forecast forecast = forecastRun(m_tier, m_value, 10);
    QVERIFY(forecast.points.size() > 10);
    m_chart->setFuture(forecast.points);
    settle();
    QLineSeries *error = line("ErrorLine"), *drift = line("DriftLine");
    QLineSeries *futureError = line("FutureErrorLine"), *futureDrift = line("FutureDriftLine");
    for (QLineSeries *l : {futureError, futureDrift}) {
        QCOMPARE(l->pen().style(), Qt::DotLine);
        QVERIFY(l->count() > 10);
        QVERIFY(l->count() <= m_chart->plotColumns());
        // It continues its own line, in its colour, with no legend entry of its own.
        const QList<QLegendMarker *> markers = m_chart->chart()->legend()->markers(l);
        QCOMPARE(markers.size(), 1);
        QVERIFY(!markers.front()->isVisible());
    }
    QCOMPARE(futureError->pen().color(), error->pen().color());
    QCOMPARE(futureDrift->pen().color(), drift->pen().color());
    QCOMPARE(futureError->points().front(), error->points().back());
    QCOMPARE(futureDrift->points().front(), drift->points().back());
    const FuturePoint &last = forecast.points.back();
    QCOMPARE(futureError->points().back(), logPoint(double(last.terms), last.error));
    QCOMPARE(futureDrift->points().back(), logPoint(double(last.terms), std::fabs(last.drift)));
    QVERIFY(ConvergenceChartProbe::xAxis(*m_chart).to >= double(last.terms));

    // No future, no dots; nor for a run started over.
    m_chart->setFuture({});
    settle();
    QCOMPARE(m_chart->futurePointCount(), 0);
    m_chart->setFuture(forecast.points);
    m_samples.clear();
    m_samples.add(1, 4, true);
    settle();
    QCOMPARE(m_chart->futurePointCount(), 0);
}

void TestConvergenceChart::pointingReadsTheValuesThere()
{
    runFromStart(100000);
    const Forecast forecast = forecastRun(m_tier, m_value, 10);
    QVERIFY(!forecast.points.empty());
    m_chart->setFuture(forecast.points);
    settle();
    const auto &samples = m_samples.samples();
    for (const RunSample &r : {samples[samples.size() / 3], samples[samples.size() / 2], samples.back()}) {
        const QString text = m_chart->hoverText(widgetPosition(logPoint(double(r.terms), piError(r.value))));
        const QStringList lines = text.split(u'\n');
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("Terms summed: ") + groupedText(r.terms));
        QCOMPARE(lines[1], QStringLiteral("error: ") + scientificText(piError(r.value), 2));
        QCOMPARE(lines[2], QStringLiteral("series error: ") + scientificText(r.seriesError, 2));
        QCOMPARE(lines[3], QStringLiteral("rounding drift: ") +
                               (*r.drift == 0 ? QStringLiteral("0") : scientificText(*r.drift, 2)));
        QCOMPARE(lines[4], QStringLiteral("1/terms: ") + scientificText(1.0 / double(r.terms), 2));
    }
    // Over the future, the forecast's values, said to be later.
    const FuturePoint &f = forecast.points[forecast.points.size() / 2];
    const QString later = m_chart->hoverText(widgetPosition(logPoint(double(f.terms), f.error)));
    QVERIFY2(later.startsWith(QStringLiteral("Terms summed: ") + groupedText(f.terms) +
                              QStringLiteral(" (later in this run)\nerror: ") + scientificText(f.error, 2)),
             qPrintable(later));
    // Outside the plot, nothing.
    QCOMPARE(m_chart->hoverText(QPointF(1, 1)), QString());
}

void TestConvergenceChart::theTagStaysWhileThePointerRests()
{
    // Five lines of numbers take a while to read: the tag stays while the pointer rests, as the
    // run goes on under it, and goes when the pointer moves off the plot or leaves the chart.
    runFromStart(100000);
    m_chart->scheduleRedraw();
    settle();
    m_window->resize(700, 480); // room beside the chart to move to
    m_window->activateWindow();
    QVERIFY(test::waitForActive(m_window.get())); // Qt shows help tags in the active window only
    QWindow *window = m_window->windowHandle();
    const auto &samples = m_samples.samples();
    const auto onPlot = [&](std::size_t i) {
        return widgetPosition(logPoint(double(samples[i].terms), piError(samples[i].value))).toPoint();
    };
    const auto inWindow = [&](QPoint inViewport) { return m_chart->viewport()->mapTo(m_window.get(), inViewport); };
    const QPoint rest = onPlot(samples.size() / 2);
    QTest::mouseMove(window, inWindow(rest));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), m_chart->hoverText(rest));
    QVERIFY(QToolTip::text().startsWith(QStringLiteral("Terms summed: ")));

    // Five seconds at rest while samples keep coming and the chart draws them.
    qint64 tier = m_tier;
    double value = m_value;
    QTimer run;
    connect(&run, &QTimer::timeout, this, [&] {
        std::tie(tier, value) = stepped(20000, tier, value);
        m_samples.add(tier, value, true);
        m_chart->scheduleRedraw();
    });
    run.start(100);
    const int before = ConvergenceChartProbe::drawCount(*m_chart);
    QTest::qWait(5000);
    run.stop();
    QVERIFY2(ConvergenceChartProbe::drawCount(*m_chart) > before + 5,
             qPrintable(QString::number(ConvergenceChartProbe::drawCount(*m_chart) - before)));
    QVERIFY(QToolTip::isVisible());
    settle();
    // The values there as drawn now.
    QTRY_COMPARE(QToolTip::text(), m_chart->hoverText(rest));

    // Moving on the plot reads the new place; off the plot, no tag.
    const QPoint elsewhere = onPlot(samples.size() / 5);
    QVERIFY(m_chart->hoverText(elsewhere) != m_chart->hoverText(rest));
    QTest::mouseMove(window, inWindow(elsewhere));
    QTRY_COMPARE(QToolTip::text(), m_chart->hoverText(elsewhere));
    QVERIFY(QToolTip::isVisible());
    QTest::mouseMove(window, inWindow(QPoint(2, 2)));
    QCOMPARE(m_chart->hoverText(QPoint(2, 2)), QString());
    QTRY_VERIFY(!QToolTip::isVisible());

    // Back on the plot, then out of the chart: gone.
    QTest::mouseMove(window, inWindow(rest));
    QTRY_VERIFY(QToolTip::isVisible());
    QTest::mouseMove(window, QPoint(690, 470));
    QVERIFY(!m_chart->geometry().contains(QPoint(690, 470)));
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestConvergenceChart::linesCanBeToldApart()
{
    runFromStart(5000);
    settle();
    QLineSeries *error = line("ErrorLine"), *series = line("SeriesErrorLine"), *drift = line("DriftLine"),
                *reference = line("ReferenceLine");
    const QList<QAbstractSeries *> drawingOrder = m_chart->chart()->series();
    // The error and the series error lie on each other until the drift shows, and both near
    // 1/terms: the series error thin over the error, 1/terms dashed over both.
    QVERIFY(series->pen().widthF() * 2 <= error->pen().widthF());
    QVERIFY(drawingOrder.indexOf(series) > drawingOrder.indexOf(error));
    QCOMPARE(reference->pen().style(), Qt::DashLine);
    // Over every line but the legend's key for the dotted ones, which draws nothing.
    QCOMPARE(drawingOrder.indexOf(reference), drawingOrder.size() - 2);
    QCOMPARE(drawingOrder.back(), line("LaterKey"));
    QCOMPARE(line("LaterKey")->count(), 0);
    QVERIFY(error->pen().color() != series->pen().color() && series->pen().color() != drift->pen().color());
    // Four legend entries, each with a name of its own and a tooltip of its own.
    QSet<QString> names, tips;
    int shown = 0;
    for (QLegendMarker *m : m_chart->chart()->legend()->markers()) {
        if (!m->isVisible())
            continue;
        ++shown;
        names << m->label();
        const QString tip = m_chart->lineToolTip(qobject_cast<QLineSeries *>(m->series()));
        QVERIFY2(tip.size() > 40, qPrintable(m->label()));
        tips << tip;
    }
    QCOMPARE(shown, 4);
    QCOMPARE(names.size(), 4);
    QCOMPARE(tips.size(), 4);
    QVERIFY(!m_chart->accessibleDescription().isEmpty());
}

void TestConvergenceChart::legendNamesEveryKindOfLine_data()
{
    QTest::addColumn<qint64>("passes");    // 0: no run yet
    QTest::addColumn<double>("apartFrom"); // terms from which the error parts from the series error
    QTest::addColumn<bool>("future");
    QTest::addColumn<bool>("inside"); // the note says the series error runs inside the error line
    constexpr double kNever = std::numeric_limits<double>::infinity();
    // 10^6 terms: six decades along the x axis.
    QTest::newRow("from the start") << qint64(250000) << kNever << false << true;
    QTest::newRow("from the start, the future dotted on") << qint64(250000) << kNever << true << true;
    QTest::newRow("apart in the last decade: inside for the most part") << qint64(250000) << 1e5 << true << true;
    QTest::newRow("apart after the first decade") << qint64(250000) << 10.0 << false << false;
    QTest::newRow("apart all along") << qint64(250000) << 0.0 << true << false;
    QTest::newRow("no run yet, a future given") << qint64(0) << kNever << true << false;
}

void TestConvergenceChart::legendNamesEveryKindOfLine()
{
    QFETCH(qint64, passes);
    QFETCH(double, apartFrom);
    QFETCH(bool, future);
    QFETCH(bool, inside);
    if (passes > 0)
        runFromStart(passes, apartFrom);
    else
        m_samples.add(1, 4, true);
    if (future) {
        const Forecast forecast = forecastRun(passes > 0 ? m_tier : 1, passes > 0 ? m_value : 4, 10);
        QVERIFY(!forecast.points.empty());
        m_chart->setFuture(forecast.points);
    }
    m_chart->scheduleRedraw();
    settle();
    const bool dotted = m_chart->futurePointCount() > 0;
    QCOMPARE(dotted, future && passes > 0);
    QStringList names{"error", "series error", "drift", "1/terms"};
    if (dotted)
        names << "later";
    QCOMPARE(ConvergenceChartProbe::legendNames(*m_chart), names);
    QCOMPARE(ConvergenceChartProbe::linesNote(*m_chart),
             inside ? QStringLiteral("series error runs inside the error line") : QString());
    m_chart->grab(); // laid out and painted as shown
    // Each name drawn whole, in one row, in order (Qt lays out an entry shown later only when told).
    qreal lastRight = 0;
    for (const QString &name : names) {
        const QRectF at = drawnText(name);
        QVERIFY2(!at.isEmpty(), qPrintable(name + QStringLiteral(" not drawn")));
        QVERIFY2(at.left() > lastRight && std::fabs(at.center().y() - drawnText(names.front()).center().y()) < 2,
                 qPrintable(name));
        lastRight = at.right();
    }
    if (dotted) {
        QCOMPARE(line("LaterKey")->pen().style(), Qt::DotLine);
        QCOMPARE(line("LaterKey")->count(), 0);
        QCOMPARE(m_chart->lineToolTip(line("LaterKey")), m_chart->lineToolTip(line("FutureErrorLine")));
    }
    if (inside) {
        // In the plot's top right corner, clear of the lines, which fall from its top left.
        const QRectF plot = m_chart->chart()->mapRectToScene(m_chart->chart()->plotArea());
        const QRectF at = drawnText(ConvergenceChartProbe::linesNote(*m_chart));
        QVERIFY2(plot.contains(at) && at.left() > plot.center().x() && at.bottom() < plot.center().y(),
                 qPrintable(QStringLiteral("the note at %1,%2").arg(at.x()).arg(at.y())));
    }
}

ZIRVO_BARE_TEST_MAIN(TestConvergenceChart)
#include "test_convergencechart.moc"

void TestConvergenceChart::axisTitleWholeAtTheSmallestSize_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("the desktop's font") << 1.0;
    QTest::newRow("a large font") << 1.6;
}

void TestConvergenceChart::axisTitleWholeAtTheSmallestSize()
{
    // Qt cuts the vertical axis's title to the plot's height; a larger font takes more of the
    // chart's height for the labels and the legend and leaves the plot less.
    QFETCH(qreal, scale);
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPointSizeF(font.pointSizeF() * scale);
    QApplication::setFont(font);
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    {
        QWidget window;
        auto *chart = new ConvergenceChart([this] { return &m_samples; }, &window);
        window.resize(chart->smallestSize());
        chart->resize(chart->smallestSize());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        const QList<QAbstractAxis *> y = chart->chart()->axes(Qt::Vertical);
        QVERIFY(!y.isEmpty());
        const int title = QFontMetrics(y.first()->titleFont()).horizontalAdvance(y.first()->titleText());
        QVERIFY2(chart->chart()->plotArea().height() >= title,
                 qPrintable(QStringLiteral("a plot %1 high for a title %2 long")
                                .arg(chart->chart()->plotArea().height())
                                .arg(title)));
    }
}
