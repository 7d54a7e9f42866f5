// SPDX-License-Identifier: MIT
// Folding the options panel, by the triangle and by Show / Hide Options.
#include "support/controllerprobe.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include "ui/mainwindow/window1controls.h"
#include "ui/widgets/disclosuretriangle.h"

#include <QAction>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>

using namespace zirvo;

namespace {
// The order matters: layouts_data pairs each name with the top at the same index of its own array.
// A control added here needs its top added there, and a belowPanel row in the window's table.
const char *const kMoved[] = {"PushButton1",  "PushButton2",  "PushButton3", "PushButton4",
                              "PushButton5",  "StaticText7",  "StaticText8", "StaticText9",
                              "StaticText10", "StaticText11", "StaticText12"};
}

// Folds and unfolds the panel by mouse click, by menu item and by direct handler call, and
// compares positions, visibility and content height with fixed numbers. kMoved names the controls
// that must shift; the other tests build on it to show that the list agrees with the window's
// table, that the rest stays put and that a running calculation goes on.
class TestOptionsPanel : public QObject {
    Q_OBJECT
private slots:
    void init() { m_w = test::freshMainWindow(); }

    void layouts_data();
    void layouts();
    void tableMovesTheTestedControls();
    void menuPairSwapsOnlyByTheCommands();
    void nothingElseMoves();
    void foldingWhileRunningDoesNotDisturbIt();
    void foldedLabelSitsWhereTheTitleWas();

private:
    // Sends a real mouse click to the middle of the triangle, so the widget's own event handling
    // is part of the test. Unlike the menu commands, this way leaves the Show / Hide Options pair
    // as it was.
    void clickTriangle()
    {
        auto *t = test::control<DisclosureTriangle>(m_w, QStringLiteral("DisclosureTriangle1"));
        QTest::mouseClick(t, Qt::LeftButton, {}, t->rect().center());
    }
    Window1 *m_w = nullptr;
};

void TestOptionsPanel::layouts_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("shownTop");
    QTest::addColumn<int>("hiddenTop");
    // One top for each name in kMoved, in the same order; the loop runs to the size of kMoved, so
    // this array must be as long. Folding lifts each control by 87, the same amount the content
    // loses in height: 313 - 226 = 87. PushButton1 thus goes from 214 to 127.
    const int shown[] = {214, 214, 214, 246, 246, 278, 278, 250, 250, 278, 278};
    for (std::size_t i = 0; i < std::size(kMoved); ++i)
        QTest::newRow(kMoved[i]) << QString::fromLatin1(kMoved[i]) << shown[i] << shown[i] - 87;
}

void TestOptionsPanel::layouts()
{
    QFETCH(QString, control);
    QFETCH(int, shownTop);
    QFETCH(int, hiddenTop);
    QWidget *c = test::control(m_w, control);
    auto *group = test::control(m_w, QStringLiteral("GroupBox1"));
    auto *folded = test::control(m_w, QStringLiteral("StaticText14"));

    // The unfolded top is checked before the first click, so that the later checks measure a move
    // from a known place.
    QCOMPARE(c->y(), shownTop);
    clickTriangle();
    QCOMPARE(Window1Probe::contentHeight(*m_w), 226);
    // The group box and the folded label take turns: in either state exactly one of the two is
    // visible.
    QVERIFY(!group->isVisible());
    QVERIFY(folded->isVisible());
    QCOMPARE(c->y(), hiddenTop);
    // The triangle's value is false while folded; it has to follow the panel, not just the click.
    QVERIFY(!test::control<DisclosureTriangle>(m_w, QStringLiteral("DisclosureTriangle1"))->value());
    // Unfolding must restore the exact height and top, so that repeated folding doesn't make the
    // controls drift.
    clickTriangle();
    QCOMPARE(Window1Probe::contentHeight(*m_w), 313);
    QVERIFY(group->isVisible());
    QVERIFY(!folded->isVisible());
    QCOMPARE(c->y(), shownTop);
}

void TestOptionsPanel::tableMovesTheTestedControls()
{
    // A control the window's table moves on folding is one whose tops this test states.
    QStringList tested;
    for (const char *n : kMoved)
        tested << QString::fromLatin1(n);
    // Both lists are sorted because the table's order needn't match that of kMoved.
    tested.sort();
    QStringList table;
    for (const Window1Control &row : window1Controls())
        if (row.belowPanel)
            table << QString::fromLatin1(row.name);
    table.sort();
    // Equality works in both directions: a belowPanel row not named in kMoved fails, and so does a
    // name in kMoved whose row isn't belowPanel.
    QCOMPARE(table, tested);
}

void TestOptionsPanel::menuPairSwapsOnlyByTheCommands()
{
    // The triangle has to follow the menu commands as well, although nobody clicks it in the first
    // half of this test.
    auto *triangle = test::control<DisclosureTriangle>(m_w, QStringLiteral("DisclosureTriangle1"));
    // Hide Options, then Show Options.
    Window1Probe::menuItems(*m_w).AppleHideOptions->trigger();
    QCOMPARE(Window1Probe::contentHeight(*m_w), 226);
    QVERIFY(!triangle->value());
    QVERIFY(Window1Probe::menuItems(*m_w).AppleShowOptions->isVisible() &&
            !Window1Probe::menuItems(*m_w).AppleHideOptions->isVisible());
    Window1Probe::menuItems(*m_w).AppleShowOptions->trigger();
    QCOMPARE(Window1Probe::contentHeight(*m_w), 313);
    QVERIFY(triangle->value());
    QVERIFY(!Window1Probe::menuItems(*m_w).AppleShowOptions->isVisible() &&
            Window1Probe::menuItems(*m_w).AppleHideOptions->isVisible());

    // A click folds but leaves the pair; the visible Hide Options then re-applies the fold and swaps.
    clickTriangle();
    QCOMPARE(Window1Probe::contentHeight(*m_w), 226);
    QVERIFY(!Window1Probe::menuItems(*m_w).AppleShowOptions->isVisible() &&
            Window1Probe::menuItems(*m_w).AppleHideOptions->isVisible());
    // Called on a panel that is already folded. The height must stay at 226; taking 87 off a
    // second time would give 139.
    QCOMPARE(m_w->AppleHideOptions_Action(), false);
    QCOMPARE(Window1Probe::contentHeight(*m_w), 226);
    // 214 - 87 = 127: the button has been lifted once, not twice.
    QCOMPARE(test::control(m_w, QStringLiteral("PushButton1"))->y(), 127);
    QVERIFY(Window1Probe::menuItems(*m_w).AppleShowOptions->isVisible() &&
            !Window1Probe::menuItems(*m_w).AppleHideOptions->isVisible());
    // One Show Options brings the full height back, although the panel was folded by a click and
    // then by the command.
    QCOMPARE(m_w->AppleShowOptions_Action(), false);
    QCOMPARE(Window1Probe::contentHeight(*m_w), 313);
}

void TestOptionsPanel::nothingElseMoves()
{
    // GroupBox1 and StaticText14 belong here too: folding changes which of them is visible, but
    // not where they are.
    const QStringList fixed = {QStringLiteral("StaticText1"),    QStringLiteral("Separator1"),
                               QStringLiteral("StaticText3"),    QStringLiteral("EditField1"),
                               QStringLiteral("ChasingArrows1"), QStringLiteral("DisclosureTriangle1"),
                               QStringLiteral("StaticText14"),   QStringLiteral("GroupBox1")};
    // Taken before the fold, in the order of the names above, so that the loop further down can
    // compare by index.
    QList<QRect> before;
    for (const QString &n : fixed)
        before << test::control(m_w, n)->geometry();
    QList<int> lefts;
    // The moved controls may change only their top; their left edges are kept to show that.
    for (const char *n : kMoved)
        lefts << test::control(m_w, QString::fromLatin1(n))->x();
    m_w->AppleHideOptions_Action();
    for (int i = 0; i < fixed.size(); ++i)
        QCOMPARE(test::control(m_w, fixed[i])->geometry(), before[i]);
    for (std::size_t i = 0; i < std::size(kMoved); ++i)
        QCOMPARE(test::control(m_w, QString::fromLatin1(kMoved[i]))->x(), lefts[int(i)]);
    // Folding changes the height of the content and leaves its width at 300.
    QCOMPARE(Window1Probe::content(*m_w)->width(), 300);
}

void TestOptionsPanel::foldingWhileRunningDoesNotDisturbIt()
{
    // Starts the run and makes its first step by calling the handlers directly, so the panel is
    // folded in the middle of a calculation.
    m_w->PushButton1_Action();
    m_w->Timer1_Action();
    m_w->AppleHideOptions_Action();
    QVERIFY(Window1Probe::isRunning(*m_w));
    // Both timers have to survive the fold: one drives the steps, the other the clock.
    QVERIFY(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive() &&
            ControllerProbe::clockTimer(Window1Probe::controller(*m_w))->isActive());
    QVERIFY(test::control(m_w, QStringLiteral("ChasingArrows1"))->isVisible());
    m_w->Timer1_Action();
    m_w->Timer2_Action();
    // The term count is 2 * 2 + 1 = 5 after two steps, one before the fold and one after it; the
    // single Timer2 call puts the clock at one second.
    QCOMPARE(test::control<QLabel>(m_w, QStringLiteral("StaticText12"))->text(), QStringLiteral("5"));
    QCOMPARE(test::control<QLabel>(m_w, QStringLiteral("StaticText10"))->text(), QStringLiteral("0:00:00:01"));
    // Pauses, so that the test doesn't end with a run under way.
    m_w->PushButton2_Action();
}

void TestOptionsPanel::foldedLabelSitsWhereTheTitleWas()
{
    // Where the first dark pixel of "Options:" is, right of the triangle, as drawn.
    auto textStart = [this] {
        // Renders the content into an image, so the check sees the text as painted and includes
        // any margin a widget leaves before its first letter.
        const QImage shot = m_w->findChild<QWidget *>(QStringLiteral("content"))->grab().toImage();
        // Goes column by column from the left, so the first hit is the leftmost dark pixel
        // whatever its height. Starting at 30 keeps the triangle out; below 128 is the darker half
        // of the grey range 0 to 255.
        for (int x = 30; x < 140; ++x)
            for (int y = 93; y < 113; ++y)
                if (qGray(shot.pixel(x, y)) < 128)
                    return x;
        // No dark pixel in the area. The "> 0" check below turns this into a failure; without it,
        // two blank images would compare as equal.
        return -1;
    };
    // Before the click the text is the title of the group box, afterwards it is StaticText14. Two
    // different widgets draw it, which is why a difference of one pixel is allowed.
    const int unfolded = textStart();
    clickTriangle();
    QVERIFY(test::control(m_w, QStringLiteral("StaticText14"))->isVisible());
    const int folded = textStart();
    QVERIFY2(unfolded > 0 && folded > 0, qPrintable(QStringLiteral("%1, %2").arg(unfolded).arg(folded)));
    QVERIFY2(std::abs(folded - unfolded) <= 1,
             qPrintable(QStringLiteral("folded at x %1, unfolded at x %2").arg(folded).arg(unfolded)));
}

ZIRVO_TEST_MAIN(TestOptionsPanel)
#include "test_optionspanel.moc"
