// SPDX-License-Identifier: MIT
#include "engine/plaintext.h"

#include <QChar>
#include <QDir>

namespace zirvo {

namespace {

// Counted in UTF-16 units, like the QString::size() it is compared with, not in code points.
constexpr qsizetype kListedPathLength = 240;

// Category Cc holds C0, DEL and C1. U+2028 and U+2029 have categories of their own, and the
// direction characters share Cf with harmless ones such as the zero-width joiner, so these are
// named by number.
bool steersText(char32_t c)
{
    return QChar::category(c) == QChar::Other_Control || c == 0x2028 || c == 0x2029 // line breaks
           || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);         // direction
}

// Drawn as nothing, or as whatever the terminal's font makes of it.
bool invisible(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Format:
    case QChar::Other_NotAssigned:
    case QChar::Other_PrivateUse:
    case QChar::Other_Surrogate:
        return true;
    default:
        return false;
    }
}

bool hidesMeaning(char32_t c, ShownOn where)
{
    return steersText(c) || (where == ShownOn::Terminal && invisible(c));
}

} // namespace

QString plainText(const QString &text, ShownOn where, qsizetype maxChars)
{
    const QChar replacement = where == ShownOn::Window ? QChar(QChar::ReplacementCharacter) : QChar(u'?');
    QString shown;
    shown.reserve(text.size());
    qsizetype count = 0;
    // count goes up by one per code point while i moves by one or two units, so a surrogate pair
    // costs one of maxChars and is never split by the cut.
    for (qsizetype i = 0; i < text.size(); ++count) {
        // Tested before a character is read, so a text of exactly maxChars gets no ellipsis: with
        // 2, "ab" stays and "abc" becomes "ab…". A negative maxChars never equals count, which
        // means no cut.
        if (count == maxChars) {
            shown += QChar(0x2026); // …
            break;
        }
        // A code point: a surrogate pair, or a unit on its own (a lone surrogate is one too).
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode());
        if (hidesMeaning(c, where))
            shown += replacement;
        else
            shown += QStringView(text).sliced(i, units);
        i += units;
    }
    return shown;
}

QString plainPath(const QString &path)
{
    const QString shown = plainText(QDir::toNativeSeparators(path));
    if (shown.size() <= kListedPathLength)
        return shown;
    // 240 / 3 = 80 units of head, 1 for the ellipsis and 159 of tail: the larger share goes to the
    // end, where the file's name stands.
    const qsizetype head = kListedPathLength / 3;
    const qsizetype tail = kListedPathLength - head - 1;
    return shown.left(head) + QChar(0x2026) + shown.right(tail);
}

} // namespace zirvo
