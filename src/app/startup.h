// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace zirvo {

class App;

// What start-up does on an application object that exists, in this order.
enum class StartUpStep { SetUp, OpenMainWindow, RunEventLoop };

// Start-up: the application's set-up, the main window, then the event loop until the program
// ends; returns its exit status. An exception that escapes a step is reported on stderr and ends
// start-up with status 1 rather than crossing the event loop. For tests, beforeStep is called
// before each step.
int startUp(App &app, const std::function<void(StartUpStep step)> &beforeStep = {});

} // namespace zirvo
