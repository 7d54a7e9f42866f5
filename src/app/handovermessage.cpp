#include "app/handovermessage.h"

#include <QtEndian>

namespace zirvo::handover {

namespace {

constexpr quint32 kMagic = 0x5a495256;          // "ZIRV": documents only
constexpr quint32 kMagicWithToken = 0x5a495241; // "ZIRA": documents and an activation token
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
    bool token(QByteArray &out)
    {
        quint32 bytes = 0;
        if (!word(bytes) || bytes == kNull || bytes > quint32(kMaxTokenBytes) || qsizetype(bytes) > left())
            return false;
        const QByteArrayView token = m_body.sliced(m_at, qsizetype(bytes));
        m_at += qsizetype(bytes);
        if (!isSendableToken(token))
            return false;
        out = token.toByteArray();
        return true;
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

bool isSendableToken(QByteArrayView token)
{
    if (token.isEmpty() || token.size() > kMaxTokenBytes)
        return false;
    for (const char c : token)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

QByteArray encode(const QStringList &documents, QByteArrayView activationToken)
{
    const bool withToken = !activationToken.isEmpty();
    if (documents.size() > kMaxDocuments || (withToken && !isSendableToken(activationToken)))
        return QByteArray();
    qsizetype body = 2 * kWord + (withToken ? kWord + activationToken.size() : 0);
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
    putWord(out, withToken ? kMagicWithToken : kMagic);
    putWord(out, quint32(documents.size()));
    for (const QString &d : documents) {
        putWord(out, quint32(2 * d.size()));
        for (const QChar c : d) {
            char unit[2];
            qToBigEndian(quint16(c.unicode()), unit);
            out.append(unit, 2);
        }
    }
    if (withToken) {
        putWord(out, quint32(activationToken.size()));
        out.append(activationToken.data(), activationToken.size());
    }
    return out;
}

Decoded decode(QByteArrayView received)
{
    const Decoded incomplete{Status::Incomplete, {}, {}};
    const Decoded invalid{Status::Invalid, {}, {}};
    if (received.size() < kWord)
        return incomplete;
    const quint32 size = wordAt(received, 0);
    // The magic and the count at least; the null array is never a message.
    if (size < 2 * kWord || size > quint32(kMaxBodyBytes))
        return invalid;
    const qsizetype frame = kWord + qsizetype(size);
    if (received.size() > frame)
        return invalid; // one message per connection, nothing after it
    const auto knownMagic = [](quint32 magic) { return magic == kMagic || magic == kMagicWithToken; };
    if (received.size() >= 2 * kWord && !knownMagic(wordAt(received, kWord)))
        return invalid; // no need to wait for the rest of something else
    if (received.size() < frame)
        return incomplete;

    Reader in(received.sliced(kWord));
    quint32 magic = 0;
    quint32 count = 0;
    // Each document takes a word at least, so a count beyond what is left is a lie.
    if (!in.word(magic) || !knownMagic(magic) || !in.word(count) || count > quint32(kMaxDocuments) ||
        qsizetype(count) > in.left() / kWord)
        return invalid;
    Decoded out{Status::Complete, {}, {}};
    out.documents.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        QString d;
        if (!in.document(d))
            return invalid;
        out.documents.append(d);
    }
    if (magic == kMagicWithToken && !in.token(out.activationToken))
        return invalid;
    if (in.left() != 0)
        return invalid;
    return out;
}

} // namespace zirvo::handover
