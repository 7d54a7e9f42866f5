// SPDX-License-Identifier: MIT
#include "engine/calculation.h"

namespace zirvo {

QString lastTermCaption(std::int64_t tier)
{
    return QStringLiteral("1/") + numberToText(tier);
}

QString termCountCaption(std::int64_t tier)
{
    // tier / 2 and the remainder cannot overflow, where tier + 1 would.
    const std::int64_t half = tier / 2;
    const std::int64_t rest = tier % 2 + 1; // 0, 1 or 2: the halves still to add
    if (rest != 1)
        return numberToText(half + rest / 2);
    // An even tier: half + 0.5, which below zero reads -(|half| - 1).5.
    if (half < 0)
        return QStringLiteral("-") + numberToText(-half - 1) + QStringLiteral(".5");
    return numberToText(half) + QStringLiteral(".5");
}

CaptionForms captionForms(const QString &caption)
{
    return {caption, compactCaption(caption, 4), compactCaption(caption, 3), compactCaption(caption, 2),
            compactCaption(caption, 1)};
}

QString compactCaption(const QString &caption, int digits)
{
    const qsizetype prefix = caption.startsWith(u"1/") ? 2 : 0;
    qsizetype begin = prefix;
    if (begin < caption.size() && caption.at(begin) == u'-')
        ++begin;
    qsizetype end = begin;
    while (end < caption.size() && caption.at(end).isDigit() && caption.at(end).unicode() < 128)
        ++end;
    const qsizetype count = end - begin;
    digits = std::max(digits, 1);
    if (count <= digits + 1 || count == 0)
        return caption;
    // A fraction behind the whole part (".5") is below the digits kept.
    const QString rest = caption.mid(end);
    if (!rest.isEmpty() && !(rest.size() == 2 && rest == u".5"))
        return caption;
    QString mantissa = caption.mid(begin, digits);
    bool exact = rest.isEmpty();
    for (qsizetype i = begin + digits; i < end && exact; ++i)
        exact = caption.at(i) == u'0';
    if (exact) {
        while (mantissa.size() > 1 && mantissa.endsWith(u'0'))
            mantissa.chop(1);
    }
    if (mantissa.size() > 1)
        mantissa.insert(1, u'.');
    return caption.left(begin) + mantissa + u'e' + QString::number(count - 1);
}

} // namespace zirvo
