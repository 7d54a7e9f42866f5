// SPDX-License-Identifier: MIT
#include "app/startup.h"

#include "app/app.h"
#include "ui/mainwindow/window1.h"

#include <cstdio>
#include <exception>

namespace zirvo {

// Runs the three steps inside one try block, so a throw from beforeStep itself also becomes a line
// on stderr and status 1.
int startUp(App &app, const std::function<void(StartUpStep)> &beforeStep)
{
    auto step = [&](StartUpStep s) {
        // Calling an empty std::function would throw std::bad_function_call and end start-up.
        if (beforeStep)
            beforeStep(s);
    };
    int status = 1;
    try {
        step(StartUpStep::SetUp);
        app.setUp();
        step(StartUpStep::OpenMainWindow);
        Window1 *w = app.mainWindow();
        w->show();
        // Paints at once; an update() would wait for the event loop, which has not started.
        w->repaint();
        step(StartUpStep::RunEventLoop);
        status = app.exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zirvo: unhandled exception during start-up: %s\n", e.what());
        status = 1;
    } catch (...) {
        // Not a std::exception, so there is no what() to print.
        std::fprintf(stderr, "zirvo: unhandled exception during start-up\n");
        status = 1;
    }
    // The application object is the caller's to end.
    return status;
}

} // namespace zirvo
