#include "ui/convergencechart.h"

#include "ui/widgets/colours.h"

#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QGraphicsScene>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSvgGenerator>

#include <algorithm>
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

} // namespace

// Given its chart from the start: a view made without one makes a chart of its own, which
// setChart() would let go of without deleting.
ConvergenceChart::ConvergenceChart(Source source, QWidget *parent)
    : QChartView(new QChart, parent), m_source(std::move(source))
{
    m_chart = chart();
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    // A little smaller, as the axes' labels are: all four entries fit under the smallest chart.
    QFont legendFont = m_chart->legend()->font();
    legendFont.setPointSizeF(legendFont.pointSizeF() * 0.85);
    m_chart->legend()->setFont(legendFont);
    m_chart->setMargins(QMargins(kChartMargin, kChartMargin, kChartMargin, kChartMargin));
    createLines();
    createAxes();
    setObjectName(QStringLiteral("ConvergenceChart"));
    setRenderHint(QPainter::Antialiasing);
    setAccessibleName(tr("Error of the approximation against the terms summed, both scales logarithmic"));
    // At least as wide as the legend whole, in whatever language it is: each entry a marker as
    // high as its text and its text, with Qt's spacing around (the legend has no size of its own
    // until it is laid out).
    const QFontMetrics legendMetrics(m_chart->legend()->font());
    int legend = 2 * kChartMargin + 40;
    for (const QAbstractSeries *series : m_chart->series())
        legend += legendMetrics.horizontalAdvance(series->name()) + legendMetrics.height() + 24;
    m_smallest = kSmallest.expandedTo(QSize(legend, 0));
    setMinimumSize(m_smallest);
    followPalette(parent, m_chart);
    redraw();
}

void ConvergenceChart::createLines()
{
    // The lines are named as the readouts that give their last values, short enough for all four
    // to fit under the smallest chart.
    m_errorLine = line(tr("error"), QColor(0x1f, 0x5f, 0xbf), 3.5);
    // Drawn over the error line, which it follows until the drift shows: a thin line inside it.
    m_seriesErrorLine = line(tr("series error"), QColor(0x7c, 0xe0, 0x8c), 1.2);
    m_driftLine = line(tr("drift"), QColor(0x8e, 0x3c, 0xb0), 1.8);
    m_reference = line(tr("1/terms"), QColor(0xd0, 0x50, 0x20), 1.2, Qt::DashLine);
    m_chart->addSeries(m_reference);
    m_chart->addSeries(m_errorLine);
    m_chart->addSeries(m_seriesErrorLine);
    m_chart->addSeries(m_driftLine);
}

void ConvergenceChart::createAxes()
{
    m_x = new QCategoryAxis;
    m_x->setTitleText(tr("terms summed"));
    m_y = new QCategoryAxis;
    m_y->setTitleText(tr("distance"));
    for (QCategoryAxis *a : {m_x, m_y}) {
        a->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // Qt sizes a category axis's labels by the room between its categories, which on a
        // vertical axis is their height: every label would be cut to an ellipsis.
        a->setTruncateLabels(false);
        a->setGridLinePen(QPen(QColor(0xe4, 0xe4, 0xe4), 1));
    }
    m_chart->addAxis(m_x, Qt::AlignBottom);
    m_chart->addAxis(m_y, Qt::AlignLeft);
    for (QLineSeries *s : {m_errorLine, m_seriesErrorLine, m_driftLine, m_reference}) {
        s->attachAxis(m_x);
        s->attachAxis(m_y);
    }
}

int ConvergenceChart::pointCount() const
{
    return int(m_errorLine->count());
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
    // Placing the points costs time in proportion to their number: do it once for all the
    // samples taken before the event loop turns.
    const RunSamples *run = m_source();
    if (!run || m_redrawPending || run->revision() == m_drawnRevision)
        return;
    m_redrawPending = true;
    QMetaObject::invokeMethod(this, &ConvergenceChart::redraw, Qt::QueuedConnection);
}

void ConvergenceChart::redraw()
{
    m_redrawPending = false;
    const RunSamples *run = m_source();
    if (!run || run->revision() == m_drawnRevision)
        return;
    m_drawnRevision = run->revision();
    draw(*run);
}

void ConvergenceChart::draw(const RunSamples &run)
{
    const std::vector<RunSample> &samples = run.samples();

    // Each line as log10 of its numbers; a zero or non-finite one has no place on a log axis.
    QList<QPointF> error, series, drift;
    error.reserve(qsizetype(samples.size()));
    series.reserve(qsizetype(samples.size()));
    drift.reserve(qsizetype(samples.size()));
    double yLow = HUGE_VAL, yHigh = 0;
    auto add = [&](QList<QPointF> &line, double x, double y) {
        if (!(y > 0) || !std::isfinite(y))
            return;
        line.append(QPointF(std::log10(x), std::log10(y)));
        yLow = std::min(yLow, y);
        yHigh = std::max(yHigh, y);
    };
    for (const RunSample &p : samples) {
        const double x = static_cast<double>(p.terms);
        add(error, x, piError(p.value));
        add(series, x, p.seriesError);
        if (p.drift)
            add(drift, x, std::fabs(*p.drift));
    }
    m_errorLine->replace(error);
    m_seriesErrorLine->replace(series);
    m_driftLine->replace(drift);

    const double xLow = samples.empty() ? 1.0 : static_cast<double>(samples.front().terms);
    const double xHigh = samples.empty() ? 1.0 : static_cast<double>(samples.back().terms);
    const LogAxis x = logAxis(xLow, xHigh, kMostXLabels);
    // The reference line across the whole x axis is part of what there is to see.
    yLow = std::min(yLow, 1.0 / x.to);
    yHigh = std::max(yHigh, 1.0 / x.from);
    const LogAxis y = logAxis(yLow, yHigh, kMostYLabels);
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

    const double xFrom = std::log10(m_xAxis.from), xTo = std::log10(m_xAxis.to);
    m_reference->replace(QList<QPointF>{QPointF(xFrom, -xFrom), QPointF(xTo, -xTo)});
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
