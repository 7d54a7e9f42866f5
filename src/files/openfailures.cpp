/*
 * Turns a list of files that failed to open into one message for the user. Each path is first
 * given native separators, then stripped of characters that could break or reorder the line, then
 * shortened if long. One failure gets a sentence of its own; several get a heading, a bounded list
 * and a count of the rest.
 */
#include "files/openfailures.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <limits>

namespace zirvo {

namespace {

constexpr qsizetype kListedPathLength = 240;

// Looks at single UTF-16 units, which is enough: the characters sought all lie below U+10000, and
// the halves of a surrogate pair have a category of their own, so they pass.
bool steersText(QChar c)
{
    const char16_t u = c.unicode();
    return c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029 // line breaks
           || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);   // direction overrides
}

} // namespace

QString plainText(const QString &text)
{
    QString shown = text;
    // One unit replaces one unit, so the length stays the same. Writing through the reference
    // detaches the copy, and the caller's text is untouched.
    for (QChar &c : shown)
        if (steersText(c))
            c = QChar(QChar::ReplacementCharacter);
    return shown;
}

QString plainPath(const QString &path)
{
    const QString shown = plainText(QDir::toNativeSeparators(path));
    if (shown.size() <= kListedPathLength)
        return shown;
    // 80 units from the start, the ellipsis and 159 from the end make exactly 240.
    const qsizetype head = kListedPathLength / 3;
    const qsizetype tail = kListedPathLength - head - 1;
    return shown.left(head) + QChar(0x2026) + shown.right(tail);
}

QString openFailureMessage(const QList<OpenFailure> &failures)
{
    if (failures.isEmpty())
        return QString();
    // Path and reason go into one arg() call, so a "%2" in a path is not taken for a place to
    // fill.
    if (failures.size() == 1)
        return QCoreApplication::translate("zirvo::Window1", "Could not open \u201c%1\u201d:\n%2.")
            .arg(plainPath(failures.first().path), failures.first().reason);

    const int count = int(qMin<qsizetype>(failures.size(), std::numeric_limits<int>::max()));
    QStringList lines{QCoreApplication::translate("zirvo::Window1", "Could not open %n files:", nullptr, count)};
    const qsizetype listed = qMin<qsizetype>(failures.size(), kOpenFailuresListed);
    for (qsizetype i = 0; i < listed; ++i)
        lines << QCoreApplication::translate("zirvo::Window1", "\u201c%1\u201d: %2.")
                     .arg(plainPath(failures[i].path), failures[i].reason);
    // count - listed is what the list left out: 25 failures give 10 lines and "And 15 more."
    if (failures.size() > listed)
        lines << QCoreApplication::translate("zirvo::Window1", "And %n more.", nullptr, int(count - listed));
    return lines.join(QLatin1Char('\n'));
}

} // namespace zirvo
