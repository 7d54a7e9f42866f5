#pragma once
// What the user is told when saved calculations cannot be opened: one message, however many
// files failed at once.

#include <QList>
#include <QString>

namespace zirvo {

struct OpenFailure {
    QString path;
    QString reason; // for the user, without a final point
};

// A file's text as it may be shown: control, line-break and direction characters as U+FFFD, so
// that what a file holds cannot start lines of its own or turn the rest of a caption round. The
// text kept and saved is not changed by showing it.
QString plainText(const QString &text);
// A path for a message: plainText, with the system's separators, and a long one shortened in the
// middle, so its folder's start and the file's own name show.
QString plainPath(const QString &path);

// Files listed by name in a message about several; the others are counted.
inline constexpr int kOpenFailuresListed = 10;

// For one file: "Could not open “path”:\nreason." For several, a line per file, the first
// kOpenFailuresListed of them, and how many more there were. Control characters in a path are
// shown as U+FFFD, so a file's name cannot start lines of its own.
QString openFailureMessage(const QList<OpenFailure> &failures);

} // namespace zirvo
