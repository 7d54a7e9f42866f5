// SPDX-License-Identifier: MIT
// Text from outside as a window and a terminal show it: which characters are replaced, by what,
// and how long texts and paths are cut.
#include "engine/plaintext.h"

#include <QDir>
#include <QTest>

using namespace zirvo;

Q_DECLARE_METATYPE(zirvo::ShownOn)

class TestPlainText : public QObject {
    Q_OBJECT
private slots:
    void replaced_data();
    void replaced();
    void cutAfterMaxChars_data();
    void cutAfterMaxChars();
    void longPathsKeepBothEnds();
};

namespace {

// The code point between an "a" and a "b" (fromUcs4 would take a U+FEFF in front for a mark).
QString between(char32_t c)
{
    const char32_t points[] = {U'a', c, U'b'};
    return QString::fromUcs4(points, 3);
}

} // namespace

void TestPlainText::replaced_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("terminal");
    const QString r(QChar::ReplacementCharacter);
    const struct {
        const char *name;
        char32_t c;
        bool inWindow; // replaced in a window (always on a terminal)
    } steering[] = {
        {"NUL", 0x0, true},
        {"escape", 0x1b, true},
        {"tab", 0x9, true},
        {"line feed", 0xa, true},
        {"carriage return", 0xd, true},
        {"delete", 0x7f, true},
        {"C1 control", 0x9b, true},
        {"next line", 0x85, true},
        {"line separator", 0x2028, true},
        {"paragraph separator", 0x2029, true},
        {"left-to-right embedding", 0x202a, true},
        {"right-to-left override", 0x202e, true},
        {"left-to-right isolate", 0x2066, true},
        {"pop directional isolate", 0x2069, true},
        {"zero width space", 0x200b, false},
        {"zero width joiner", 0x200d, false},
        {"right-to-left mark", 0x200f, false},
        {"byte-order mark", 0xfeff, false},
        {"soft hyphen", 0xad, false},
        {"private use", 0xe000, false},
        {"private use, plane 15", 0xf0000, false},
        {"unassigned", 0x0378, false},
        {"unassigned, plane 3", 0x3ffff, false},
    };
    for (const auto &s : steering) {
        const QString text = between(s.c);
        QTest::newRow(s.name) << text << (s.inWindow ? QStringLiteral("a") + r + "b" : text) << QStringLiteral("a?b");
    }
    // What a reader sees as it is stays, on both.
    for (const char *kept : {"3.14159", "0:00:00:05", "caf\u00e9 \u03c0\u2248 \u00bd", "\u05e9\u05dc\u05d5\u05dd",
                             "\U0001F600 \U0001D70B", "<b>x</b> & \"y\"", ""})
        QTest::newRow(kept) << QString::fromUtf8(kept) << QString::fromUtf8(kept) << QString::fromUtf8(kept);
    // A lone surrogate is no character: a window keeps the unit, a terminal could not print it.
    QTest::newRow("lone high surrogate") << QString(QChar(0xd83d)) + "x" << QString(QChar(0xd83d)) + "x"
                                         << "?x";
    QTest::newRow("lone low surrogate") << "x" + QString(QChar(0xde00)) << "x" + QString(QChar(0xde00)) << "x?";
    QTest::newRow("every one of several") << "\x1b[31mred\x1b[0m\n" << r + "[31mred" + r + "[0m" + r << "?[31mred?[0m?";
}

void TestPlainText::replaced()
{
    QFETCH(QString, text);
    QFETCH(QString, window);
    QFETCH(QString, terminal);
    QCOMPARE(plainText(text), window);
    QCOMPARE(plainText(text, ShownOn::Window), window);
    QCOMPARE(plainText(text, ShownOn::Terminal), terminal);
    QCOMPARE(plainTerminalText(text), terminal);
}

void TestPlainText::cutAfterMaxChars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxChars");
    QTest::addColumn<ShownOn>("where");
    QTest::addColumn<QString>("shown");
    const QString forty(40, u'x');
    QTest::newRow("shorter") << QStringLiteral("abc") << 4 << ShownOn::Terminal << "abc";
    QTest::newRow("exactly as long") << QStringLiteral("abcd") << 4 << ShownOn::Terminal << "abcd";
    QTest::newRow("one longer") << QStringLiteral("abcde") << 4 << ShownOn::Terminal << "abcd\u2026";
    QTest::newRow("a display's bound") << forty + "y" << 40 << ShownOn::Terminal << forty + "\u2026";
    // Code points, not UTF-16 units: a pair is never split.
    QTest::newRow("pairs count once") << QStringLiteral("\U0001F600\U0001F600\U0001F600") << 2 << ShownOn::Terminal
                                      << "\U0001F600\U0001F600\u2026";
    QTest::newRow("a replaced one counts") << QStringLiteral("\n\n\n") << 2 << ShownOn::Terminal << "??\u2026";
    QTest::newRow("none") << QStringLiteral("ab") << 0 << ShownOn::Terminal << "\u2026";
    QTest::newRow("none of nothing") << QString() << 0 << ShownOn::Terminal << "";
    QTest::newRow("a window's text") << QStringLiteral("a\nbc") << 2 << ShownOn::Window << "a\ufffd\u2026";
    QTest::newRow("unbounded") << QString(5000, u'z') << -1 << ShownOn::Window << QString(5000, u'z');
}

void TestPlainText::cutAfterMaxChars()
{
    QFETCH(QString, text);
    QFETCH(int, maxChars);
    QFETCH(ShownOn, where);
    QFETCH(QString, shown);
    QCOMPARE(plainText(text, where, maxChars), shown);
    if (where == ShownOn::Terminal)
        QCOMPARE(plainTerminalText(text, maxChars), shown);
}

void TestPlainText::longPathsKeepBothEnds()
{
    const QString folder = QStringLiteral("/home/user/") + QString(300, u'd');
    const QString path = folder + QStringLiteral("/My Pi.pi");
    const QString shown = plainPath(path);
    QCOMPARE(shown.size(), 240);
    QVERIFY2(shown.startsWith(QStringLiteral("/home/user/ddd")), qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("ddd/My Pi.pi")), qPrintable(shown));
    QCOMPARE(shown.count(QChar(0x2026)), 1);
    QCOMPARE(shown.indexOf(QChar(0x2026)), 80);
    // As long as the bound, or shorter: whole.
    const QString fits = QStringLiteral("/") + QString(239, u'f');
    QCOMPARE(plainPath(fits), fits);
    QCOMPARE(plainPath(fits + u'g').size(), 240);
    // What steers text is replaced before the path is measured.
    QCOMPARE(plainPath(QStringLiteral("/tmp/a\nb\u202e.pi")), QStringLiteral("/tmp/a\ufffdb\ufffd.pi"));
    QCOMPARE(plainPath(QStringLiteral("/tmp/x.pi")), QDir::toNativeSeparators(QStringLiteral("/tmp/x.pi")));
}

QTEST_APPLESS_MAIN(TestPlainText)
#include "test_plaintext.moc"
