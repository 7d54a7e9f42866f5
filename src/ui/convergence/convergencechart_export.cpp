// SPDX-License-Identifier: MIT
// The chart as a file shows it: a picture that says on its own what it shows, as PNG or SVG.
#include "ui/convergence/convergencechart.h"

#include <QBuffer>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zirvo {

namespace {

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
// overlap, and a pi after words lands apart from them. Runs that continue one another (the same
// look, one baseline, each beginning where the one before ends) are written as one text, which a
// reader lays out whole. The next run begins about where the generator's fonts end the one
// before: within a quarter of its length, for the scene's texts were laid out on screen, whose
// hinting or choice of face may make them that much wider or narrower.
QByteArray wholeSvgTexts(const QByteArray &svg, QPaintDevice *generator)
{
    static const QRegularExpression text(
        QStringLiteral("<text ([^>]*?) x=\"([-0-9.e+]+)\" y=\"([-0-9.e+]+)\" ([^>]*)>([^<]*)</text>"));
    static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
    static const QRegularExpression pixels(QStringLiteral("font-size=\"([0-9.]+)\""));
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
        // The generator writes a font's size in its own pixels, and lays its texts out at its own
        // resolution.
        QFont font(family.match(after).captured(1));
        font.setPointSizeF(std::max(1.0, pixels.match(after).captured(1).toDouble()) * 72.0 / generator->logicalDpiY());
        font.setWeight(QFont::Weight(std::clamp(weight.match(after).captured(1).toInt(), 1, 1000)));
        font.setItalic(after.contains(QLatin1String("font-style=\"italic\"")));
        QString plain = content;
        plain.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        const double advance = QFontMetricsF(font, generator).horizontalAdvance(plain);
        const bool between = in.mid(copied, m.capturedStart() - copied).trimmed().isEmpty();
        const double near = 0.2 * font.pointSizeF() + 1 + 0.25 * (run.end - run.x);
        const bool continues = run.start >= 0 && between && before == run.before && after == run.after && y == run.y &&
                               x > run.x && std::fabs(x - run.end) <= near;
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
    // The scene's texts are laid out in the screen's pixels: the file's font sizes in the same
    // units, or every reader draws them smaller than their places leave room for.
    svg.setResolution(logicalDpiX());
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
