// SPDX-License-Identifier: MIT
#pragma once
// What the tests reach inside the Convergence window that the program keeps to the window: the
// controller it follows, its chart's points, axes and labels, its help's action and the help it
// opened, its sampler and its Export action.

#include "analysis/logaxis.h"
#include "support/convergencechartprobe.h"
#include "ui/convergence/convergencechart.h"
#include "ui/convergence/convergencewindow.h"

#include <QAction>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace zirvo {

class Controller;

class ConvergenceWindowProbe {
public:
    // The controller it follows; none once that is gone.
    static Controller *controller(const ConvergenceWindow &w) { return w.m_controller; }

    // Points the chart draws for the error line; the chart catches up with the samples when the
    // event loop next turns.
    static int chartPointCount(const ConvergenceWindow &w) { return ConvergenceChartProbe::pointCount(*w.m_chart); }
    // The axes as last drawn, in the data's own numbers (the chart plots their log10).
    static const LogAxis &xAxis(const ConvergenceWindow &w) { return ConvergenceChartProbe::xAxis(*w.m_chart); }
    static const LogAxis &yAxis(const ConvergenceWindow &w) { return ConvergenceChartProbe::yAxis(*w.m_chart); }
    // The labels the chart shows along an axis, in order.
    static QStringList axisLabels(const ConvergenceWindow &w, Qt::Orientation orientation)
    {
        return ConvergenceChartProbe::axisLabels(*w.m_chart, orientation);
    }

    // Opens the window that explains this one, or brings it up (F1).
    static QAction *helpAction(const ConvergenceWindow &w) { return w.m_helpAction; }
    // The window that explains this one, while it is open.
    static QWidget *helpWindow(const ConvergenceWindow &w) { return w.m_help; }
    // At each timeout a sample of the state, shown, while the window is shown and the run goes on.
    static const QTimer &sampler(const ConvergenceWindow &w) { return w.m_sampler; }
    static QAction *exportAction(const ConvergenceWindow &w) { return w.m_export; }
};

} // namespace zirvo
