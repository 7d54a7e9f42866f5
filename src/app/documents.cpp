// SPDX-License-Identifier: MIT
// The application's side of opening saved calculations: documents from the command line (as
// parseCommandLine found them), as the desktop opens them, and from later launches.
#include "app/app.h"

#include "app/singleinstance.h"
#include "filedialogs/dialogs.h"
#include "filedialogs/openfailures.h"
#include "ui/mainwindow/window1.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace zirvo {

QByteArray App::launchActivationToken()
{
    const QByteArray wayland = qgetenv("XDG_ACTIVATION_TOKEN");
    return wayland.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : wayland;
}

bool App::startSingleInstance(const QList<FilePath> &documents, const QByteArray &activationToken)
{
    m_singleInstance = new SingleInstance(this);
    switch (m_singleInstance->claim(documents, activationToken)) {
    case SingleInstance::Role::HandedOver:
        return true;
    case SingleInstance::Role::Primary:
        connect(m_singleInstance, &SingleInstance::documentsReceived, this,
                [this](const QList<FilePath> &paths, const QByteArray &token) {
                    openDocuments(paths);
                    // The user asked for Zirvo: bring its window forward even with nothing to open.
                    bringMainWindowToFront(token);
                });
        break;
    case SingleInstance::Role::Alone:
        break;
    }
    if (!documents.isEmpty())
        QTimer::singleShot(0, this, [this, documents] { openDocuments(documents); });
    return false;
}

void App::bringMainWindowToFront(const QByteArray &activationToken)
{
    Window1 *w = mainWindow();
    // Only out of minimized: any other state it had stays.
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    if (!w->isVisible())
        w->show();
    w->raise();
    // A Wayland client cannot raise or restore itself: the compositor does when the window asks to
    // be activated with a token from a launch the user made. Qt's xdg-shell support (6.4 and
    // later) reads XDG_ACTIVATION_TOKEN when the window asks, hands it to the compositor and clears
    // it. Qt's X11 support reads a startup id only when it starts, with no public way to give it
    // one later: there the request goes as Qt sends it and the window manager decides.
    const bool withToken = !activationToken.isEmpty() && platformName() == QLatin1String("wayland");
    if (withToken)
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    w->activateWindow();
    // Used once, or not at all (a compositor without activation): no later window takes it.
    if (withToken)
        qunsetenv("XDG_ACTIVATION_TOKEN");
}

void App::openDocuments(const QList<FilePath> &paths)
{
    if (paths.isEmpty())
        return;
    Window1 *w = mainWindow();
    if (!w->isVisible())
        w->show();
    // A file named many times is opened once; the request is told of in one message, when every
    // file in it is in or was given up.
    struct Request {
        std::vector<std::optional<OpenFailure>> failures; // in the order the files were named
        int awaited = 0;
    };
    auto request = std::make_shared<Request>();
    const QPointer<Window1> window(w);
    const auto tell = [request, window] {
        QList<OpenFailure> failures;
        for (const std::optional<OpenFailure> &failure : request->failures)
            if (failure)
                failures.append(*failure);
        if (window && !failures.isEmpty())
            window->dialogs().message(window, openFailureMessage(failures));
    };
    // The window waits a moment for the whole request, not a moment for each file: many files
    // that do not answer hold it up no longer than one.
    const QDeadlineTimer quick(kQuickRead);
    QSet<QByteArray> named;
    for (const FilePath &path : paths) {
        const QByteArray key = (path.isElsewhere() ? QByteArrayLiteral("e") : QByteArrayLiteral("l")) + path.native();
        if (named.contains(key))
            continue;
        named.insert(key);
        const std::size_t index = request->failures.size();
        request->failures.emplace_back();
        const auto record = [request, index, text = path.text()](const Result &outcome) {
            if (outcome.isFailed())
                request->failures[index] = OpenFailure{text, outcome.reason};
        };
        const Result outcome = w->loadSavedCalculation(
            path,
            [request, record, tell](const Result &late) {
                record(late);
                if (--request->awaited == 0)
                    tell();
            },
            std::chrono::milliseconds(quick.remainingTime()));
        if (outcome.isPending())
            ++request->awaited;
        else
            record(outcome);
    }
    if (request->awaited == 0)
        tell();
}

void App::OpenDocument(const FilePath &path)
{
    openDocuments({path});
}

} // namespace zirvo
