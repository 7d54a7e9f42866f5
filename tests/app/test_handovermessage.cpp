// The hand-over message: what a later launch sends, and what the running one accepts of it.
#include "app/handovermessage.h"
#include "support/wirebytes.h"

#include <QDataStream>
#include <QTest>
#include <QtEndian>

using namespace zirvo;
using handover::Status;

Q_DECLARE_METATYPE(handover::Status)

namespace {

using zirvo::test::framed;
using zirvo::test::utf16;
using zirvo::test::word;

QByteArray document(const QString &path)
{
    return word(quint32(2 * path.size())) + utf16(path);
}

const QByteArray kMagic = word(0x5a495256);
const QByteArray kMagicWithToken = word(0x5a495241);

// What Qt's data stream writes for a byte array holding the magic and the list, and the token
// after them when there is one. Without a token, it is what launches of earlier builds sent.
QByteArray asDataStreamWrites(const QStringList &documents, const QByteArray &token = {})
{
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        if (token.isEmpty())
            out << quint32(0x5a495256) << documents;
        else
            out << quint32(0x5a495241) << documents << token;
    }
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << message;
    return frame;
}

QStringList manyDocuments(qsizetype count)
{
    QStringList out;
    for (qsizetype i = 0; i < count; ++i)
        out << QStringLiteral("/d/%1.pi").arg(i);
    return out;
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
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<QByteArray>("token");
    const QStringList one{"/home/u/run.pi"};
    QTest::newRow("none") << QStringList() << QByteArray();
    QTest::newRow("two, one with a space and one beyond ASCII")
        << QStringList{"/home/u/My Pi.pi", "/tmp/\u00fcber \U0001F967.pi"} << QByteArray();
    QTest::newRow("a lone surrogate, as a file name may hold")
        << QStringList{QStringLiteral("/x") + QChar(0xd800)} << QByteArray();
    QTest::newRow("the longest path") << QStringList{QStringLiteral("/") +
                                                     QString(handover::kMaxPathLength - 1, QLatin1Char('p'))}
                                      << QByteArray();
    QTest::newRow("the most documents") << manyDocuments(handover::kMaxDocuments) << QByteArray();
    QTest::newRow("a Wayland token") << one << QByteArray("kwin-1f0c6a8e-5d1b-4c0e-9b7e-2a6f3d9c8b41");
    QTest::newRow("an X11 startup id") << one << QByteArray("konsole-4242-host-zirvo-0_TIME123456789");
    QTest::newRow("a token and no documents") << QStringList() << QByteArray("!");
    QTest::newRow("the longest token, every character allowed")
        << one << QByteArray(handover::kMaxTokenBytes - 94, 'x') + [] {
               QByteArray all;
               for (char c = '!'; c <= '~'; ++c)
                   all += c;
               return all;
           }();
    QTest::newRow("a token with the most documents") << manyDocuments(handover::kMaxDocuments) << QByteArray("t");
}

void TestHandoverMessage::roundTrip()
{
    QFETCH(QStringList, documents);
    QFETCH(QByteArray, token);
    const QByteArray bytes = handover::encode(documents, token);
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
    QCOMPARE(handover::decode(QByteArrayView(bytes).first(bytes.size() - 1)).status, Status::Incomplete);
}

void TestHandoverMessage::unsendable_data()
{
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<QByteArray>("token");
    const QStringList one{"/a.pi"};
    QTest::newRow("an empty path") << QStringList{"/a.pi", ""} << QByteArray();
    QTest::newRow("a relative path") << QStringList{"a.pi"} << QByteArray();
    QTest::newRow("a NUL in a path") << QStringList{QStringLiteral("/a") + QChar(0) + QStringLiteral(".pi")}
                                     << QByteArray();
    QTest::newRow("a path too long") << QStringList{QStringLiteral("/") +
                                                    QString(handover::kMaxPathLength, QLatin1Char('p'))}
                                     << QByteArray();
    QTest::newRow("too many") << manyDocuments(handover::kMaxDocuments + 1) << QByteArray();
    QTest::newRow("too many bytes") << QStringList(300, QStringLiteral("/") +
                                                            QString(handover::kMaxPathLength - 1, QLatin1Char('p')))
                                    << QByteArray();
    // Tokens as a hostile environment may hold them.
    QTest::newRow("a token with a space") << one << QByteArray("abc def");
    QTest::newRow("a token with a line feed") << one << QByteArray("abc\n");
    QTest::newRow("a token with an escape") << one << QByteArray("\x1b]0;title\x07");
    QTest::newRow("a token with a NUL") << one << QByteArray("ab\0cd", 5);
    QTest::newRow("a token with DEL") << one << QByteArray("ab\x7f");
    QTest::newRow("a token beyond ASCII") << one << QByteArray("t\xc3\xbcken");
    QTest::newRow("a token too long") << one << QByteArray(handover::kMaxTokenBytes + 1, 'x');
}

void TestHandoverMessage::unsendable()
{
    QFETCH(QStringList, documents);
    QFETCH(QByteArray, token);
    QCOMPARE(handover::encode(documents, token), QByteArray());
    // The launch leaves such a token out rather than sending it (test_singleinstance).
    if (!token.isEmpty())
        QVERIFY(!handover::isSendableToken(token));
}

void TestHandoverMessage::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray a = document(QStringLiteral("/a.pi"));
    QTest::newRow("a null array") << word(0xffffffff);
    QTest::newRow("too short for the magic and the count") << framed(kMagic);
    QTest::newRow("a count of four billion") << framed(kMagic + word(0xfffffff0) + a);
    QTest::newRow("a count past what follows") << framed(kMagic + word(2) + a);
    QTest::newRow("a count short of what follows") << framed(kMagic + word(1) + a + a);
    QTest::newRow("a count past the most documents") << framed(kMagic + word(quint32(handover::kMaxDocuments + 1)) +
                                                               QByteArray(4 * (handover::kMaxDocuments + 1), '\0'));
    QTest::newRow("a null document") << framed(kMagic + word(1) + word(0xffffffff));
    QTest::newRow("an empty document") << framed(kMagic + word(1) + word(0));
    QTest::newRow("an odd size") << framed(kMagic + word(1) + word(3) + QByteArray("\0/a", 3));
    QTest::newRow("a document past the body") << framed(kMagic + word(1) + word(12) + utf16("/a.pi"));
    QTest::newRow("a path too long") << framed(
        kMagic + word(1) + document(QStringLiteral("/") + QString(handover::kMaxPathLength, QLatin1Char('p'))));
    QTest::newRow("a relative path") << framed(kMagic + word(1) + document("a.pi"));
    QTest::newRow("a NUL in a path") << framed(kMagic + word(1) + document(QStringLiteral("/a") + QChar(0)));
    QTest::newRow("bytes after the message") << framed(kMagic + word(1) + a) + "x";
    QTest::newRow("a second message") << framed(kMagic + word(1) + a) + framed(kMagic + word(1) + a);
    QTest::newRow("a token under the first magic") << framed(kMagic + word(1) + a + word(3) + "abc");
    QTest::newRow("the second magic without a token") << framed(kMagicWithToken + word(1) + a);
    QTest::newRow("an empty token") << framed(kMagicWithToken + word(1) + a + word(0));
    QTest::newRow("a null token") << framed(kMagicWithToken + word(1) + a + word(0xffffffff));
    QTest::newRow("a token past the body") << framed(kMagicWithToken + word(1) + a + word(4) + "abc");
    QTest::newRow("a token with a space") << framed(kMagicWithToken + word(0) + word(3) + "a b");
    QTest::newRow("a token with a control byte") << framed(kMagicWithToken + word(0) + word(3) +
                                                           "a\x1b"
                                                           "b");
    QTest::newRow("a token beyond ASCII") << framed(kMagicWithToken + word(0) + word(2) + "\xc3\xbc");
    QTest::newRow("a token too long") << framed(kMagicWithToken + word(0) +
                                                word(quint32(handover::kMaxTokenBytes + 1)) +
                                                QByteArray(handover::kMaxTokenBytes + 1, 'x'));
    QTest::newRow("bytes after the token") << framed(kMagicWithToken + word(0) + word(1) + "t" + "u");
}

void TestHandoverMessage::refused()
{
    QFETCH(QByteArray, bytes);
    const handover::Decoded d = handover::decode(bytes);
    QCOMPARE(d.status, Status::Invalid);
    QCOMPARE(d.documents, QStringList());
}

void TestHandoverMessage::refusedWithoutWaitingForTheRest_data()
{
    // A receiver that waited for these would hold a connection for a message that never comes.
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("a size past the limit") << word(quint32(handover::kMaxBodyBytes + 1));
    QTest::newRow("the largest size") << word(0xfffffffe);
    QTest::newRow("another magic") << word(100) + word(0x12345678);
}

void TestHandoverMessage::refusedWithoutWaitingForTheRest()
{
    QFETCH(QByteArray, start);
    QCOMPARE(handover::decode(start).status, Status::Invalid);
}

QTEST_APPLESS_MAIN(TestHandoverMessage)
#include "test_handovermessage.moc"
