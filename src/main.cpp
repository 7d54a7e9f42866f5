// SPDX-License-Identifier: MIT
#include "app/app.h"
#include "app/commandline.h"
#include "app/startup.h"
#include "app/translations.h"

int main(int argc, char **argv)
{
    // Before any application object, which on X11 takes the startup id out of the environment.
    const QByteArray activationToken = zirvo::App::launchActivationToken();

    // Help, version and mistakes are answered before anything needs a display or another Zirvo.
    zirvo::Launch launch;
    if (const std::optional<int> status = zirvo::answerCommandLine(argc, argv, &launch))
        return *status;

    // Qt reads its own options, and only those before the "--" that ends them.
    int qtArgc = launch.qtArgumentCount;
    if (qtArgc < argc)
        argv[qtArgc] = nullptr; // the "--": what follows it is in launch.names
    zirvo::DisplayGuard guard(launch);
    zirvo::App app(qtArgc, argv);
    guard.release();
    zirvo::installTranslations(app, zirvo::translationFolders());
    QList<zirvo::FilePath> documents;
    if (const std::optional<int> status = zirvo::finishCommandLine(qtArgc, argv, launch, &documents))
        return *status;

    // Saved calculations: a launch while Zirvo runs hands its documents over and ends.
    if (app.startSingleInstance(documents, activationToken))
        return 0;
    return zirvo::startUp(app);
}
