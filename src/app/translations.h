// SPDX-License-Identifier: MIT
#pragma once
// The program's texts and Qt's own (dialog buttons, the command line's messages) in the user's
// language, where a translation for it is there; otherwise they stay as written, in English.

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace zirvo {

// Where the program's translations are looked for: beside the installed program
// (PREFIX/share/zirvo/translations) and, in a build tree, beside the built one (translations/).
QStringList translationFolders();

// Installs, on app, the program's translation zirvo_<language>.qm (the first found in folders)
// and Qt's own qtbase_<language>.qm for the first of the user's languages (LANGUAGE, then the
// locale) that is English or has a translation of the program; none in the C locale. The translators live as long as
// app. Returns whether a translation was installed.
bool installTranslations(QCoreApplication &app, const QStringList &folders);

} // namespace zirvo
