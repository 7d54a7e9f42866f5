// SPDX-License-Identifier: MIT
// What the chart says in words: what each line is, what the plot holds where the pointer is, and
// the note before any run.
#include "ui/convergence/convergencechart.h"

#include "engine/numtext.h"

#include <QChart>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QHelpEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace zirvo {

namespace {

// In the translation's decimal separator, as the window's own readouts are.
QString distanceText(double d)
{
    return withDecimalSeparator(scientificText(d, 2), translationLocale());
}

// Plain text broken at spaces into lines of at most about 60 characters: a tag as wide as a
// sentence is hard to read and may not fit beside the pointer.
QString wrappedAtWords(const QString &text)
{
    constexpr qsizetype kWidest = 60;
    QStringList out;
    for (const QString &paragraph : text.split(u'\n')) {
        QString line;
        for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && line.size() + 1 + word.size() > kWidest) {
                out << line;
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        out << line;
    }
    return out.join(u'\n');
}

// Plain text broken at spaces into lines of at most that many pixels of the font, where words
// allow: a word wider than that stays whole on a line of its own.
QString wrappedToWidth(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList out;
    QString line;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            out << line;
            line = word;
        } else {
            line = longer;
        }
    }
    out << line;
    return out.join(u'\n');
}

// A help tag stays until the pointer moves or leaves: five lines of numbers take longer to read
// than Qt gives a tag of its own accord. A day, for a pointer left at rest.
constexpr int kTipTime = 24 * 60 * 60 * 1000;

QLegendMarker *markerOf(QChart *chart, QLineSeries *line)
{
    const QList<QLegendMarker *> markers = chart->legend()->markers(line);
    return markers.isEmpty() ? nullptr : markers.front();
}

} // namespace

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
    if (line == m_futureError || line == m_futureDrift || line == m_laterKey)
        return tr("Dotted: what this run will reach later, worked out ahead exactly as the steps will give it.");
    return {};
}

void ConvergenceChart::showLineToolTip(bool hovering)
{
    auto *marker = qobject_cast<QLegendMarker *>(sender());
    m_hoveredLine = marker && hovering ? qobject_cast<const QLineSeries *>(marker->series()) : nullptr;
    if (!m_hoveredLine) {
        hideTip();
        return;
    }
    showTip(viewport()->mapFromGlobal(QCursor::pos()), QCursor::pos());
}

void ConvergenceChart::showTip(QPointF at, QPoint global)
{
    // The legend's entries say what their lines are; elsewhere the plot says what is there.
    const QString text = m_hoveredLine ? wrappedAtWords(lineToolTip(m_hoveredLine)) : hoverText(at);
    if (text.isEmpty()) {
        hideTip();
        return;
    }
    m_tipText = text;
    m_tipAt = at;
    m_tipGlobal = global;
    QToolTip::showText(global, text, this, QRect(), kTipTime);
}

void ConvergenceChart::hideTip()
{
    if (!m_tipText.isEmpty())
        QToolTip::hideText();
    m_tipText.clear();
}

void ConvergenceChart::followTip()
{
    // While the run goes on under a pointer at rest, the tag reads the values there as drawn now;
    // one that something else hid (a click, a key) stays hidden.
    if (m_tipText.isEmpty() || m_hoveredLine)
        return;
    if (!QToolTip::isVisible() || QToolTip::text() != m_tipText) {
        m_tipText.clear();
        return;
    }
    showTip(m_tipAt, m_tipGlobal);
}

bool ConvergenceChart::viewportEvent(QEvent *event)
{
    // Once the pointer rests, Qt asks the scene for a help tag, and the scene, which has none,
    // would hide the chart's own a moment after it showed: the chart answers instead.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        showTip(help->pos(), help->globalPos());
        return true;
    }
    return QChartView::viewportEvent(event);
}

void ConvergenceChart::nameLines(double perY)
{
    // The thin series error line runs inside the thick error line where they are closer than the
    // difference of their half widths: the note says so while that is true along most of its
    // length (the error parts from it, if ever, late in a run, as the rounding drift grows).
    const double inside = (m_errorLine->pen().widthF() - m_seriesErrorLine->pen().widthF()) / 2;
    double along = 0, span = 0;
    int points = 0;
    bool lastInside = false;
    double lastX = 0;
    for (std::size_t i = 0; !m_noRun && perY > 0 && i < m_futureFrom && i < m_drawn.size(); ++i) {
        const Drawn &d = m_drawn[i];
        if (!(d.error > 0 && std::isfinite(d.error) && d.seriesError > 0 && std::isfinite(d.seriesError)))
            continue;
        const double x = std::log10(d.terms);
        const bool in = std::fabs(std::log10(d.error) - std::log10(d.seriesError)) * perY <= inside;
        if (points > 0) {
            span += x - lastX;
            if (in && lastInside)
                along += x - lastX;
        }
        ++points;
        lastInside = in;
        lastX = x;
    }
    m_seriesInside = span > 0 ? along > span / 2 : points == 1 && lastInside;
    // The dotted lines' entry while they are drawn.
    if (QLegendMarker *m = markerOf(m_chart, m_laterKey)) {
        const bool later = futurePointCount() > 0;
        if (m->isVisible() != later) {
            m->setVisible(later);
            // Qt shows or hides the entry, and lays the legend out again only when told; at once,
            // so that no drawing or look in between finds the entry without its text.
            if (QGraphicsLayout *layout = m_chart->legend()->layout()) {
                layout->invalidate();
                layout->activate();
            }
        }
    }
}

void ConvergenceChart::createNote()
{
    m_note = new QGraphicsSimpleTextItem(m_chart);
    m_note->setZValue(10);
    m_note->setVisible(false);
    m_noteBackground = new QGraphicsRectItem(m_chart);
    m_noteBackground->setPen(Qt::NoPen);
    m_noteBackground->setZValue(9);
    m_noteBackground->setVisible(false);
    m_linesNote = new QGraphicsSimpleTextItem(tr("series error runs inside the error line"), m_chart);
    m_linesNote->setFont(m_chart->legend()->font());
    m_linesNote->setZValue(10);
    m_linesNote->setVisible(false);
}

void ConvergenceChart::setEmptyNote(const QString &why)
{
    if (why == m_emptyNote)
        return;
    m_emptyNote = why;
    placeNote();
}

void ConvergenceChart::placeNote()
{
    m_note->setBrush(palette().color(QPalette::Text));
    const QRectF plot = m_chart->plotArea();
    // The reason in lines as wide as the plot leaves room for, a little in from its edges.
    const QString note = m_emptyNote.isEmpty() ? tr("No run yet: press Calculate") : m_emptyNote;
    const QString wrapped = wrappedToWidth(note, QFontMetrics(m_note->font()), int(plot.width() * 0.9));
    if (m_note->text() != wrapped)
        m_note->setText(wrapped);
    const QRectF text = m_note->boundingRect();
    m_note->setPos(plot.center() - QPointF(text.width() / 2, text.height() / 2));
    m_note->setVisible(m_noRun);
    // The plot's own background a little around the text, so that no line crosses its words.
    const qreal pad = QFontMetrics(m_note->font()).height() / 3.0;
    m_noteBackground->setBrush(palette().color(QPalette::Base)); // the chart's background, as followPalette sets it
    m_noteBackground->setRect(m_note->mapRectToParent(text).adjusted(-pad, -pad, pad, pad));
    m_noteBackground->setVisible(m_noRun);
    // A screen reader has no way to the words on the plot but the chart's description.
    const QString about = m_noRun ? note + u'\n' + m_about : m_about;
    if (accessibleDescription() != about)
        setAccessibleDescription(about);
    m_linesNote->setBrush(palette().color(QPalette::Text));
    // Half a line in from the corner: a reader of the SVG export that lays the text out with
    // unhinted widths draws it a few pixels wider.
    const QRectF lines = m_linesNote->boundingRect();
    const qreal inset = lines.height() / 2;
    m_linesNote->setPos(plot.right() - inset - lines.width(), plot.top() + inset);
    m_linesNote->setVisible(m_seriesInside && !m_noRun);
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
    // On a legend entry the tag says what its line is, wherever on the entry the pointer is.
    if (!m_hoveredLine)
        showTip(event->position(), event->globalPosition().toPoint());
}

void ConvergenceChart::leaveEvent(QEvent *event)
{
    QChartView::leaveEvent(event);
    m_hoveredLine = nullptr;
    hideTip();
}

void ConvergenceChart::changeEvent(QEvent *event)
{
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        placeNote(); // in the text's colour of the new palette
}

} // namespace zirvo
