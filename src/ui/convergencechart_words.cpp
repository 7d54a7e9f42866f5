// What the chart says in words: what each line is, what the plot holds where the pointer is, and
// the note before any run.
#include "ui/convergencechart.h"

#include "core/numtext.h"

#include <QChart>
#include <QCursor>
#include <QEvent>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace zirvo {

namespace {

QString distanceText(double d)
{
    return scientificText(d, 2);
}

} // namespace

// Lines are matched by pointer, not by name, so the two future lines share one text. Any other
// pointer, null among them, falls through to an empty string once the lines exist.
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

// A slot: sender() names the legend marker pointed at, so a direct call finds no marker and just
// hides the tip. m_legendHovered is set before the marker is checked, because mouseMoveEvent reads
// it to leave the legend's tip alone.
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

void ConvergenceChart::createNote()
{
    // As a child of m_chart the note is owned by the chart and placed in its coordinates. It
    // starts hidden; placeNote gives it its place and its visibility.
    m_note = new QGraphicsSimpleTextItem(tr("No run yet: press Calculate"), m_chart);
    m_note->setZValue(10);
    m_note->setVisible(false);
}

void ConvergenceChart::placeNote()
{
    m_note->setBrush(palette().color(QPalette::Text));
    const QRectF plot = m_chart->plotArea();
    const QRectF text = m_note->boundingRect();
    // setPos takes the top left corner, so half the text's size comes off the centre: a text of 80
    // by 16 about (200, 100) goes to (160, 92).
    m_note->setPos(plot.center() - QPointF(text.width() / 2, text.height() / 2));
    m_note->setVisible(m_noRun);
}

QString ConvergenceChart::noteText() const
{
    return m_note->isVisible() ? m_note->text() : QString();
}

// Takes the place from the widget to the scene, the chart and then the axis value, and reads the
// nearest sample from m_drawn, which keeps the numbers themselves, not their logarithms.
QString ConvergenceChart::hoverText(QPointF at) const
{
    if (m_drawn.empty() || m_noRun)
        return {};
    const QPointF inChart = m_chart->mapFromScene(viewportTransform().inverted().map(at));
    if (!m_chart->plotArea().contains(inChart))
        return {};
    // The axes plot log10, so a place at 3 on the x axis stands for 1000 terms.
    const double terms = std::pow(10.0, m_chart->mapToValue(inChart, m_errorLine).x());
    // The nearest drawn point along the log axis.
    auto it =
        std::lower_bound(m_drawn.begin(), m_drawn.end(), terms, [](const Drawn &d, double t) { return d.terms < t; });
    // lower_bound gives the first point at or past the pointer; the one before it is taken when it
    // is nearer in log10, or when there is none past. Between points at 100 and 1000, a pointer at
    // 300 picks 100: 0.48 of a decade away against 0.52. Stepping back from the end is valid
    // because m_drawn is not empty here.
    if (it == m_drawn.end() || (it != m_drawn.begin() && std::log10(terms) - std::log10(std::prev(it)->terms) <
                                                             std::log10(it->terms) - std::log10(terms)))
        it = std::prev(it);
    const Drawn &d = *it;
    QStringList lines;
    lines << (d.future ? tr("Terms summed: %1 (later in this run)") : tr("Terms summed: %1"))
                 .arg(groupedText(static_cast<std::int64_t>(d.terms)));
    lines << tr("error: %1").arg(distanceText(d.error));
    lines << tr("series error: %1").arg(distanceText(d.seriesError));
    // Samples without a drift get no line for it, while a drift of exactly zero is a result and is
    // written as a plain 0.
    if (d.drift)
        lines << tr("rounding drift: %1").arg(*d.drift == 0 ? QStringLiteral("0") : distanceText(*d.drift));
    lines << tr("1/terms: %1").arg(distanceText(1.0 / d.terms));
    return lines.join(u'\n');
}

// The base class goes first: it passes the move on to the scene, where entering or leaving a
// legend entry can change m_legendHovered before it is read below.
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

void ConvergenceChart::leaveEvent(QEvent *event)
{
    QChartView::leaveEvent(event);
    QToolTip::hideText();
}

void ConvergenceChart::changeEvent(QEvent *event)
{
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        placeNote(); // in the text's colour of the new palette
}

} // namespace zirvo
