// SPDX-License-Identifier: MIT
#include "app/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zirvo {

QStringList translationFolders()
{
    const QDir program(QCoreApplication::applicationDirPath());
    return {QDir::cleanPath(program.filePath(QStringLiteral("../share/zirvo/translations"))),
            program.filePath(QStringLiteral("translations"))};
}

namespace {

// Whether messages follow the C locale, as the C library decides it: by the first of LC_ALL,
// LC_MESSAGES and LANG that is set. Qt would take its languages from LANGUAGE even then.
bool messagesInTheCLocale()
{
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            return value == "C" || value == "POSIX" || value.startsWith("C.");
    }
    return true;
}

} // namespace

bool installTranslations(QCoreApplication &app, const QStringList &folders)
{
    // As with gettext, the C locale means the texts as written, whatever LANGUAGE lists.
    if (messagesInTheCLocale())
        return false;
    const QLocale locale = QLocale::system();
    // The user's languages in order of preference: the first that Zirvo has is the one. The texts
    // are written in English, so English (or the C locale) means no translation at all; a language
    // without a translation of Zirvo's is passed over, for Qt's texts too, so that a window never
    // mixes two languages.
    for (const QString &name : locale.uiLanguages()) {
        const QLocale language(name);
        if (language.language() == QLocale::C || language.language() == QLocale::English)
            return false;
        for (const QString &folder : folders) {
            auto *own = new QTranslator(&app);
            if (!own->load(language, QStringLiteral("zirvo"), QStringLiteral("_"), folder)) {
                delete own;
                continue;
            }
            auto *qt = new QTranslator(&app);
            if (qt->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
                QCoreApplication::installTranslator(qt);
            else
                delete qt;
            QCoreApplication::installTranslator(own);
            return true;
        }
    }
    return false;
}

} // namespace zirvo
