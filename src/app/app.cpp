// SPDX-License-Identifier: MIT
#include "app/app.h"

#include "engine/version.h"
#include "filedialogs/dialogs.h"
#include "ui/aboutwindow.h"
#include "ui/accessibility.h"
#include "ui/icon.h"
#include "ui/mainwindow/menubar1.h"
#include "ui/mainwindow/window1.h"
#include "ui/openwindow.h"
#include "ui/shortcutfilter.h"
#include "ui/window2.h"

#include <QAction>
#include <QLineEdit>
#include <QWidget>

namespace zirvo {

App::App(int &argc, char **argv, Dialogs *dialogs) : QApplication(argc, argv)
{
    if (!dialogs) {
        m_ownDialogs = std::make_unique<StandardDialogs>();
        dialogs = m_ownDialogs.get();
    }
    m_dialogs = dialogs;
    setApplicationName(QStringLiteral("zirvo"));
    // No display name: Qt would append it to every title ("Zirvo Help — Zirvo"); each window's
    // title already says what it is.
    setApplicationVersion(QStringLiteral(ZIRVO_VERSION));
    // The desktop entry's name, org.zirvo.Zirvo.desktop: Wayland shows its icon and name by it.
    setDesktopFileName(QStringLiteral("org.zirvo.Zirvo"));
    // The program ends when the main window closes, not when the last window does.
    setQuitOnLastWindowClosed(false);
    m_shortcutFilter = new ShortcutFilter(this);
    installEventFilter(m_shortcutFilter);
    installAccessibleRoles();
    setWindowIcon(programIcon());
}

App::~App()
{
    // The window shows the menus: it goes first, then they do, while the application is whole.
    delete m_mainWindow;
    m_menuBar.reset();
}

MenuBar1 &App::menuBar1()
{
    if (!m_menuBar)
        m_menuBar = std::make_unique<MenuBar1>();
    return *m_menuBar;
}

void App::setUp()
{
    const MenuBar1::Items &items = menuBar1().items();
    connect(items.EditCopy, &QAction::triggered, this, &App::copy);
    connect(items.FileQuit, &QAction::triggered, this, &App::quitProgram);
    connect(items.AppleAboutZirvo, &QAction::triggered, this, &App::AppleAboutZirvo_Action);
    connect(items.HelpZirvoHelp, &QAction::triggered, this, &App::HelpZirvoHelp_Action);
    connect(items.FileClose, &QAction::triggered, this, &App::FileClose_Action);
}

Window1 *App::mainWindow()
{
    if (!m_mainWindow) {
        auto *w = new Window1(*m_dialogs, menuBar1());
        w->setAttribute(Qt::WA_DeleteOnClose);
        m_mainWindow = w;
        connect(w, &Window1::closed, this, &App::windowClosed);
        w->Open();
        ++NumWindows;
    }
    return m_mainWindow;
}

void App::windowClosed()
{
    --NumWindows;
    if (NumWindows == 0)
        quit();
}

AboutWindow *App::aboutWindow()
{
    return openOrNew(m_aboutWindow, m_aboutPicture);
}

Window2 *App::helpWindow()
{
    return openOrNew(m_helpWindow);
}

bool App::AppleAboutZirvo_Action()
{
    bringForward(aboutWindow());
    return false;
}

bool App::HelpZirvoHelp_Action()
{
    bringForward(helpWindow());
    return false;
}

bool App::FileClose_Action()
{
    QWidget *front = activeWindow();
    if (!front)
        front = m_mainWindow;
    if (front)
        front->close();
    return false;
}

void App::copy()
{
    auto *field = qobject_cast<QLineEdit *>(focusWidget());
    // From the keyboard the menu bar holds the focus while the item runs.
    if (!field)
        field = m_shortcutFilter->fieldBehindMenuBar();
    if (field)
        field->copy();
}

void App::quitProgram()
{
    // Closing the windows runs the main window's Close, which asks the application to quit.
    closeAllWindows();
    if (NumWindows == 0)
        quit();
}

} // namespace zirvo
