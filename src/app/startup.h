#pragma once

#include <functional>

namespace zirvo {

class App;

// Start-up, steps 2 to 8, on an application object that exists (step 1). An exception that
// escapes a step is reported on stderr and ends start-up; shut-down follows. For tests, beforeStep
// is called with each step's number before it runs.
int startUp(App &app, const std::function<void(int step)> &beforeStep = {});

} // namespace zirvo
