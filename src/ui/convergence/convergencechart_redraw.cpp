// SPDX-License-Identifier: MIT
// When the chart draws: at most every redraw interval while samples come, never while hidden,
// plain while the lines move and smooth once they stand still.
#include "ui/convergence/convergencechart.h"

#include <QPainter>

#include <algorithm>
#include <utility>

namespace zirvo {

void ConvergenceChart::setFuture(std::vector<FuturePoint> future)
{
    m_future = std::move(future);
    m_drawnRevision = ~std::uint64_t(0); // the samples may be the same: draw again regardless
    scheduleRedraw();
}

void ConvergenceChart::scheduleRedraw()
{
    // Placing and painting the points costs time in proportion to their number, and a fastest
    // run brings new samples every frame: draw at most once a redraw interval, once for all the
    // samples taken in between.
    const RunSamples *run = m_source();
    if (!run || !isVisible() || m_redrawTimer.isActive() || run->revision() == m_drawnRevision)
        return;
    const int interval = redrawInterval();
    const qint64 since = m_lastDrawn.isValid() ? m_lastDrawn.elapsed() : interval;
    m_redrawTimer.start(int(std::clamp<qint64>(interval - since, 0, interval)));
}

void ConvergenceChart::setRedrawInterval(int ms)
{
    m_redrawInterval = std::max(ms, kRedrawInterval);
}

void ConvergenceChart::showEvent(QShowEvent *event)
{
    QChartView::showEvent(event);
    scheduleRedraw(); // what came while it was hidden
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
    const bool moving = m_lastDrawn.isValid() && m_lastDrawn.elapsed() < 3 * redrawInterval();
    if (moving) {
        setRenderHint(QPainter::Antialiasing, false);
        m_settleTimer.start(3 * redrawInterval());
    }
    draw(*run, !moving);
    m_lastDrawn.start();
    ++m_drawCount;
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

} // namespace zirvo
