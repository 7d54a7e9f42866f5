// SPDX-License-Identifier: MIT
#pragma once
// What the tests reach inside the application object that the program keeps to it: the main
// window without opening one, the dialogs the windows ask with, the About window's picture.

#include "app/app.h"
#include "ui/aboutwindow.h"
#include "ui/mainwindow/window1.h"

namespace zirvo {

class Dialogs;

class AppProbe {
public:
    // The open main window, if any; none is opened.
    static Window1 *existingMainWindow(const App &app) { return app.m_mainWindow; }
    static Dialogs &dialogs(const App &app) { return *app.m_dialogs; }
    // What every About window shows, read once.
    static AboutPicture &aboutPicture(App &app) { return app.m_aboutPicture; }
};

} // namespace zirvo
