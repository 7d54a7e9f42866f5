// SPDX-License-Identifier: MIT
// The term captions at every count a run can reach: each shows its own number in its fixed
// rectangle, whole or in the compact form, and never a number cut short.
#include "support/controllerprobe.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include "engine/calculation.h"

#include <QAccessible>
#include <QLabel>

using namespace zirvo;

// Writes chosen tiers straight into the controller's state, has the window redraw, and reads two
// caption labels back, so counts that would take far too long to reach by running are covered.
// Each data row gives a tier and the exact text expected in both labels; the test then checks that
// text against the full caption through standsFor, along with font, label size, help tag and
// accessible text. Another test goes from the largest tier back to the start. Qt Test calls init
// before each test and each data row, so every row starts from a fresh window.
class TestCaptions : public QObject {
    Q_OBJECT
private slots:
    void init() { m_w = test::freshMainWindow(); }
    void captionsShowTheirOwnNumber_data();
    void captionsShowTheirOwnNumber();
    void startOverBringsTheFullCaptionBack();

private:
    // The inner braces end the section before syncDisplay runs, so the redraw starts with the edit
    // finished. Only the tier is set here; the approximation is not worked out to match.
    void showTier(qint64 tier)
    {
        {
            ControllerProbe::Section s(ControllerProbe::state(Window1Probe::controller(*m_w)));
            s.edit().tier = tier;
        }
        m_w->syncDisplay();
    }
    Window1 *m_w = nullptr;
};

namespace {

// Reads a caption back as the number it stands for: its digits, or mantissa and power of ten.
// The compact form's digits must be the leading digits of the full number.
bool standsFor(const QString &shown, const QString &full)
{
    if (shown == full)
        return true;
    const qsizetype e = shown.indexOf(u'e');
    if (e < 0)
        return false;
    QString mantissa = shown.left(e);
    // Without its point the mantissa is a plain row of digits that can be matched as a prefix:
    // 1/9.223e18 gives 1/9223.
    mantissa.remove(u'.');
    // Only a leading 1/ is compared here. A count has none, so left(0) gives an empty text, which
    // every string starts with.
    if (!full.startsWith(mantissa.left(mantissa.startsWith(u"1/") ? 2 : 0)))
        return false;
    QString digits = full;
    const qsizetype point = digits.indexOf(u'.');
    // A half is cut off before the digits are counted: 5000000000000.5 has 13 whole digits, so its
    // power must be 12.
    const QString whole = point < 0 ? digits : digits.left(point);
    bool ok = false;
    const int power = shown.mid(e + 1).toInt(&ok);
    const QString lead = whole.mid(whole.startsWith(u"1/") ? 2 : 0);
    const QString unsignedLead = lead.startsWith(u'-') ? lead.mid(1) : lead;
    QString m = mantissa.mid(mantissa.startsWith(u"1/") ? 2 : 0);
    if (m.startsWith(u'-'))
        m = m.mid(1);
    // For 2^63 - 1 the whole part 9223372036854775807 has 19 digits, so the power must be 18 and
    // the mantissa digits 9223 must begin it. A last digit rounded up would not match, so the
    // compact form has to cut, not round.
    return ok && power == unsignedLead.size() - 1 && unsignedLead.startsWith(m);
}

} // namespace

void TestCaptions::captionsShowTheirOwnNumber_data()
{
    QTest::addColumn<qint64>("tier");
    QTest::addColumn<QString>("last");  // what StaticText7 shows
    QTest::addColumn<QString>("count"); // what StaticText12 shows
    QTest::newRow("1") << qint64(1) << "1/1"
                       << "1";
    // The count is (tier + 1) / 2, so an even tier ends in a half. A run goes from 1 in steps of 4
    // and stays odd, which gives whole counts.
    QTest::newRow("10^9") << qint64(1000000000) << "1/1000000000"
                          << "500000000.5";
    QTest::newRow("10^13") << qint64(10000000000000) << "1/10000000000000"
                           << "5.000e12";
    QTest::newRow("10^13 + 1, a run's count") << qint64(10000000000001) << "1/10000000000001"
                                              << "5000000000001";
    QTest::newRow("10^15 - 1") << qint64(999999999999999) << "1/999999999999999"
                               << "5e14";
    QTest::newRow("10^15") << qint64(1000000000000000) << "1/1000000000000000"
                           << "5.000e14";
    QTest::newRow("2^63 - 1") << std::numeric_limits<qint64>::max() << "1/9.223e18"
                              << "4.611e18";
    QTest::newRow("-2^63") << std::numeric_limits<qint64>::min() << "1/-9.223e18"
                           << "-4.611e18";
}

void TestCaptions::captionsShowTheirOwnNumber()
{
    QFETCH(qint64, tier);
    QFETCH(QString, last);
    QFETCH(QString, count);
    showTier(tier);
    const struct {
        const char *name;
        QString full;
        const char *tag;
    } captions[] = {
        {"StaticText7", lastTermCaption(tier), "This is the last calculation that was completed. "},
        {"StaticText12", termCountCaption(tier), "Which calculation you are on. "},
    };
    // The exact texts are needed besides standsFor, which takes a mantissa of any length: it would
    // pass 5e12 as readily as 5.000e12.
    QCOMPARE(test::control<QLabel>(m_w, QStringLiteral("StaticText7"))->text(), last);
    QCOMPARE(test::control<QLabel>(m_w, QStringLiteral("StaticText12"))->text(), count);
    for (const auto &c : captions) {
        auto *label = test::control<QLabel>(m_w, QString::fromLatin1(c.name));
        const QString shown = label->text();
        const QString tag = QString::fromLatin1(c.tag);
        QVERIFY2(standsFor(shown, c.full), qPrintable(QStringLiteral("%1 shows %2 for %3").arg(c.name, shown, c.full)));
        // In its rectangle, in a legible size.
        QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(shown) <= label->width(), c.name);
        // pixelSize() is -1 for a font sized in points, so this also requires the label's font to
        // be set in pixels.
        QVERIFY2(label->font().pixelSize() >= 8, c.name);
        QCOMPARE(label->geometry().size(), c.name == QLatin1String("StaticText7") ? QSize(80, 15) : QSize(64, 15));
        // A shorter form gives the whole number to the help tag, which a screen reader reads.
        QCOMPARE(label->toolTip(), shown == c.full ? tag : tag + u'\n' + c.full);
        if (QAccessibleInterface *a = QAccessible::queryAccessibleInterface(label)) {
            QCOMPARE(a->text(QAccessible::Name), shown);
            QCOMPARE(a->text(QAccessible::Description), label->toolTip());
        }
    }
}

void TestCaptions::startOverBringsTheFullCaptionBack()
{
    showTier(std::numeric_limits<qint64>::max());
    auto *last = test::control<QLabel>(m_w, QStringLiteral("StaticText7"));
    // Makes sure the caption is in its compact form first; otherwise the checks after starting
    // over would prove nothing.
    QVERIFY(last->text().contains(u'e'));
    m_w->PushButton3_Action();
    QCOMPARE(last->text(), QStringLiteral("1/1"));
    QCOMPARE(last->font().pixelSize(), 9);
    QCOMPARE(last->toolTip(), QStringLiteral("This is the last calculation that was completed. "));
}

ZIRVO_TEST_MAIN(TestCaptions)
#include "test_captions.moc"
