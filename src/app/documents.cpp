// The application's side of opening saved calculations: documents from the command line, as the
// desktop opens them, and from later launches.
#include "app/app.h"

#include "app/singleinstance.h"
#include "files/dialogs.h"
#include "files/openfailures.h"
#include "ui/window1.h"

#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace zirvo {

QStringList App::documentArguments(const QStringList &args)
{
    QStringList paths;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--"))
            continue;
        QString path = arg;
        if (arg.startsWith(QLatin1String("file:"))) {
            const QUrl url(arg);
            if (url.isLocalFile())
                path = url.toLocalFile();
        }
        // Absolute, since a running program that receives it has its own working folder.
        paths << QFileInfo(path).absoluteFilePath();
    }
    return paths;
}

bool App::startSingleInstance()
{
    return startSingleInstance(documentArguments(arguments()));
}

bool App::startSingleInstance(const QStringList &documents)
{
    m_singleInstance = new SingleInstance(this);
    switch (m_singleInstance->claim(documents)) {
    case SingleInstance::Role::HandedOver:
        return true;
    case SingleInstance::Role::Primary:
        connect(m_singleInstance, &SingleInstance::documentsReceived, this, [this](const QStringList &paths) {
            openDocuments(paths);
            // The user asked for Zirvo: bring its window forward even with nothing to open.
            Window1 *w = mainWindow();
            w->raise();
            w->activateWindow();
        });
        break;
    case SingleInstance::Role::Alone:
        break;
    }
    if (!documents.isEmpty())
        QTimer::singleShot(0, this, [this, documents] { openDocuments(documents); });
    return false;
}

void App::openDocuments(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    Window1 *w = mainWindow();
    if (!w->isVisible())
        w->show();
    QList<OpenFailure> failures;
    for (const QString &path : paths) {
        QString error;
        if (!w->loadSavedCalculation(path, &error))
            failures.append({path, error});
    }
    if (!failures.isEmpty())
        w->dialogs().message(w, openFailureMessage(failures));
}

void App::OpenDocument(const QString &path)
{
    openDocuments({path});
}

} // namespace zirvo
