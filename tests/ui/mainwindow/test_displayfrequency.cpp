// SPDX-License-Identifier: MIT
// The display-frequency field and its little arrows: the count restarts and the four help tags
// follow every change, typed or stepped; the arrows keep the value between 2 and 1000.
#include "support/controllerprobe.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include "ui/widgets/littlearrows.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

using namespace zirvo;

using test::frequencyTag;

// Drives the frequency field by key presses, by its arrows and by setText, and checks what each
// change does to the running count and the help tags. A reset to zero shows only if the count was
// something else, so the tests first plant a number with setCount or fire the timer action by
// hand. The arrow test also records every text the field announces, including a value that is out
// of range and corrected at once. Each test and data row gets a fresh window from init.
class TestDisplayFrequency : public QObject {
    Q_OBJECT
private slots:
    void init();

    void typing_data();
    void typing();
    void arrows_data();
    void arrows();
    void countRestartsFromTheChange();

private:
    QLineEdit *field() const { return test::control<QLineEdit>(m_w, QStringLiteral("EditField2")); }
    // Writes the count into the controller's state without touching the field, so planting it sets
    // off none of the field's own change handling.
    void setCount(qint64 count)
    {
        ControllerProbe::Section s(ControllerProbe::state(Window1Probe::controller(*m_w)));
        s.edit().calculationNum = count;
    }
    // A failed QCOMPARE returns from this helper only: the test is marked as failed, but its
    // caller goes on.
    void checkTags(const QString &frequency)
    {
        for (const char *name : {"StaticText4", "StaticText13", "EditField2", "LittleArrows1"})
            QCOMPARE(test::control(m_w, QString::fromLatin1(name))->toolTip(), frequencyTag(frequency));
    }

    Window1 *m_w = nullptr;
};

void TestDisplayFrequency::init()
{
    m_w = test::freshMainWindow();
}

void TestDisplayFrequency::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("12") << "12" << "12";
    // With no frequency the tag has nothing between the spaces on either side of the number, so it
    // reads "every  calculations".
    QTest::newRow("empty leaves two spaces") << "" << "";
    QTest::newRow("leading zeros kept") << "0012" << "0012";
    QTest::newRow("odd") << "5" << "5";
    QTest::newRow("letters refused") << "1a2" << "12";
    QTest::newRow("four digits at most") << "123456" << "1234";
    // clang-format on
}

void TestDisplayFrequency::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    setCount(42);
    field()->setFocus();
    field()->selectAll();
    // Removes the selected text in a single change. The fresh field has to hold some text for
    // this: with nothing to delete there would be no change, and the count would stay 42.
    QTest::keyClick(field(), Qt::Key_Backspace);
    QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(0));
    checkTags(QString());
    QVERIFY(field()->toolTip().contains(QLatin1String("every  calculations")));

    // Planted again because the deletion has just set the count to 0; the typed keys must reset it
    // by themselves.
    setCount(42);
    QTest::keyClicks(field(), keys);
    QCOMPARE(field()->text(), text);
    // With no keys the text does not change, so the planted 42 must survive.
    QCOMPARE(Window1Probe::CalculationNum(*m_w), keys.isEmpty() ? qint64(42) : qint64(0));
    checkTags(text);
}

void TestDisplayFrequency::arrows_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("up");
    // A step is 2 from whatever number the field holds. Where the result is out of range, the
    // field takes it first and the limit next, so two texts are announced: 999 goes to 1001, then
    // 1000.
    QTest::addColumn<QStringList>("texts"); // every text the field takes, in order

    QTest::newRow("up from 2") << "2" << true << QStringList{"4"};
    QTest::newRow("up from 3") << "3" << true << QStringList{"5"};
    QTest::newRow("up from 998") << "998" << true << QStringList{"1000"};
    QTest::newRow("up from 999") << "999" << true << QStringList{"1001", "1000"};
    QTest::newRow("up from 1000") << "1000" << true << QStringList{"1002", "1000"};
    // An empty field counts as 0, so up gives 2 at once, while down gives -2 and is then brought
    // to 2.
    QTest::newRow("up from empty") << "" << true << QStringList{"2"};
    QTest::newRow("up from typed 5000") << "5000" << true << QStringList{"5002", "1000"};
    // The five digits of 10001 do reach the field: the limit of four holds for typed keys, not for
    // the text an arrow sets.
    QTest::newRow("up from typed 9999") << "9999" << true << QStringList{"10001", "1000"};
    QTest::newRow("up from 7") << "7" << true << QStringList{"9"};
    QTest::newRow("down from 4") << "4" << false << QStringList{"2"};
    QTest::newRow("down from 3") << "3" << false << QStringList{"1", "2"};
    QTest::newRow("down from 2") << "2" << false << QStringList{"0", "2"};
    QTest::newRow("down from empty") << "" << false << QStringList{"-2", "2"};
    QTest::newRow("down from 7") << "7" << false << QStringList{"5"};
    QTest::newRow("down from 1000") << "1000" << false << QStringList{"998"};
    // A step down is corrected only at the lower end, so a typed 5000 goes to 4998 and not to
    // 1000.
    QTest::newRow("down from typed 5000") << "5000" << false << QStringList{"4998"};
    QTest::newRow("down from 0012") << "0012" << false << QStringList{"10"};
}

void TestDisplayFrequency::arrows()
{
    QFETCH(QString, start);
    QFETCH(bool, up);
    QFETCH(QStringList, texts);
    field()->setText(start);
    // Planted after setText, which is itself a change of the field and would restart the count.
    // The spy below is also made after it, so it records the arrow's changes alone.
    setCount(40);
    QSignalSpy changes(field(), &QLineEdit::textChanged);
    QStringList tagsSeen;
    // The tags as each change leaves them, read when the change is announced after the handler's.
    connect(field(), &QLineEdit::textChanged, this, [&] { tagsSeen << field()->toolTip(); });

    auto *arrows = test::control<LittleArrows>(m_w, QStringLiteral("LittleArrows1"));
    QTest::mouseClick(up ? arrows->upButton() : arrows->downButton(), Qt::LeftButton);

    // Each entry of the spy holds the arguments of one textChanged signal, the new text being the
    // first.
    QStringList seen;
    for (const QList<QVariant> &change : changes)
        seen << change.at(0).toString();
    QCOMPARE(seen, texts);
    QCOMPARE(field()->text(), texts.last());
    QStringList expectedTags;
    for (const QString &t : texts)
        expectedTags << frequencyTag(t);
    QCOMPARE(tagsSeen, expectedTags);
    checkTags(texts.last());
    QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(0));
}

void TestDisplayFrequency::countRestartsFromTheChange()
{
    // A frequency typed mid-run counts from the change. An odd one refreshes at the next even
    // count: 5 at 6, after the third firing.
    field()->setText(QStringLiteral("5"));
    QTest::mouseClick(test::control<QWidget>(m_w, QStringLiteral("PushButton1")), Qt::LeftButton);
    // Each firing adds 2: the count goes 2, 4, 6, where the display refreshes and the count
    // returns to 0, and the fourth firing leaves it at 2.
    for (int i = 0; i < 4; ++i)
        m_w->Timer1_Action();
    QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(2));
    // This is the text from the refresh at the third firing; the fourth calculated further without
    // writing it.
    const QString shown = test::control<QLineEdit>(m_w, QStringLiteral("EditField1"))->text();
    QTest::mouseClick(test::control<LittleArrows>(m_w, QStringLiteral("LittleArrows1"))->upButton(), Qt::LeftButton);
    QCOMPARE(field()->text(), QStringLiteral("7"));
    QTest::mouseClick(test::control<LittleArrows>(m_w, QStringLiteral("LittleArrows1"))->downButton(), Qt::LeftButton);
    QCOMPARE(field()->text(), QStringLiteral("5"));
    field()->setText(QStringLiteral("6"));
    QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(0));
    // From 0 these two firings reach only 4, so the display must still show the old text. Had the
    // count gone on from 2, it would have reached 6 here and refreshed too early.
    m_w->Timer1_Action();
    m_w->Timer1_Action();
    QCOMPARE(test::control<QLineEdit>(m_w, QStringLiteral("EditField1"))->text(), shown);
    // The third firing reaches 6, which refreshes the display and starts the count over.
    m_w->Timer1_Action();
    QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(0));
    QCOMPARE(test::control<QLineEdit>(m_w, QStringLiteral("EditField1"))->text(), Window1Probe::ActualPi(*m_w));
    // Pauses the run, so that the window is not left running when the next test asks for a fresh
    // one.
    QTest::mouseClick(test::control<QWidget>(m_w, QStringLiteral("PushButton2")), Qt::LeftButton);
}

ZIRVO_TEST_MAIN(TestDisplayFrequency)
#include "test_displayfrequency.moc"
