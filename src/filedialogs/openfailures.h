// SPDX-License-Identifier: MIT
#pragma once
// What the user is told when saved calculations cannot be opened: one message, however many
// files failed at once.

#include "engine/plaintext.h"

#include <QList>
#include <QString>

namespace zirvo {

struct OpenFailure {
    QString path;
    QString reason; // for the user, without a final point
};

// Files listed by name in a message about several; the others are counted.
inline constexpr int kOpenFailuresListed = 10;

// For one file: "Could not open “path”:\nreason." For several, a line per file, the first
// kOpenFailuresListed of them, and how many more there were. Control characters in a path are
// shown as U+FFFD, so a file's name cannot start lines of its own.
QString openFailureMessage(const QList<OpenFailure> &failures);

} // namespace zirvo
