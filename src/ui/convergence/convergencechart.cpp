// SPDX-License-Identifier: MIT
#include "ui/convergence/convergencechart.h"

#include "ui/widgets/colours.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace zirvo {

namespace {

// Budgets of labelled ticks: the x axis has less room for its labels than the y axis.
constexpr int kMostXLabels = 7;
constexpr int kMostYLabels = 10;
constexpr int kChartMargin = 4;

// The chart plots log10 of its numbers on linear axes and labels them where the numbers are,
// so that every axis has ticks to read whatever its span (a log axis labels powers of its base
// only, none at all within a decade).
void setLogAxis(QCategoryAxis *axis, const LogAxis &log)
{
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
    const double from = std::log10(log.from);
    const double to = std::log10(log.to);
    axis->setRange(from, to);
    // Below the first tick, so that the first category ends on it.
    axis->setStartValue(from - 1);
    for (const LogAxisTick &t : log.ticks)
        axis->append(t.label, std::log10(t.value));
}

bool sameAxis(const LogAxis &a, const LogAxis &b)
{
    if (a.from != b.from || a.to != b.to || a.ticks.size() != b.ticks.size())
        return false;
    for (std::size_t i = 0; i < a.ticks.size(); ++i) {
        if (a.ticks[i].value != b.ticks[i].value || a.ticks[i].label != b.ticks[i].label)
            return false;
    }
    return true;
}

// The chart in the window's colours, now and whenever the desktop's change: its background, texts
// and grid from the palette, its lines in their hues, made lighter on a dark chart until they
// stand out (3:1) from it.
void followPalette(QWidget *window, QChart *chart)
{
    const auto colour = [window, chart = QPointer<QChart>(chart)] {
        if (!chart)
            return;
        const QPalette p = window->palette();
        const QColor back = p.color(QPalette::Base), text = p.color(QPalette::Text);
        chart->setBackgroundBrush(back);
        chart->setBackgroundPen(Qt::NoPen);
        chart->legend()->setLabelColor(text);
        const bool dark = isDark(back);
        // A fifth of the way from the background to the text.
        const QColor grid = QColor::fromRgbF(back.redF() + (text.redF() - back.redF()) * 0.2f,
                                             back.greenF() + (text.greenF() - back.greenF()) * 0.2f,
                                             back.blueF() + (text.blueF() - back.blueF()) * 0.2f);
        for (QAbstractAxis *a : chart->axes()) {
            a->setLabelsColor(text);
            a->setTitleBrush(text);
            a->setLinePenColor(text);
            a->setGridLineColor(dark ? grid : QColor(0xe4, 0xe4, 0xe4));
        }
        for (QAbstractSeries *s : chart->series()) {
            auto *line = qobject_cast<QLineSeries *>(s);
            if (!line)
                continue;
            if (!line->property("designColour").isValid())
                line->setProperty("designColour", line->pen().color());
            const QColor design = line->property("designColour").value<QColor>();
            QPen pen = line->pen();
            pen.setColor(dark ? standingOut(design, back, kGraphicContrast) : design);
            line->setPen(pen);
        }
    };
    colour();
    struct Follower : QObject {
        Follower(QObject *parent, std::function<void()> f) : QObject(parent), apply(std::move(f)) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::PaletteChange)
                apply();
            return false;
        }
        std::function<void()> apply;
    };
    window->installEventFilter(new Follower(window, colour));
}

QLineSeries *line(const QString &name, QColor colour, qreal width, Qt::PenStyle style = Qt::SolidLine)
{
    auto *series = new QLineSeries;
    series->setName(name);
    QPen pen(colour);
    pen.setWidthF(width);
    pen.setStyle(style);
    // Square ends: a dotted line of round dots at a small width reads as a solid one.
    pen.setCapStyle(style == Qt::DotLine ? Qt::FlatCap : Qt::SquareCap);
    series->setPen(pen);
    return series;
}

// Keeps no more points than there are columns of pixels across the plot: of the points falling in
// one column the last, and the first point of the line whatever its column. The points are in
// growing order of x, from `from` to `to` across the plot.
QList<QPointF> onePerColumn(const QList<QPointF> &points, double from, double to, int columns)
{
    if (points.size() <= 2 || columns < 2 || !(to > from))
        return points;
    // columns - 1 bins, and the first point besides: at most `columns` in all.
    const double scale = (columns - 1) / (to - from);
    auto column = [&](double x) { return int(std::floor((x - from) * scale)); };
    QList<QPointF> kept;
    kept.reserve(std::min<qsizetype>(points.size(), columns));
    kept.append(points.front());
    int last = column(points.front().x());
    for (qsizetype i = 1; i < points.size(); ++i) {
        const int c = column(points[i].x());
        if (c == last && kept.size() >= 2)
            kept.back() = points[i];
        else
            kept.append(points[i]);
        last = c;
    }
    return kept;
}

// The two lines are drawn on the same pixels: as many points, none moved by half a pixel or more.
// Per is pixels a unit of the chart's values, across and up.
bool samePixels(const QList<QPointF> &a, const QList<QPointF> &b, double perX, double perY)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i].x() - b[i].x()) * perX >= 0.5 || std::fabs(a[i].y() - b[i].y()) * perY >= 0.5)
            return false;
    }
    return true;
}

// Widens a span narrower than a decade to one around its middle, never below `least`: a single
// point or a few close ones get an axis of numbers that read, not a sliver of six digits.
void atLeastADecade(double &lo, double &hi, double least)
{
    if (!(lo > 0) || !(hi > 0) || !std::isfinite(lo) || !std::isfinite(hi) || hi >= 10 * lo)
        return;
    const double middle = std::sqrt(lo * hi);
    lo = std::max(least, std::min(lo, middle / std::sqrt(10.0)));
    hi = std::min(kLogAxisMost, std::max(hi, lo * 10));
}

} // namespace

// Given its chart from the start: a view made without one makes a chart of its own, which
// setChart() would let go of without deleting.
ConvergenceChart::ConvergenceChart(Source source, QWidget *parent)
    : QChartView(new QChart, parent), m_source(std::move(source))
{
    m_chart = chart();
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    // Each entry shows its line's own pen, dashed or solid, so that no two markers look alike.
    m_chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    // A little smaller, as the axes' labels are: all four entries fit under the smallest chart.
    QFont legendFont = m_chart->legend()->font();
    legendFont.setPointSizeF(legendFont.pointSizeF() * 0.85);
    m_chart->legend()->setFont(legendFont);
    m_chart->setMargins(QMargins(kChartMargin, kChartMargin, kChartMargin, kChartMargin));
    createLines();
    createAxes();
    createNote();
    setObjectName(QStringLiteral("ConvergenceChart"));
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setAccessibleName(tr("Error of the approximation against the terms summed, both scales logarithmic"));
    m_about = tr("The error of the approximation, the series error of the exact sum and the rounding drift, each as "
                 "a distance from \u03c0, with 1/terms for comparison; dotted on, what the run will reach later. "
                 "Point at the chart for the values there.");
    setAccessibleDescription(m_about);
    // At least as wide as the legend whole at its widest, in whatever language it is: each entry a
    // marker and its text, with Qt's spacing around (the legend has no size of its own until it is
    // laid out).
    const QFontMetrics legendMetrics(m_chart->legend()->font());
    int legend = 2 * kChartMargin + 40;
    for (const QString &name :
         {m_errorLine->name(), m_seriesErrorLine->name(), m_driftLine->name(), m_reference->name(), m_laterKey->name()})
        legend += legendMetrics.horizontalAdvance(name) + legendMetrics.height() + 24;
    m_smallest = kSmallest.expandedTo(QSize(legend, 0));
    // And as high as the y axis's title whole, which Qt cuts to the plot's height: laid out once
    // at that size, the rest of the chart's height is what the plot does not get.
    m_chart->resize(m_smallest);
    if (QGraphicsLayout *layout = m_chart->layout())
        layout->activate();
    const qreal besidePlot = m_smallest.height() - m_chart->plotArea().height();
    const int title = QFontMetrics(m_y->titleFont()).horizontalAdvance(m_y->titleText()) + 2 * kChartMargin;
    if (besidePlot > 0 && besidePlot < m_smallest.height())
        m_smallest.setHeight(std::max(m_smallest.height(), int(std::ceil(besidePlot)) + title));
    setMinimumSize(m_smallest);
    followPalette(parent, m_chart);

    m_settleTimer.setSingleShot(true); // started with three redraw intervals as the lines move
    connect(&m_settleTimer, &QTimer::timeout, this, &ConvergenceChart::settle);
    m_redrawTimer.setSingleShot(true);
    // Never early: a coarse timer may fire 5 % before its time, and drawings would then come a
    // little more often than the interval allows.
    m_redrawTimer.setTimerType(Qt::PreciseTimer);
    m_redrawTimer.setObjectName(QStringLiteral("ChartRedrawTimer"));
    connect(&m_redrawTimer, &QTimer::timeout, this, &ConvergenceChart::redraw);
    connect(m_chart, &QChart::plotAreaChanged, this, &ConvergenceChart::plotAreaChanged);
    redraw();
}

void ConvergenceChart::createLines()
{
    // Named as the readouts that give their last values, short enough for all four to fit under
    // the smallest chart; what each is, the legend says when pointed at.
    m_errorLine = line(tr("error"), QColor(0x1f, 0x5f, 0xbf), 4.0);
    // It follows the error line until the drift shows: drawn thin on top, inside it.
    m_seriesErrorLine = line(tr("series error"), QColor(0x7c, 0xe0, 0x8c), 1.4);
    m_driftLine = line(tr("drift"), QColor(0x8e, 0x3c, 0xb0), 1.8);
    // Close to both of them too: dashed, over them, so all three show where they meet.
    m_reference = line(tr("1/terms"), QColor(0xd0, 0x50, 0x20), 1.2, Qt::DashLine);
    m_futureError = line(tr("error later"), QColor(0x1f, 0x5f, 0xbf), 2.5, Qt::DotLine);
    m_futureDrift = line(tr("rounding drift later"), QColor(0x8e, 0x3c, 0xb0), 2.0, Qt::DotLine);
    // Both dotted lines are later values of their solid ones, in their colours: the legend names
    // the dots, in neither colour, in a word (the smallest chart has room for little more).
    m_laterKey = line(tr("later"), QColor(0x60, 0x60, 0x60), 2.0, Qt::DotLine);
    m_errorLine->setObjectName(QStringLiteral("ErrorLine"));
    m_seriesErrorLine->setObjectName(QStringLiteral("SeriesErrorLine"));
    m_driftLine->setObjectName(QStringLiteral("DriftLine"));
    m_reference->setObjectName(QStringLiteral("ReferenceLine"));
    m_futureError->setObjectName(QStringLiteral("FutureErrorLine"));
    m_futureDrift->setObjectName(QStringLiteral("FutureDriftLine"));
    m_laterKey->setObjectName(QStringLiteral("LaterKey"));
    // In drawing order, each over the ones before; the key last, its legend entry after the others.
    for (QLineSeries *s :
         {m_errorLine, m_futureError, m_seriesErrorLine, m_driftLine, m_futureDrift, m_reference, m_laterKey})
        m_chart->addSeries(s);
    QLegend *legend = m_chart->legend();
    // The legend in reading order; the future lines continue lines that have entries already, and
    // the key names them while they are drawn.
    for (QLegendMarker *m : legend->markers()) {
        m->setVisible(m->series() != m_futureError && m->series() != m_futureDrift && m->series() != m_laterKey);
        connect(m, &QLegendMarker::hovered, this, &ConvergenceChart::showLineToolTip);
    }
}

QList<QLineSeries *> ConvergenceChart::lines() const
{
    return {m_errorLine, m_seriesErrorLine, m_driftLine, m_reference, m_futureError, m_futureDrift};
}

void ConvergenceChart::createAxes()
{
    m_x = new QCategoryAxis;
    m_x->setTitleText(tr("terms summed"));
    m_y = new QCategoryAxis;
    m_y->setTitleText(tr("distance from \u03c0"));
    for (QCategoryAxis *a : {m_x, m_y}) {
        a->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // Qt sizes a category axis's labels by the room between its categories, which on a
        // vertical axis is their height: every label would be cut to an ellipsis.
        a->setTruncateLabels(false);
        a->setGridLinePen(QPen(QColor(0xe4, 0xe4, 0xe4), 1));
    }
    m_chart->addAxis(m_x, Qt::AlignBottom);
    m_chart->addAxis(m_y, Qt::AlignLeft);
    QList<QLineSeries *> all = lines();
    all << m_laterKey;
    for (QLineSeries *s : all) {
        s->attachAxis(m_x);
        s->attachAxis(m_y);
    }
}

void ConvergenceChart::plotAreaChanged()
{
    placeNote();
    // Wider or narrower, the lines have room for more or fewer points; higher or lower, the y axis
    // for more or fewer labels.
    if (plotColumns() != m_drawnColumns || mostYLabels() != m_drawnYLabels) {
        m_drawnRevision = ~std::uint64_t(0);
        scheduleRedraw();
    }
}

int ConvergenceChart::futurePointCount() const
{
    return int(m_futureError->count() + m_futureDrift->count());
}

int ConvergenceChart::mostYLabels() const
{
    // QtCharts leaves out labels that would touch, so a squeezed chart would name some decades
    // and not others: no more than stand apart on the plot's height.
    const qreal plot = m_chart->plotArea().height();
    const int line = QFontMetrics(m_y->labelsFont()).height();
    if (plot <= 1 || line <= 0)
        return kMostYLabels;
    return std::clamp(int(plot / (1.5 * line)), 2, kMostYLabels);
}

int ConvergenceChart::plotColumns() const
{
    const int plot = int(std::floor(m_chart->plotArea().width()));
    // Before its first layout the chart has no plot yet: its width is the most there will be.
    return plot > 1 ? plot : std::max(2, width());
}

void ConvergenceChart::draw(const RunSamples &run, bool exact)
{
    const std::vector<RunSample> &samples = run.samples();
    // Before the first step, and after Start Over, the state is the series' first term alone.
    m_noRun = std::all_of(samples.begin(), samples.end(), [](const RunSample &p) { return p.terms <= 1; });

    m_drawn.clear();
    m_drawn.reserve(samples.size() + m_future.size());
    for (const RunSample &p : samples)
        m_drawn.push_back({static_cast<double>(p.terms), piError(p.value), p.seriesError, p.drift, false});
    // The future goes on from the last sample: the points beyond it, of the run it belongs to.
    const bool future = !m_noRun && !samples.empty();
    m_futureFrom = m_drawn.size();
    if (future) {
        const double last = m_drawn.back().terms;
        const bool drift = m_drawn.back().drift.has_value();
        for (const FuturePoint &f : m_future) {
            if (static_cast<double>(f.terms) > last)
                m_drawn.push_back({static_cast<double>(f.terms), f.error, f.seriesError,
                                   drift ? std::optional<double>(f.drift) : std::nullopt, true});
        }
    }

    LogAxis x, y;
    if (m_noRun) {
        x = logAxis(1, 1e3, kMostXLabels);
        y = logAxis(1e-4, 1, mostYLabels());
    } else {
        double xLow = m_drawn.front().terms, xHigh = m_drawn.back().terms;
        atLeastADecade(xLow, xHigh, 1);
        x = logAxis(xLow, xHigh, kMostXLabels);
        // The reference line across the whole x axis is part of what there is to see.
        double yLow = 1.0 / x.to, yHigh = 1.0 / x.from;
        for (const Drawn &d : m_drawn) {
            for (double v : {d.error, d.seriesError, d.drift ? std::fabs(*d.drift) : 0.0}) {
                if (v > 0 && std::isfinite(v)) {
                    yLow = std::min(yLow, v);
                    yHigh = std::max(yHigh, v);
                }
            }
        }
        y = logAxis(yLow, yHigh, mostYLabels());
    }
    const bool axesMoved = !m_axesSet || !sameAxis(x, m_xAxis) || !sameAxis(y, m_yAxis);
    // New labels lay the chart out again, which costs more than the lines: only when they change.
    if (!sameAxis(x, m_xAxis) || !m_axesSet) {
        setLogAxis(m_x, x);
        // The last label is centred on the axis's end: the chart leaves room for its right half
        // inside its card.
        const QFontMetrics fm(m_x->labelsFont());
        const int half = x.ticks.empty() ? 0 : (fm.horizontalAdvance(x.ticks.back().label) + 1) / 2;
        QMargins margins = m_chart->margins();
        margins.setRight(std::max(kChartMargin, half + kChartMargin));
        m_chart->setMargins(margins);
    }
    if (!sameAxis(y, m_yAxis) || !m_axesSet)
        setLogAxis(m_y, y);
    m_xAxis = x;
    m_yAxis = y;
    m_axesSet = true;

    // Each line as log10 of its numbers; a zero or non-finite one has no place on a log axis.
    const std::size_t split = future ? m_futureFrom : m_drawn.size();
    QList<QPointF> error, series, drift, futureError, futureDrift;
    auto add = [](QList<QPointF> &line, double terms, double v) {
        if (v > 0 && std::isfinite(v))
            line.append(QPointF(std::log10(terms), std::log10(v)));
    };
    for (std::size_t i = 0; i < m_drawn.size(); ++i) {
        const Drawn &d = m_drawn[i];
        const bool later = i >= split;
        // The dotted lines start where the solid ones end.
        const bool joint = future && split < m_drawn.size() && i + 1 == split;
        if (!later) {
            add(error, d.terms, d.error);
            add(series, d.terms, d.seriesError);
            if (d.drift)
                add(drift, d.terms, std::fabs(*d.drift));
        }
        if (later || joint) {
            add(futureError, d.terms, d.error);
            if (d.drift)
                add(futureDrift, d.terms, std::fabs(*d.drift));
        }
    }
    const double xFrom = std::log10(m_xAxis.from), xTo = std::log10(m_xAxis.to);
    const int columns = plotColumns();
    const std::array<QLineSeries *, 5> lines{m_errorLine, m_seriesErrorLine, m_driftLine, m_futureError, m_futureDrift};
    const std::array<QList<QPointF>, 5> points{
        onePerColumn(error, xFrom, xTo, columns), onePerColumn(series, xFrom, xTo, columns),
        onePerColumn(drift, xFrom, xTo, columns), onePerColumn(futureError, xFrom, xTo, columns),
        onePerColumn(futureDrift, xFrom, xTo, columns)};
    // Late in a fast run a tenth of a second moves the lines' ends by less than a pixel: a new
    // picture the same as the old is not worth its painting. The exact one follows when they stop.
    if (!exact && !axesMoved && columns == m_drawnColumns) {
        const double yFrom = std::log10(m_yAxis.from), yTo = std::log10(m_yAxis.to);
        const double perX = columns / (xTo - xFrom);
        const double perY = m_chart->plotArea().height() / (yTo - yFrom);
        bool same = true;
        for (std::size_t i = 0; same && i < lines.size(); ++i)
            same = samePixels(lines[i]->points(), points[i], perX, perY);
        if (same) {
            m_inexact = true;
            followTip();
            return;
        }
    }
    m_inexact = false;
    m_drawnColumns = columns;
    m_drawnYLabels = mostYLabels();
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i]->replace(points[i]);
    m_reference->replace(QList<QPointF>{QPointF(xFrom, -xFrom), QPointF(xTo, -xTo)});
    const double yFrom = std::log10(m_yAxis.from), yTo = std::log10(m_yAxis.to);
    nameLines(yTo > yFrom ? m_chart->plotArea().height() / (yTo - yFrom) : 0);
    placeNote();
    followTip();
}

} // namespace zirvo
