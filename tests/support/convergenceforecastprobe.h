// SPDX-License-Identifier: MIT
#pragma once
// What the tests reach inside the Convergence window's look ahead that the program keeps to it:
// the forecast shown, the points ahead, whether one is being worked out, its Copy action.

#include "analysis/forecast.h"
#include "ui/convergence/convergenceforecast.h"

#include <QAction>

#include <optional>
#include <vector>

namespace zirvo {

class ConvergenceForecastProbe {
public:
    // The forecast shown: the last one worked out for the calculation in place, none while the
    // first is being worked out or for a state it cannot be worked out from.
    static const std::optional<Forecast> &forecast(const ConvergenceForecast &f) { return f.m_forecast; }
    // The decade points ahead, in order: those the run has not reached yet; the first kShownRows
    // of them are shown as rows.
    static const std::vector<FuturePoint> &rows(const ConvergenceForecast &f) { return f.m_rows; }
    // A forecast is being worked out.
    static bool isWorking(const ConvergenceForecast &f) { return f.m_working; }
    static QAction *copyAction(const ConvergenceForecast &f) { return f.m_copy; }
};

} // namespace zirvo
