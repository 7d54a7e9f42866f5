// SPDX-License-Identifier: MIT
#pragma once
// What the tests reach inside the Convergence window's chart that the program keeps to the chart:
// how often and how it has drawn, the points and the future it drew, its notes and legend as they
// read, and its axes.

#include "analysis/forecast.h"
#include "analysis/logaxis.h"
#include "ui/convergence/convergencechart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <vector>

namespace zirvo {

class ConvergenceChartProbe {
public:
    // Drawings done so far.
    static int drawCount(const ConvergenceChart &c) { return c.m_drawCount; }
    // A drawing is scheduled and not yet done (while the lines move, the exact one of their last
    // samples comes when they stop).
    static bool redrawPending(const ConvergenceChart &c)
    {
        return c.m_redrawTimer.isActive() || (c.m_inexact && c.m_settleTimer.isActive());
    }
    // The lines' edges are smoothed: they are drawn plain while they move.
    static bool smooth(const ConvergenceChart &c) { return c.renderHints().testFlag(QPainter::Antialiasing); }

    // What the run will reach later, as last handed to the chart.
    static const std::vector<FuturePoint> &future(const ConvergenceChart &c) { return c.m_future; }
    // Points drawn for the error line.
    static int pointCount(const ConvergenceChart &c) { return int(c.m_errorLine->count()); }

    // Nothing run yet: the axes are fixed and a note says how to start.
    static bool showsNoRun(const ConvergenceChart &c) { return c.m_noRun; }
    // The note shown over the plot; empty when none is.
    static QString noteText(const ConvergenceChart &c) { return c.m_note->isVisible() ? c.m_note->text() : QString(); }
    // The note that says where one line runs inside another, in the plot's top right corner;
    // empty when none is shown.
    static QString linesNote(const ConvergenceChart &c)
    {
        return c.m_linesNote->isVisible() ? c.m_linesNote->text() : QString();
    }
    // The legend's entries as they read, in order: one for each kind of line drawn, the dotted
    // future's while there is one.
    static QStringList legendNames(const ConvergenceChart &c)
    {
        QStringList names;
        for (const QLegendMarker *m : c.m_chart->legend()->markers())
            if (m->isVisible())
                names << m->label();
        return names;
    }

    // The axes as last drawn, in the data's own numbers (the chart plots their log10).
    static const LogAxis &xAxis(const ConvergenceChart &c) { return c.m_xAxis; }
    static const LogAxis &yAxis(const ConvergenceChart &c) { return c.m_yAxis; }
    // The labels it shows along an axis, in order.
    static QStringList axisLabels(const ConvergenceChart &c, Qt::Orientation orientation)
    {
        return (orientation == Qt::Horizontal ? c.m_x : c.m_y)->categoriesLabels();
    }
};

} // namespace zirvo
