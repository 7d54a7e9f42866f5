#include "app/handovermessage.h"

#include <QtEndian>

namespace zirvo::handover {

namespace {

constexpr quint32 kMagic = 0x5a495256; // "ZIRV"
constexpr qsizetype kWord = 4;
constexpr quint32 kNull = 0xffffffff; // the data stream's null string or array

void putWord(QByteArray &out, quint32 value)
{
    char bytes[kWord];
    qToBigEndian(value, bytes);
    out.append(bytes, kWord);
}

quint32 wordAt(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.data() + at);
}

// Reads through the body, never past its end.
class Reader {
public:
    explicit Reader(QByteArrayView body) : m_body(body) {}
    qsizetype left() const { return m_body.size() - m_at; }
    bool word(quint32 &value)
    {
        if (left() < kWord)
            return false;
        value = wordAt(m_body, m_at);
        m_at += kWord;
        return true;
    }
    bool document(QString &out)
    {
        quint32 bytes = 0;
        if (!word(bytes) || bytes == kNull || bytes % 2 != 0 || bytes / 2 > quint32(kMaxPathLength) ||
            qsizetype(bytes) > left())
            return false;
        const qsizetype units = qsizetype(bytes / 2);
        out = QString(units, Qt::Uninitialized);
        QChar *to = out.data();
        for (qsizetype i = 0; i < units; ++i)
            to[i] = QChar(qFromBigEndian<quint16>(m_body.data() + m_at + 2 * i));
        m_at += qsizetype(bytes);
        return isSendable(out);
    }

private:
    QByteArrayView m_body;
    qsizetype m_at = 0;
};

} // namespace

bool isSendable(const QString &document)
{
    return !document.isEmpty() && document.size() <= kMaxPathLength && document.startsWith(QLatin1Char('/')) &&
           !document.contains(QChar(QChar::Null));
}

QByteArray encode(const QStringList &documents)
{
    if (documents.size() > kMaxDocuments)
        return QByteArray();
    qsizetype body = 2 * kWord;
    for (const QString &d : documents) {
        if (!isSendable(d))
            return QByteArray();
        body += kWord + 2 * d.size(); // at most 1000 × 8 KiB: no overflow
    }
    if (body > kMaxBodyBytes)
        return QByteArray();

    QByteArray out;
    out.reserve(kWord + body);
    putWord(out, quint32(body));
    putWord(out, kMagic);
    putWord(out, quint32(documents.size()));
    for (const QString &d : documents) {
        putWord(out, quint32(2 * d.size()));
        for (const QChar c : d) {
            char unit[2];
            qToBigEndian(quint16(c.unicode()), unit);
            out.append(unit, 2);
        }
    }
    return out;
}

Decoded decode(QByteArrayView received)
{
    const Decoded incomplete{Status::Incomplete, {}};
    const Decoded invalid{Status::Invalid, {}};
    if (received.size() < kWord)
        return incomplete;
    const quint32 size = wordAt(received, 0);
    // The magic and the count at least; the null array is never a message.
    if (size < 2 * kWord || size > quint32(kMaxBodyBytes))
        return invalid;
    const qsizetype frame = kWord + qsizetype(size);
    if (received.size() > frame)
        return invalid; // one message per connection, nothing after it
    if (received.size() >= 2 * kWord && wordAt(received, kWord) != kMagic)
        return invalid; // no need to wait for the rest of something else
    if (received.size() < frame)
        return incomplete;

    Reader in(received.sliced(kWord));
    quint32 magic = 0;
    quint32 count = 0;
    // Each document takes a word at least, so a count beyond what is left is a lie.
    if (!in.word(magic) || magic != kMagic || !in.word(count) || count > quint32(kMaxDocuments) ||
        qsizetype(count) > in.left() / kWord)
        return invalid;
    Decoded out{Status::Complete, {}};
    out.documents.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        QString d;
        if (!in.document(d))
            return invalid;
        out.documents.append(d);
    }
    if (in.left() != 0)
        return invalid;
    return out;
}

} // namespace zirvo::handover
