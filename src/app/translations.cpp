#include "app/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace zirvo {

QStringList translationFolders()
{
    const QDir program(QCoreApplication::applicationDirPath());
    return {QDir::cleanPath(program.filePath(QStringLiteral("../share/zirvo/translations"))),
            program.filePath(QStringLiteral("translations"))};
}

bool installTranslations(QCoreApplication &app, const QStringList &folders, const QLocale &locale)
{
    // The C locale and English have no translation: the texts are written in English.
    if (locale.language() == QLocale::C)
        return false;

    auto *qt = new QTranslator(&app);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;

    for (const QString &folder : folders) {
        auto *own = new QTranslator(&app);
        if (own->load(locale, QStringLiteral("zirvo"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(own);
            return true;
        }
        delete own;
    }
    return false;
}

} // namespace zirvo
