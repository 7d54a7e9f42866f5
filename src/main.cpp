#include "app/app.h"
#include "app/commandline.h"
#include "app/startup.h"
#include "app/translations.h"

int main(int argc, char **argv)
{
    // Help, version and mistakes are answered before anything needs a display or another Zirvo.
    QByteArray noDisplay;
    QList<zirvo::FilePath> documents;
    if (const std::optional<int> status = zirvo::answerCommandLine(argc, argv, &noDisplay, &documents))
        return *status;

    // Before the application object, which on X11 takes the startup id out of the environment.
    const QByteArray activationToken = zirvo::App::launchActivationToken();
    zirvo::DisplayGuard guard(noDisplay);
    zirvo::App app(argc, argv);
    guard.release();
    zirvo::installTranslations(app, zirvo::translationFolders());

    // Saved calculations: a launch while Zirvo runs hands its documents over and ends.
    if (app.startSingleInstance(documents, activationToken))
        return 0;
    return zirvo::startUp(app);
}
