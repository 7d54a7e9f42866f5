// SPDX-License-Identifier: MIT
#pragma once
// The application object: counts the open main windows and handles the commands that work
// whatever window is in front (About, Help, Close).

#include "format/filepath.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

#include "ui/aboutwindow.h"
#include "ui/mainwindow/window1.h"

namespace zirvo {

class AppProbe;
class Dialogs;
class MenuBar1;
class ShortcutFilter;
class SingleInstance;
class Window1;
class Window2;

class App : public QApplication {
    Q_OBJECT
public:
    // The windows ask with `dialogs` when saving and opening; nullptr: with the real file
    // dialogs and message boxes, which the application then owns.
    App(int &argc, char **argv, Dialogs *dialogs = nullptr);
    ~App() override;

    static App *instance() { return static_cast<App *>(QCoreApplication::instance()); }

    int NumWindows = 0;

    // Before the main window opens: binds the application's commands in the menu bar.
    void setUp();
    // The menus of every main window, built on the first request in the language installed then.
    MenuBar1 &menuBar1();

    // The one main window: the open one, or a new one, opened, if none is open.
    Window1 *mainWindow();

    // The open About and Help windows, or a new one when none is open. Showing it is the
    // caller's step.
    AboutWindow *aboutWindow();
    Window2 *helpWindow();

    // Saved calculations
    // One program per user: a launch while Zirvo runs hands its documents (the command line's,
    // as parsed) and its activation token to the running one and returns true, and should then
    // exit; the running one brings its window to the front. Otherwise the documents open once the
    // event loop runs, after the main window has opened.
    bool startSingleInstance(const QList<FilePath> &documents, const QByteArray &activationToken = {});
    // What the desktop gave this launch to bring a window to the front: XDG_ACTIVATION_TOKEN (a
    // Wayland compositor's), else DESKTOP_STARTUP_ID (X11 startup notification). To be read before
    // the application object exists: Qt's X11 support takes the startup id out of the environment.
    static QByteArray launchActivationToken();
    // The main window, opened if none is, brought to the front where the desktop allows it: out of
    // minimized, raised and asked to be active, with a later launch's token where Qt can use it.
    void bringMainWindowToFront(const QByteArray &activationToken);
    // A document opened from the desktop: loaded into the main window, opened first if none is.
    void OpenDocument(const FilePath &path);
    // The same for several at once, in order; one message tells of all that could not be opened.
    void openDocuments(const QList<FilePath> &paths);

public slots:
    bool AppleAboutZirvo_Action();
    bool HelpZirvoHelp_Action();
    bool FileClose_Action();

private:
    friend class AppProbe;

    void windowClosed();
    void copy();
    void quitProgram();

    // Saved calculations
    std::unique_ptr<Dialogs> m_ownDialogs;
    std::unique_ptr<MenuBar1> m_menuBar;
    Dialogs *m_dialogs = nullptr;
    SingleInstance *m_singleInstance = nullptr;
    ShortcutFilter *m_shortcutFilter = nullptr;

    QPointer<Window1> m_mainWindow;
    AboutPicture m_aboutPicture;
    QPointer<AboutWindow> m_aboutWindow;
    QPointer<Window2> m_helpWindow;
};

} // namespace zirvo
