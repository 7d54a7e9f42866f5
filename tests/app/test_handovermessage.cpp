// SPDX-License-Identifier: MIT
// The hand-over message: what a later launch sends, and what the running one accepts of it.
#include "app/handovermessage.h"
#include "support/files.h"
#include "support/wirebytes.h"

#include <QDataStream>
#include <QTest>
#include <QtEndian>

using namespace zirvo;
using handover::Status;

// Holds handover::encode and handover::decode against each other, against Qt's data stream and
// against bytes put together by hand. A message is a size word and a body: a magic word, a count,
// each document behind its size in bytes and, if the magic announces one, a token. Four magics
// tell text from bytes and a message with a token from one without. The sending tests give lists
// and tokens to encode, which answers with nothing for what may not be sent. The receiving ones
// give bytes to decode, which must tell a message that is not all there yet from one that can
// never become valid.
Q_DECLARE_METATYPE(handover::Status)

namespace {

using zirvo::test::filePaths;
using zirvo::test::framed;
using zirvo::test::utf16;
using zirvo::test::word;

// A document as text, and one as a name's bytes.
QByteArray document(const QString &path)
{
    // The size counts bytes, not characters: "/a.pi" has 5 characters of UTF-16 and so a size of
    // 10.
    return word(quint32(2 * path.size())) + utf16(path);
}
QByteArray bytesDocument(const QByteArray &name)
{
    // One byte each, so the size is the length of the name: 2 for "/\xe9".
    return word(quint32(name.size())) + name;
}

// The four magics are written out here and not taken from the program, so a change of the format
// there fails these tests.
const QByteArray kMagic = word(0x5a495256);
const QByteArray kMagicWithToken = word(0x5a495241);
const QByteArray kMagicBytes = word(0x5a495242);
const QByteArray kMagicBytesWithToken = word(0x5a495243);

// What Qt's data stream writes for a byte array holding the magic and the list, and the token
// after them when there is one: a string list when every name is text, which without a token is
// what launches of earlier builds sent; otherwise a list of the names' bytes.
QByteArray asDataStreamWrites(const QList<FilePath> &documents, const QByteArray &token = {})
{
    // Both lists are filled, since only after the last document is it known which one is written.
    QStringList texts;
    QByteArrayList names;
    bool allText = true;
    for (const FilePath &d : documents) {
        texts << d.text();
        names << d.native();
        // One name that is not text is enough to send the whole list as bytes.
        allText = allText && d.isText();
    }
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        // Fixed, because the layout of a data stream can depend on its version.
        out.setVersion(QDataStream::Qt_6_4);
        if (allText)
            out << quint32(token.isEmpty() ? 0x5a495256 : 0x5a495241) << texts;
        else
            out << quint32(token.isEmpty() ? 0x5a495242 : 0x5a495243) << names;
        // Even an empty token would write a size word, and decode refuses a message with such a
        // word at its end.
        if (!token.isEmpty())
            out << token;
    }
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    // Writing the body as a byte array puts its size in front. With no documents and no token the
    // body is magic and count, 8 bytes, and the frame 12.
    out << message;
    return frame;
}

// The names differ by their number, "/d/0.pi", "/d/1.pi" and so on, so a document lost or out of
// order shows in a comparison.
QList<FilePath> manyDocuments(qsizetype count)
{
    QList<FilePath> out;
    for (qsizetype i = 0; i < count; ++i)
        out << FilePath::fromText(QStringLiteral("/d/%1.pi").arg(i));
    return out;
}

FilePath named(const QByteArray &bytes)
{
    return FilePath::fromNative(bytes);
}

} // namespace

class TestHandoverMessage : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void unsendable_data();
    void unsendable();
    void refused_data();
    void refused();
    void refusedWithoutWaitingForTheRest_data();
    void refusedWithoutWaitingForTheRest();
};

void TestHandoverMessage::roundTrip_data()
{
    QTest::addColumn<QList<FilePath>>("documents");
    QTest::addColumn<QByteArray>("token");
    const QList<FilePath> one = filePaths({"/home/u/run.pi"});
    // An empty list is a message too: it is how a launch with nothing to open reaches the running
    // program.
    QTest::newRow("none") << QList<FilePath>() << QByteArray();
    // U+1F967 takes two units of UTF-16. Such a pair is valid, unlike the lone surrogate among the
    // refused rows.
    QTest::newRow("two, one with a space and one beyond ASCII")
        << filePaths({"/home/u/My Pi.pi", "/tmp/\u00fcber \U0001F967.pi"}) << QByteArray();
    // The slash and kMaxPathBytes - 1 letters come to exactly the limit; the row among the
    // unsendable has one letter more.
    QTest::newRow("the longest path") << filePaths({QStringLiteral("/") +
                                                    QString(handover::kMaxPathBytes - 1, QLatin1Char('p'))})
                                      << QByteArray();
    QTest::newRow("the most documents") << manyDocuments(handover::kMaxDocuments) << QByteArray();
    QTest::newRow("another computer's address, refused by the receiver")
        << QList<FilePath>{FilePath::elsewhere("file://otherhost/tmp/a.pi")} << QByteArray();
    // Names that are not UTF-8, as a Linux file name may be.
    QTest::newRow("a name in Latin-1") << QList<FilePath>{named("/tmp/caf\xe9.pi")} << QByteArray();
    QTest::newRow("a surrogate's UTF-8, which is no UTF-8")
        << QList<FilePath>{named("/x\xed\xa0\x80.pi")} << QByteArray();
    // The first name is text but travels as bytes with the second, under the magic for bytes with
    // a token.
    QTest::newRow("text and bytes together, with a token")
        << QList<FilePath>{named("/home/u/a.pi"), named("/tmp/\xff\xfe.pi")} << QByteArray("t-1");
    // A run of E9 is not UTF-8, so this one tries the same limit in the other encoding.
    QTest::newRow("the longest name as bytes")
        << QList<FilePath>{named('/' + QByteArray(handover::kMaxPathBytes - 1, '\xe9'))} << QByteArray();
    QTest::newRow("the most documents, one of them bytes")
        << manyDocuments(handover::kMaxDocuments - 1) + QList<FilePath>{named("/\x80")} << QByteArray();
    QTest::newRow("a Wayland token") << one << QByteArray("kwin-1f0c6a8e-5d1b-4c0e-9b7e-2a6f3d9c8b41");
    QTest::newRow("an X11 startup id") << one << QByteArray("konsole-4242-host-zirvo-0_TIME123456789");
    QTest::newRow("a token and no documents") << QList<FilePath>() << QByteArray("!");
    // From '!' to '~' there are 94 characters, 0x21 to 0x7e, and the x's before them fill the
    // token up to exactly kMaxTokenBytes.
    QTest::newRow("the longest token, every character allowed")
        << one << QByteArray(handover::kMaxTokenBytes - 94, 'x') + [] {
               QByteArray all;
               for (char c = '!'; c <= '~'; ++c)
                   all += c;
               return all;
           }();
    QTest::newRow("a token with the most documents") << manyDocuments(handover::kMaxDocuments) << QByteArray("t");
}

// Encodes, compares with the data stream's bytes, decodes, and then decodes the same message cut
// short.
void TestHandoverMessage::roundTrip()
{
    QFETCH(QList<FilePath>, documents);
    QFETCH(QByteArray, token);
    const QByteArray bytes = handover::encode(documents, token);
    // An empty result is encode's refusal, so it is ruled out before the bytes are compared.
    QVERIFY(!bytes.isEmpty());
    // Without a token, earlier builds and this one understand each other; with one, it is still
    // the data stream's layout.
    QCOMPARE(bytes, asDataStreamWrites(documents, token));

    const handover::Decoded whole = handover::decode(bytes);
    QCOMPARE(whole.status, Status::Complete);
    QCOMPARE(whole.documents, documents);
    QCOMPARE(whole.activationToken, token);
    // Every part of it that has arrived so far is worth waiting on.
    for (qsizetype n = 0; n < qMin<qsizetype>(bytes.size(), 200); ++n)
        QVERIFY2(handover::decode(QByteArrayView(bytes).first(n)).status == Status::Incomplete,
                 qPrintable(QString::number(n)));
    // The loop stops at 200 bytes, so for a longer message this is the check that a single missing
    // byte still means waiting.
    QCOMPARE(handover::decode(QByteArrayView(bytes).first(bytes.size() - 1)).status, Status::Incomplete);
}

void TestHandoverMessage::unsendable_data()
{
    QTest::addColumn<QList<FilePath>>("documents");
    QTest::addColumn<QByteArray>("token");
    const QList<FilePath> one = filePaths({"/a.pi"});
    // One bad path refuses the whole list, though the path before it is good.
    QTest::newRow("an empty path") << filePaths({"/a.pi", ""}) << QByteArray();
    QTest::newRow("a relative path") << filePaths({"a.pi"}) << QByteArray();
    QTest::newRow("an address that is no file: URL") << QList<FilePath>{FilePath::elsewhere("/a.pi")} << QByteArray();
    // Decoding gives text like this back as another computer's address, as the round trip shows,
    // so a path of these characters would arrive as something else.
    QTest::newRow("a path starting as an address would")
        << QList<FilePath>{FilePath::fromNative("file://otherhost/a.pi")} << QByteArray();
    QTest::newRow("a relative name as bytes") << QList<FilePath>{named("caf\xe9.pi")} << QByteArray();
    QTest::newRow("a NUL in a path") << filePaths({QStringLiteral("/a") + QChar(0) + QStringLiteral(".pi")})
                                     << QByteArray();
    // The length is given because the constructor would otherwise stop at the NUL: slash, E9, NUL
    // and ".pi" are 6 bytes.
    QTest::newRow("a NUL in a name as bytes") << QList<FilePath>{named(QByteArray("/\xe9\0.pi", 6))} << QByteArray();
    QTest::newRow("a path too long") << filePaths(
                                            {QStringLiteral("/") + QString(handover::kMaxPathBytes, QLatin1Char('p'))})
                                     << QByteArray();
    // U+00E9 is one character but two bytes in UTF-8. With an even limit that makes one byte too
    // many, from little more than half as many characters.
    QTest::newRow("a path of few characters but too many bytes")
        << filePaths({QStringLiteral("/") + QString(handover::kMaxPathBytes / 2, QChar(0xe9))}) << QByteArray();
    QTest::newRow("a name as bytes too long")
        << QList<FilePath>{named('/' + QByteArray(handover::kMaxPathBytes, '\xe9'))} << QByteArray();
    QTest::newRow("too many") << manyDocuments(handover::kMaxDocuments + 1) << QByteArray();
    // Each path is within its own limit; it is their sum that is too large. As text each character
    // takes two bytes.
    QTest::newRow("too many bytes")
        << filePaths(QStringList(300, QStringLiteral("/") + QString(handover::kMaxPathBytes - 1, QLatin1Char('p'))))
        << QByteArray();
    // Here a character of the name takes one byte, so the body is about half that of the row above
    // and still too large.
    QTest::newRow("too many bytes as bytes")
        << QList<FilePath>(300, named('/' + QByteArray(handover::kMaxPathBytes - 1, '\xe9'))) << QByteArray();
    // Tokens as a hostile environment may hold them.
    QTest::newRow("a token with a space") << one << QByteArray("abc def");
    QTest::newRow("a token with a line feed") << one << QByteArray("abc\n");
    QTest::newRow("a token with an escape") << one << QByteArray("\x1b]0;title\x07");
    QTest::newRow("a token with a NUL") << one << QByteArray("ab\0cd", 5);
    // DEL is 0x7f, the first character past the allowed range.
    QTest::newRow("a token with DEL") << one << QByteArray("ab\x7f");
    QTest::newRow("a token beyond ASCII") << one << QByteArray("t\xc3\xbcken");
    QTest::newRow("a token too long") << one << QByteArray(handover::kMaxTokenBytes + 1, 'x');
}

// Each row has a single fault: those with a token carry a good path, and those without one carry
// the bad documents.
void TestHandoverMessage::unsendable()
{
    QFETCH(QList<FilePath>, documents);
    QFETCH(QByteArray, token);
    // Empty can only mean a refusal, since even a message without documents has 12 bytes.
    QCOMPARE(handover::encode(documents, token), QByteArray());
    // The launch leaves such a token out rather than sending it (test_singleinstance).
    if (!token.isEmpty())
        QVERIFY(!handover::isSendableToken(token));
}

// Most rows are whole frames with the right size in front, so that it is the body that has to be
// refused and not a message still on its way.
void TestHandoverMessage::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray a = document(QStringLiteral("/a.pi"));
    // A size of 0xffffffff is how the data stream writes a null byte array.
    QTest::newRow("a null array") << word(0xffffffff);
    // The body has 4 bytes, and magic and count need 8.
    QTest::newRow("too short for the magic and the count") << framed(kMagic);
    // Only 14 bytes follow the count, a size word and 10 bytes of text.
    QTest::newRow("a count of four billion") << framed(kMagic + word(0xfffffff0) + a);
    QTest::newRow("a count past what follows") << framed(kMagic + word(2) + a);
    QTest::newRow("a count short of what follows") << framed(kMagic + word(1) + a + a);
    // A zero size word follows for each document, so the count does agree with what is there; it
    // is one past the limit.
    QTest::newRow("a count past the most documents") << framed(kMagic + word(quint32(handover::kMaxDocuments + 1)) +
                                                               QByteArray(4 * (handover::kMaxDocuments + 1), '\0'));
    QTest::newRow("a null document") << framed(kMagic + word(1) + word(0xffffffff));
    QTest::newRow("an empty document") << framed(kMagic + word(1) + word(0));
    // All three bytes are there, but UTF-16 takes two for each unit.
    QTest::newRow("an odd size") << framed(kMagic + word(1) + word(3) + QByteArray("\0/a", 3));
    // The size says 12, and the text has only 10 bytes.
    QTest::newRow("a document past the body") << framed(kMagic + word(1) + word(12) + utf16("/a.pi"));
    QTest::newRow("a path too long") << framed(
        kMagic + word(1) + document(QStringLiteral("/") + QString(handover::kMaxPathBytes, QLatin1Char('p'))));
    QTest::newRow("a path of few characters but too many bytes")
        << framed(kMagic + word(1) + document(QStringLiteral("/") + QString(handover::kMaxPathBytes / 2, QChar(0xe9))));
    // UTF-16 that no UTF-8 name matches: no file on this system has it.
    QTest::newRow("a lone surrogate") << framed(kMagic + word(1) + document(QStringLiteral("/x") + QChar(0xd800)));
    QTest::newRow("a relative path") << framed(kMagic + word(1) + document("a.pi"));
    QTest::newRow("a NUL in a path") << framed(kMagic + word(1) + document(QStringLiteral("/a") + QChar(0)));
    // The extra byte lies after the frame and is not counted in its size; in the row with a count
    // too short, the surplus lies within the body.
    QTest::newRow("bytes after the message") << framed(kMagic + word(1) + a) + "x";
    // Both messages are good on their own. The first is not to be accepted with the second left
    // over.
    QTest::newRow("a second message") << framed(kMagic + word(1) + a) + framed(kMagic + word(1) + a);
    QTest::newRow("a token under the first magic") << framed(kMagic + word(1) + a + word(3) + "abc");
    QTest::newRow("the second magic without a token") << framed(kMagicWithToken + word(1) + a);
    QTest::newRow("an empty token") << framed(kMagicWithToken + word(1) + a + word(0));
    QTest::newRow("a null token") << framed(kMagicWithToken + word(1) + a + word(0xffffffff));
    QTest::newRow("a token past the body") << framed(kMagicWithToken + word(1) + a + word(4) + "abc");
    QTest::newRow("a token with a space") << framed(kMagicWithToken + word(0) + word(3) + "a b");
    // The text is in two pieces because "\x1bb" would be read as one escape with three digits.
    // Joined they are the three bytes that the size announces.
    QTest::newRow("a token with a control byte") << framed(kMagicWithToken + word(0) + word(3) +
                                                           "a\x1b"
                                                           "b");
    QTest::newRow("a token beyond ASCII") << framed(kMagicWithToken + word(0) + word(2) + "\xc3\xbc");
    QTest::newRow("a token too long") << framed(kMagicWithToken + word(0) +
                                                word(quint32(handover::kMaxTokenBytes + 1)) +
                                                QByteArray(handover::kMaxTokenBytes + 1, 'x'));
    QTest::newRow("bytes after the token") << framed(kMagicWithToken + word(0) + word(1) + "t" + "u");
    // Names as bytes: only when some are not text, so that one message has one encoding.
    const QByteArray e = bytesDocument("/\xe9");
    // Without documents there is no name that needs bytes, so the text magic is the only one
    // allowed.
    QTest::newRow("no documents as bytes") << framed(kMagicBytes + word(0));
    // encode would send this list as text, and the same documents are accepted in that form only.
    QTest::newRow("names that are all text as bytes") << framed(kMagicBytes + word(1) + bytesDocument("/a.pi"));
    QTest::newRow("a token and only text as bytes")
        << framed(kMagicBytesWithToken + word(1) + bytesDocument("/a.pi") + word(1) + "t");
    QTest::newRow("a relative name as bytes") << framed(kMagicBytes + word(1) + bytesDocument("caf\xe9.pi"));
    // The good name that is not text comes first, so the message may use bytes and only the empty
    // name is wrong.
    QTest::newRow("an empty name as bytes") << framed(kMagicBytes + word(2) + e + word(0));
    QTest::newRow("a null name as bytes") << framed(kMagicBytes + word(2) + e + word(0xffffffff));
    QTest::newRow("a NUL in a name as bytes")
        << framed(kMagicBytes + word(1) + bytesDocument(QByteArray("/\xe9\0", 3)));
    QTest::newRow("a name as bytes too long")
        << framed(kMagicBytes + word(1) + bytesDocument('/' + QByteArray(handover::kMaxPathBytes, '\xe9')));
    // The size says 3, and two bytes are left.
    QTest::newRow("a name past the body as bytes") << framed(kMagicBytes + word(1) + word(3) + "/\xe9");
    QTest::newRow("a count past what follows as bytes") << framed(kMagicBytes + word(2) + e);
    // The token itself is well formed, but this magic does not announce one, so its bytes are
    // surplus.
    QTest::newRow("a token under the bytes magic") << framed(kMagicBytes + word(1) + e + word(1) + "t");
    QTest::newRow("the bytes magic with a token, without it") << framed(kMagicBytesWithToken + word(1) + e);
    QTest::newRow("an empty token as bytes") << framed(kMagicBytesWithToken + word(1) + e + word(0));
    QTest::newRow("bytes after the names") << framed(kMagicBytes + word(1) + e) + "x";
}

void TestHandoverMessage::refused()
{
    QFETCH(QByteArray, bytes);
    const handover::Decoded d = handover::decode(bytes);
    QCOMPARE(d.status, Status::Invalid);
    // Holds also where good documents were read before the fault was met: a refused message gives
    // none of them.
    QCOMPARE(d.documents, QList<FilePath>());
}

void TestHandoverMessage::refusedWithoutWaitingForTheRest_data()
{
    // A receiver that waited for these would hold a connection for a message that never comes.
    QTest::addColumn<QByteArray>("start");
    // The size word alone, 4 bytes, already settles it.
    QTest::newRow("a size past the limit") << word(quint32(handover::kMaxBodyBytes + 1));
    QTest::newRow("the largest size") << word(0xfffffffe);
    // A size of 100 is allowed and most of the body has not come, yet the first 8 bytes already
    // show the wrong magic.
    QTest::newRow("another magic") << word(100) + word(0x12345678);
}

// The counterpart of the cut messages in roundTrip: those may still become valid and are
// Incomplete, while these cannot, whatever follows.
void TestHandoverMessage::refusedWithoutWaitingForTheRest()
{
    QFETCH(QByteArray, start);
    QCOMPARE(handover::decode(start).status, Status::Invalid);
}

QTEST_APPLESS_MAIN(TestHandoverMessage)
#include "test_handovermessage.moc"
