#include "app/startup.h"

#include "app/app.h"
#include "format/doctype.h"
#include "ui/window1.h"

#include <cstdio>
#include <exception>

namespace zirvo {

int startUp(App &app, const std::function<void(int)> &beforeStep)
{
    auto step = [&](int n) {
        if (beforeStep)
            beforeStep(n);
    };
    int status = 1;
    try {
        // Step 2 bound the triangle's value setter by name; here it is an ordinary member function.
        step(2);
        step(3);
        app.registerFileType(kPiDocument);
        step(4);
        app.installMenuBar();
        step(5);
        app.addMenuHandlers();
        step(6);
        Window1 *w = app.mainWindow();
        w->show();
        w->repaint();
        step(7);
        status = app.exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zirvo: unhandled exception during start-up: %s\n", e.what());
        status = 1;
    } catch (...) {
        std::fprintf(stderr, "zirvo: unhandled exception during start-up\n");
        status = 1;
    }
    // Step 8: shut-down; the application object goes with the caller.
    return status;
}

} // namespace zirvo
