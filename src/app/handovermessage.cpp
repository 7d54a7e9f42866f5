// SPDX-License-Identifier: MIT
#include "app/handovermessage.h"

#include <QtEndian>

namespace zirvo::handover {

namespace {

constexpr quint32 kMagic = 0x5a495256;               // "ZIRV": documents as text
constexpr quint32 kMagicWithToken = 0x5a495241;      // "ZIRA": the same, and an activation token
constexpr quint32 kMagicBytes = 0x5a495242;          // "ZIRB": documents as the names' bytes
constexpr quint32 kMagicBytesWithToken = 0x5a495243; // "ZIRC": the same, and an activation token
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

// A document as it travels: an absolute path, or else another computer's address.
FilePath document(QByteArray name)
{
    return name.startsWith('/') ? FilePath::fromNative(std::move(name)) : FilePath::elsewhere(std::move(name));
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
    // A document as text: UTF-16 units that must make a name the system's encoding holds.
    bool textDocument(FilePath &out)
    {
        quint32 bytes = 0;
        if (!word(bytes) || bytes == kNull || bytes % 2 != 0 || bytes / 2 > quint32(kMaxPathBytes) ||
            qsizetype(bytes) > left())
            return false;
        const qsizetype units = qsizetype(bytes / 2);
        QString text(units, Qt::Uninitialized);
        QChar *to = text.data();
        for (qsizetype i = 0; i < units; ++i)
            to[i] = QChar(qFromBigEndian<quint16>(m_body.data() + m_at + 2 * i));
        m_at += qsizetype(bytes);
        out = document(FilePath::fromText(text).native());
        return out.text() == text && isSendable(out); // a lone surrogate names no file here
    }
    bool bytesDocument(FilePath &out)
    {
        quint32 bytes = 0;
        if (!word(bytes) || bytes == kNull || bytes > quint32(kMaxPathBytes) || qsizetype(bytes) > left())
            return false;
        out = document(m_body.sliced(m_at, qsizetype(bytes)).toByteArray());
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

bool isSendable(const FilePath &document)
{
    const QByteArray &name = document.native();
    const bool named = document.isElsewhere() ? name.startsWith("file:") : document.isAbsolute();
    return named && name.size() <= kMaxPathBytes && !name.contains('\0');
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

QByteArray encode(const QList<FilePath> &documents, QByteArrayView activationToken)
{
    const bool withToken = !activationToken.isEmpty();
    if (documents.size() > kMaxDocuments || (withToken && !isSendableToken(activationToken)))
        return QByteArray();
    // As text where the names are, which running Zirvos of earlier builds read.
    bool asText = true;
    QList<QString> texts;
    texts.reserve(documents.size());
    qsizetype body = 2 * kWord + (withToken ? kWord + activationToken.size() : 0);
    for (const FilePath &d : documents) {
        if (!isSendable(d))
            return QByteArray();
        texts.append(d.text());
        asText = asText && d.isText();
    }
    for (qsizetype i = 0; i < documents.size(); ++i) // at most 1000 × 8 KiB: no overflow
        body += kWord + (asText ? 2 * texts[i].size() : documents[i].native().size());
    if (body > kMaxBodyBytes)
        return QByteArray();

    QByteArray out;
    out.reserve(kWord + body);
    putWord(out, quint32(body));
    if (asText)
        putWord(out, withToken ? kMagicWithToken : kMagic);
    else
        putWord(out, withToken ? kMagicBytesWithToken : kMagicBytes);
    putWord(out, quint32(documents.size()));
    for (qsizetype i = 0; i < documents.size(); ++i) {
        if (asText) {
            putWord(out, quint32(2 * texts[i].size()));
            for (const QChar c : texts[i]) {
                char unit[2];
                qToBigEndian(quint16(c.unicode()), unit);
                out.append(unit, 2);
            }
        } else {
            putWord(out, quint32(documents[i].native().size()));
            out.append(documents[i].native());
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
    const auto knownMagic = [](quint32 magic) {
        return magic == kMagic || magic == kMagicWithToken || magic == kMagicBytes || magic == kMagicBytesWithToken;
    };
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
    const bool asBytes = magic == kMagicBytes || magic == kMagicBytesWithToken;
    Decoded out{Status::Complete, {}, {}};
    out.documents.reserve(qsizetype(count));
    bool allText = true;
    for (quint32 i = 0; i < count; ++i) {
        FilePath d;
        if (!(asBytes ? in.bytesDocument(d) : in.textDocument(d)))
            return invalid;
        allText = allText && d.isText();
        out.documents.append(d);
    }
    // Names that are all text travel as text: one message, one encoding.
    if (asBytes && allText)
        return invalid;
    const bool withToken = magic == kMagicWithToken || magic == kMagicBytesWithToken;
    if (withToken && !in.token(out.activationToken))
        return invalid;
    if (in.left() != 0)
        return invalid;
    return out;
}

} // namespace zirvo::handover
