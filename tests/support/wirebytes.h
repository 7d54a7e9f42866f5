// SPDX-License-Identifier: MIT
#pragma once
// Bytes of the hand-over message built by hand, as a hostile or an older client would send them.

#include <QByteArray>
#include <QString>
#include <QtEndian>

namespace zirvo::test {

// A 32-bit number, most significant byte first.
inline QByteArray word(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// A text's UTF-16 units, most significant byte first.
inline QByteArray utf16(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xff));
    }
    return out;
}

// A body behind its length, as the message frames it.
inline QByteArray framed(const QByteArray &body)
{
    return word(quint32(body.size())) + body;
}

} // namespace zirvo::test
