// SPDX-License-Identifier: MIT
#pragma once
// Text from outside the program (a file's lines, a file's name, the environment, the command
// line) as it may be shown: one rule for the characters that could make it read otherwise than it
// is, applied where the text is shown and never to the text kept or saved.
//
// Every shown text loses the characters that steer text: C0 and C1 controls (escape sequences,
// line ends, NUL), U+2028/9 and the bidirectional embeddings, overrides and isolates (U+202A-E,
// U+2066-9), which could start lines of their own or turn the rest round. A terminal shows no
// invisible character for what it is, so there format characters (zero widths, marks),
// unassigned, private-use and lone surrogate code points go too.

#include <QString>

namespace zirvo {

enum class ShownOn {
    Window,   // replaced by U+FFFD, which the window draws as a visible mark
    Terminal, // replaced by '?', which any terminal encoding has
};

// The text with every such code point replaced; with maxChars of 0 or more, cut after that many
// code points with "…" in place of the rest.
QString plainText(const QString &text, ShownOn where = ShownOn::Window, qsizetype maxChars = -1);

// Text from outside for a terminal: at most maxChars code points.
inline QString plainTerminalText(const QString &text, int maxChars = 200)
{
    return plainText(text, ShownOn::Terminal, maxChars);
}

// A path for a message in a window: plainText, with the system's separators, and a long one
// shortened in the middle, so its folder's start and the file's own name show.
QString plainPath(const QString &path);

} // namespace zirvo
