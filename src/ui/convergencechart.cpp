#include "ui/convergencechart.h"

#include "core/numtext.h"
#include "ui/widgets/colours.h"

#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QToolTip>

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

// A picture of the chart for a file, which has to say on its own what it shows: a title over the
// chart, wrapped to its width, and the legend under it with every entry whole however narrow the
// window (the chart's own legend cuts its entries short to fit).
class ExportPicture {
public:
    ExportPicture(const QChartView *view, QChart *chart, const QString &title)
        : m_view(view), m_chart(chart), m_title(title)
    {
        const int width = view->viewport()->width();
        m_titleFont = chart->legend()->font();
        m_titleFont.setPointSizeF(m_titleFont.pointSizeF() / 0.85);
        m_titleFont.setBold(true);
        m_legendFont = chart->legend()->font();
        const QFontMetricsF titleMetrics(m_titleFont);
        m_titleRect =
            titleMetrics.boundingRect(QRectF(kMargin, kMargin, width - 2 * kMargin, 1e6), kTitleFlags, m_title);
        m_titleRect.setWidth(width - 2 * kMargin);
        const qreal chartTop = m_title.isEmpty() ? 0 : std::ceil(m_titleRect.bottom() + kMargin);

        // The scene as on screen, without the legend where it is a strip at the bottom.
        m_source = view->mapToScene(view->viewport()->rect()).boundingRect();
        QLegend *legend = chart->legend();
        if (legend->isVisible() && legend->alignment() == Qt::AlignBottom) {
            const qreal top = chart->mapToScene(legend->geometry().topLeft()).y();
            if (top > m_source.top() && top < m_source.bottom())
                m_source.setBottom(top);
        }
        // On whole pixels, so that the chart is drawn as it is on screen.
        m_target = QRectF(QPointF(0, chartTop), m_source.size());

        // The entries in rows, as many to a row as fit.
        const QFontMetricsF fm(m_legendFont);
        // On whole pixels too: a text drawn a fraction lower is drawn a little differently.
        const qreal row = std::ceil(fm.height() + kGap);
        qreal x = kMargin, y = std::ceil(m_target.bottom() + kMargin / 2);
        for (QLegendMarker *marker : legend->markers()) {
            if (!marker->isVisible() || marker->label().isEmpty())
                continue;
            const qreal entry = kSample + kGap + fm.horizontalAdvance(marker->label());
            if (x > kMargin && x + entry > width - kMargin) {
                x = kMargin;
                y += row;
            }
            // A line's marker has a pen of its own; the line's is the one drawn.
            const auto *line = qobject_cast<const QLineSeries *>(marker->series());
            m_entries.push_back({marker->label(), line ? line->pen() : QPen(marker->brush(), 2), QPointF(x, y)});
            x += entry + 2 * kSample / 3;
        }
        const qreal bottom = m_entries.empty() ? m_target.bottom() : y + fm.height();
        m_size = QSize(width, int(std::ceil(bottom + kMargin)));
    }

    QSize size() const { return m_size; }

    void paint(QPainter &painter) const
    {
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(m_size)), m_chart->backgroundBrush());
        const QColor text = m_chart->legend()->labelColor();
        painter.setPen(text);
        painter.setFont(m_titleFont);
        painter.drawText(m_titleRect, kTitleFlags, m_title);

        // The chart's own legend stays out of it, wherever it is, without laying the chart out
        // again.
        QLegend *legend = m_chart->legend();
        const qreal opacity = legend->opacity();
        legend->setOpacity(0);
        m_view->scene()->render(&painter, m_target, m_source);
        legend->setOpacity(opacity);

        painter.setFont(m_legendFont);
        const QFontMetricsF fm(m_legendFont);
        for (const Entry &e : m_entries) {
            QPen pen = e.pen;
            pen.setWidthF(std::min(pen.widthF(), 4.0));
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            const qreal middle = e.at.y() + fm.height() / 2;
            painter.drawLine(QPointF(e.at.x(), middle), QPointF(e.at.x() + kSample, middle));
            painter.setPen(text);
            painter.drawText(QPointF(e.at.x() + kSample + kGap, e.at.y() + fm.ascent()), e.label);
        }
    }

private:
    static constexpr qreal kMargin = 8;
    static constexpr qreal kSample = 24; // the length of a line's sample in the legend
    static constexpr qreal kGap = 4;
    static constexpr int kTitleFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    struct Entry {
        QString label;
        QPen pen;
        QPointF at;
    };
    const QChartView *m_view;
    QChart *m_chart;
    QString m_title;
    QFont m_titleFont, m_legendFont;
    QRectF m_titleRect, m_source, m_target;
    std::vector<Entry> m_entries;
    QSize m_size;
};

// Qt writes a text as one SVG text per run of one script, placed by its own fonts' widths: where
// a reader's fonts are wider or narrower, a minus sign before a Greek letter shows a gap or an
// overlap. Runs that continue one another (the same look, one baseline, each beginning where the
// one before ends) are written as one text, which a reader lays out whole.
QByteArray wholeSvgTexts(const QByteArray &svg, QPaintDevice *generator)
{
    static const QRegularExpression text(
        QStringLiteral("<text ([^>]*?) x=\"([-0-9.e+]+)\" y=\"([-0-9.e+]+)\" ([^>]*)>([^<]*)</text>"));
    static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
    static const QRegularExpression points(QStringLiteral("font-size=\"([0-9.]+)\""));
    static const QRegularExpression weight(QStringLiteral("font-weight=\"([0-9]+)\""));
    const QString in = QString::fromUtf8(svg);
    QString out;
    out.reserve(in.size());
    qsizetype copied = 0;
    struct Run {
        qsizetype start = -1;
        QString before, after, content;
        double x = 0, y = 0, end = 0;
    } run;
    const auto flush = [&] {
        if (run.start < 0)
            return;
        out += QStringLiteral("<text %1 x=\"%2\" y=\"%3\" %4>%5</text>")
                   .arg(run.before, QString::number(run.x), QString::number(run.y), run.after, run.content);
        run.start = -1;
    };
    for (auto it = text.globalMatch(in); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString before = m.captured(1), after = m.captured(4), content = m.captured(5);
        const double x = m.captured(2).toDouble(), y = m.captured(3).toDouble();
        // The generator writes a font's point size, and lays its texts out at its own resolution.
        QFont font(family.match(after).captured(1));
        font.setPointSizeF(std::max(1.0, points.match(after).captured(1).toDouble()));
        font.setWeight(QFont::Weight(std::clamp(weight.match(after).captured(1).toInt(), 1, 1000)));
        font.setItalic(after.contains(QLatin1String("font-style=\"italic\"")));
        QString plain = content;
        plain.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        const double advance = QFontMetricsF(font, generator).horizontalAdvance(plain);
        const bool between = in.mid(copied, m.capturedStart() - copied).trimmed().isEmpty();
        const bool continues = run.start >= 0 && between && before == run.before && after == run.after && y == run.y &&
                               std::fabs(x - run.end) <= 0.2 * font.pointSizeF() + 1;
        if (continues) {
            run.content += content;
            run.end = x + advance;
        } else {
            flush();
            out += in.mid(copied, m.capturedStart() - copied);
            run = {m.capturedStart(), before, after, content, x, y, x + advance};
        }
        copied = m.capturedEnd();
    }
    flush();
    out += in.mid(copied);
    return out.toUtf8();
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

QString distanceText(double d)
{
    return scientificText(d, 2);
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
    setAccessibleDescription(
        tr("The error of the approximation, the series error of the exact sum and the rounding drift, each as a "
           "distance from \u03c0, with 1/terms for comparison; dotted on, what the run will reach later. "
           "Point at the chart for the values there."));
    // At least as wide as the legend whole, in whatever language it is: each entry a marker and
    // its text, with Qt's spacing around (the legend has no size of its own until it is laid out).
    const QFontMetrics legendMetrics(m_chart->legend()->font());
    int legend = 2 * kChartMargin + 40;
    for (const QLineSeries *series : {m_errorLine, m_seriesErrorLine, m_driftLine, m_reference})
        legend += legendMetrics.horizontalAdvance(series->name()) + legendMetrics.height() + 24;
    m_smallest = kSmallest.expandedTo(QSize(legend, 0));
    setMinimumSize(m_smallest);
    followPalette(parent, m_chart);

    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(3 * kRedrawInterval);
    connect(&m_settleTimer, &QTimer::timeout, this, &ConvergenceChart::settle);
    m_redrawTimer.setSingleShot(true);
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
    m_driftLine = line(tr("rounding drift"), QColor(0x8e, 0x3c, 0xb0), 1.8);
    // Close to both of them too: dashed, over them, so all three show where they meet.
    m_reference = line(tr("1/terms"), QColor(0xd0, 0x50, 0x20), 1.2, Qt::DashLine);
    m_futureError = line(tr("error later"), QColor(0x1f, 0x5f, 0xbf), 2.5, Qt::DotLine);
    m_futureDrift = line(tr("rounding drift later"), QColor(0x8e, 0x3c, 0xb0), 2.0, Qt::DotLine);
    m_errorLine->setObjectName(QStringLiteral("ErrorLine"));
    m_seriesErrorLine->setObjectName(QStringLiteral("SeriesErrorLine"));
    m_driftLine->setObjectName(QStringLiteral("DriftLine"));
    m_reference->setObjectName(QStringLiteral("ReferenceLine"));
    m_futureError->setObjectName(QStringLiteral("FutureErrorLine"));
    m_futureDrift->setObjectName(QStringLiteral("FutureDriftLine"));
    // In drawing order, each over the ones before.
    for (QLineSeries *s : {m_errorLine, m_futureError, m_seriesErrorLine, m_driftLine, m_futureDrift, m_reference})
        m_chart->addSeries(s);
    QLegend *legend = m_chart->legend();
    // The legend in reading order; the future lines continue lines that have entries already.
    for (QLegendMarker *m : legend->markers()) {
        m->setVisible(m->series() != m_futureError && m->series() != m_futureDrift);
        connect(m, &QLegendMarker::hovered, this, &ConvergenceChart::showLineToolTip);
    }
}

QList<QLineSeries *> ConvergenceChart::lines() const
{
    return {m_errorLine, m_seriesErrorLine, m_driftLine, m_reference, m_futureError, m_futureDrift};
}

QString ConvergenceChart::lineToolTip(const QLineSeries *line) const
{
    if (line == m_errorLine)
        return tr("Error: how far the approximation shown is from \u03c0, |approximation \u2212 \u03c0|.");
    if (line == m_seriesErrorLine)
        return tr("Series error: how far S\u2099, the exact sum of the first n terms, is from \u03c0, |S\u2099 \u2212 "
                  "\u03c0|. What the series itself still lacks, with no rounding at all.");
    if (line == m_driftLine)
        return tr("Rounding drift: the size of approximation \u2212 S\u2099, what the double arithmetic added on "
                  "the way (the readout gives its sign). Only for a calculation run from the start.");
    if (line == m_reference)
        return tr("1 divided by the terms summed, for comparison: the series error shrinks about as fast.");
    if (line == m_futureError || line == m_futureDrift)
        return tr("Dotted: what this run will reach later, worked out ahead exactly as the steps will give it.");
    return {};
}

void ConvergenceChart::showLineToolTip(bool hovering)
{
    auto *marker = qobject_cast<QLegendMarker *>(sender());
    m_legendHovered = hovering;
    if (!marker || !hovering) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(QCursor::pos(), lineToolTip(qobject_cast<QLineSeries *>(marker->series())), this);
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
    for (QLineSeries *s : lines()) {
        s->attachAxis(m_x);
        s->attachAxis(m_y);
    }
}

void ConvergenceChart::createNote()
{
    m_note = new QGraphicsSimpleTextItem(tr("No run yet: press Calculate"), m_chart);
    m_note->setZValue(10);
    m_note->setVisible(false);
}

void ConvergenceChart::placeNote()
{
    m_note->setBrush(palette().color(QPalette::Text));
    const QRectF plot = m_chart->plotArea();
    const QRectF text = m_note->boundingRect();
    m_note->setPos(plot.center() - QPointF(text.width() / 2, text.height() / 2));
    m_note->setVisible(m_noRun);
}

QString ConvergenceChart::noteText() const
{
    return m_note->isVisible() ? m_note->text() : QString();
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

int ConvergenceChart::pointCount() const
{
    return int(m_errorLine->count());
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

bool ConvergenceChart::showsNoRun() const
{
    return m_noRun;
}

QStringList ConvergenceChart::axisLabels(Qt::Orientation orientation) const
{
    return (orientation == Qt::Horizontal ? m_x : m_y)->categoriesLabels();
}

void ConvergenceChart::setFuture(std::vector<FuturePoint> future)
{
    m_future = std::move(future);
    m_drawnRevision = ~std::uint64_t(0); // the samples may be the same: draw again regardless
    scheduleRedraw();
}

void ConvergenceChart::scheduleRedraw()
{
    // Placing and painting the points costs time in proportion to their number, and a fastest
    // run brings new samples every frame: draw at most every kRedrawInterval, once for all the
    // samples taken in between.
    const RunSamples *run = m_source();
    if (!run || m_redrawTimer.isActive() || run->revision() == m_drawnRevision)
        return;
    const qint64 since = m_lastDrawn.isValid() ? m_lastDrawn.elapsed() : kRedrawInterval;
    m_redrawTimer.start(int(std::clamp<qint64>(kRedrawInterval - since, 0, kRedrawInterval)));
}

void ConvergenceChart::redraw()
{
    m_redrawTimer.stop();
    const RunSamples *run = m_source();
    if (!run || run->revision() == m_drawnRevision)
        return;
    m_drawnRevision = run->revision();
    // Smoothing the lines' edges costs most of a repaint: while they move at every drawing, they
    // are drawn plain, and smooth again once they have stood still a moment.
    const bool moving = m_lastDrawn.isValid() && m_lastDrawn.elapsed() < 3 * kRedrawInterval;
    if (moving) {
        setRenderHint(QPainter::Antialiasing, false);
        m_settleTimer.start();
    }
    draw(*run, !moving);
    m_lastDrawn.start();
    ++m_drawCount;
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
            return;
        }
    }
    m_inexact = false;
    m_drawnColumns = columns;
    m_drawnYLabels = mostYLabels();
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i]->replace(points[i]);
    m_reference->replace(QList<QPointF>{QPointF(xFrom, -xFrom), QPointF(xTo, -xTo)});
    placeNote();
}

void ConvergenceChart::settle()
{
    // The lines as they are, to the last sample, once they stand still.
    if (m_inexact) {
        if (const RunSamples *run = m_source())
            draw(*run, true);
    }
    setRenderHint(QPainter::Antialiasing, true);
}

bool ConvergenceChart::redrawPending() const
{
    return m_redrawTimer.isActive() || (m_inexact && m_settleTimer.isActive());
}

bool ConvergenceChart::smooth() const
{
    return renderHints().testFlag(QPainter::Antialiasing);
}

QString ConvergenceChart::hoverText(QPointF at) const
{
    if (m_drawn.empty() || m_noRun)
        return {};
    const QPointF inChart = m_chart->mapFromScene(viewportTransform().inverted().map(at));
    if (!m_chart->plotArea().contains(inChart))
        return {};
    const double terms = std::pow(10.0, m_chart->mapToValue(inChart, m_errorLine).x());
    // The nearest drawn point along the log axis.
    auto it =
        std::lower_bound(m_drawn.begin(), m_drawn.end(), terms, [](const Drawn &d, double t) { return d.terms < t; });
    if (it == m_drawn.end() || (it != m_drawn.begin() && std::log10(terms) - std::log10(std::prev(it)->terms) <
                                                             std::log10(it->terms) - std::log10(terms)))
        it = std::prev(it);
    const Drawn &d = *it;
    QStringList lines;
    lines << (d.future ? tr("Terms summed: %1 (later in this run)") : tr("Terms summed: %1"))
                 .arg(groupedText(static_cast<std::int64_t>(d.terms)));
    lines << tr("error: %1").arg(distanceText(d.error));
    lines << tr("series error: %1").arg(distanceText(d.seriesError));
    if (d.drift)
        lines << tr("rounding drift: %1").arg(*d.drift == 0 ? QStringLiteral("0") : distanceText(*d.drift));
    lines << tr("1/terms: %1").arg(distanceText(1.0 / d.terms));
    return lines.join(u'\n');
}

void ConvergenceChart::mouseMoveEvent(QMouseEvent *event)
{
    QChartView::mouseMoveEvent(event);
    // The legend's entries say what their lines are; elsewhere the plot says what is there.
    if (m_legendHovered)
        return;
    const QString text = hoverText(event->position());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), text, this);
}

void ConvergenceChart::changeEvent(QEvent *event)
{
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        placeNote(); // in the text's colour of the new palette
}

void ConvergenceChart::leaveEvent(QEvent *event)
{
    QChartView::leaveEvent(event);
    QToolTip::hideText();
}

QImage ConvergenceChart::image(const QString &title) const
{
    const ExportPicture picture(this, m_chart, title);
    QImage image(picture.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2, 2);
    picture.paint(painter);
    return image;
}

bool ConvergenceChart::writeSvg(QIODevice *device, const QString &title) const
{
    const ExportPicture picture(this, m_chart, title);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    const QSize size = picture.size();
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(title);
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    picture.paint(painter);
    if (!painter.end())
        return false;
    const QByteArray whole = wholeSvgTexts(bytes, &svg);
    return device->write(whole) == whole.size();
}

} // namespace zirvo
