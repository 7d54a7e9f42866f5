// SPDX-License-Identifier: MIT
// The main window as it is built and opened: its controls, where they stand, what they show and
// how they are named.
#include "support/controllerprobe.h"
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include "ui/mainwindow/menubar1.h"
#include "ui/mainwindow/window1controls.h"
#include "ui/widgets/chasingarrows.h"
#include "ui/widgets/disclosuretriangle.h"
#include "ui/widgets/littlearrows.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

#include <map>
#include <vector>

using namespace zirvo;

namespace {

// The controls as a person sees them, in the content area's coordinates.
struct ExpectedControl {
    // Serves three times: as the objectName the widget is looked up by, as the tag of its data
    // row, and as the entry compared with the window's own table.
    const char *name;
    // The name the widget's meta-object reports, so widgets of this program carry their namespace,
    // as in zirvo::LittleArrows.
    QString cls;
    // Measured from the content area even for controls inside GroupBox1. Slider1 is listed at (68,
    // 119); with the group at (20, 95) it sits at (48, 24) within its parent.
    QRect rect;
    QString parent;
    bool visible;
    bool enabled;
    // The text of a label, field or button, or the title of a group box. Controls without such a
    // text, such as Slider1 and Separator1, have it empty.
    QString caption;
    QString toolTip;
    // The largest font size allowed, in pixels; 0 marks a control whose font is not checked.
    int designSize;
};

// The one list that both the per-control rows and the completeness check read, so a control
// entered here is covered by both.
const std::vector<ExpectedControl> &expectedControls()
{
    const QString c = QStringLiteral("content");
    const QString g = QStringLiteral("GroupBox1");
    // A caption and the value beside it share one tool tip, so each text is held once. The
    // comparison is exact: spelling, line breaks and the trailing space all count.
    const QString piTag = QStringLiteral("This is what pi has been calculated to, so far. ");
    const QString termTag = QStringLiteral("This is the last calculation that was completed. ");
    const QString timeTag = QStringLiteral("Elapsed time spent calculating pi. ");
    const QString numTag = QStringLiteral("Which calculation you are on. ");
    const QString speedTag = QStringLiteral("Speed slider-how fast the calculations go. \nMaxaimum: 1 per second\n"
                                            "Minimum: One every 1/1000 second");
    const QString freqTag = QStringLiteral("The calculations will only be displayed every 2 calculations. ");

    // Built on the first call and kept until the program ends, so the returned reference and the
    // name pointers stay valid for each caller.
    static const std::vector<ExpectedControl> rows{
        {"DisclosureTriangle1", "zirvo::DisclosureTriangle", QRect(18, 96, 12, 12), c, true, true, "",
         "Click here to show or hide the options. ", 0},
        {"StaticText1", "QLabel", QRect(20, 14, 69, 20), c, true, true, "Zirvo", "Welcome to Zirvo. ", 24},
        {"EditField1", "QLineEdit", QRect(52, 45, 228, 38), c, true, true, "4", piTag, 12},
        {"StaticText3", "QLabel", QRect(20, 45, 20, 20), c, true, true, "Pi\u2248", piTag, 12},
        {"PushButton1", "QPushButton", QRect(201, 214, 79, 20), c, true, true, "Calculate",
         "Start or resume calculating. ", 12},
        {"PushButton2", "QPushButton", QRect(120, 214, 69, 20), c, true, false, "Pause", "Pause the calculation. ", 12},
        {"PushButton3", "QPushButton", QRect(20, 214, 88, 20), c, true, true, "Start Over",
         "Start the calculation from the beggining. ", 12},
        {"Separator1", "QFrame", QRect(57, 14, 223, 20), c, true, true, "", "Welcome to Zirvo. ", 0},
        {"ChasingArrows1", "zirvo::ChasingArrows", QRect(22, 67, 16, 16), c, false, true, "", "", 0},
        {"PushButton4", "QPushButton", QRect(20, 246, 69, 20), c, true, true, "Save",
         "Save the current calculation of pi. ", 12},
        {"PushButton5", "QPushButton", QRect(101, 246, 69, 20), c, true, true, "Open",
         "Open a .pi file. \nYou can also open .pi files by dragging them onto the main window or "
         "double-clicking them. ",
         12},
        {"StaticText7", "QLabel", QRect(63, 278, 80, 15), c, true, true, "1/1", termTag, 9},
        {"StaticText8", "QLabel", QRect(20, 278, 43, 15), c, true, true, "Accuracy:", termTag, 9},
        {"StaticText9", "QLabel", QRect(182, 250, 25, 15), c, true, true, "Time:", timeTag, 9},
        {"StaticText10", "QLabel", QRect(208, 250, 72, 15), c, true, true, "0:00:00:00", timeTag, 9},
        {"StaticText11", "QLabel", QRect(155, 278, 60, 15), c, true, true, "Calculation #:", numTag, 9},
        {"StaticText12", "QLabel", QRect(216, 278, 64, 15), c, true, true, "1", numTag, 9},
        {"GroupBox1", "QGroupBox", QRect(20, 95, 260, 107), c, true, true, "Options: ", "", 12},
        {"Slider1", "QSlider", QRect(68, 119, 159, 20), g, true, true, "", speedTag, 0},
        {"StaticText5", "QLabel", QRect(36, 119, 25, 20), g, true, true, "Fast", speedTag, 12},
        {"StaticText6", "QLabel", QRect(234, 119, 30, 20), g, true, true, "Slow", speedTag, 12},
        {"CheckBox1", "QCheckBox", QRect(36, 145, 140, 20), g, true, true, "Fastest Performance",
         "Makes the computer calculate pi as fast as it can. ", 12},
        {"StaticText4", "QLabel", QRect(36, 171, 79, 20), g, true, true, "Display every", freqTag, 12},
        {"EditField2", "QLineEdit", QRect(121, 170, 40, 20), g, true, true, "2", freqTag, 12},
        {"LittleArrows1", "zirvo::LittleArrows", QRect(167, 169, 13, 23), g, true, true, "", freqTag, 0},
        {"StaticText13", "QLabel", QRect(186, 171, 78, 20), g, true, true, "calculations", freqTag, 12},
        {"StaticText14", "QLabel", QRect(30, 93, 100, 20), c, false, true, "Options:  ", "", 12},
    };
    return rows;
}

} // namespace

// Checks a window nobody has used yet. controls() compares one control per data row,
// tableNamesTheTestedControls() makes sure no control is left out of those rows, and the other
// tests cover what does not fit the common columns.
class TestMainWindowControls : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so a test may change the
    // window, as classSpecificValues() does, without affecting the next.
    void init() { m_w = test::freshMainWindow(); }

    void startUpState();
    void controls_data();
    void controls();
    void tableNamesTheTestedControls();
    void classSpecificValues();
    void contentArea();
    void everyControlHasASpokenName();

private:
    // Replaced by each init(); this class does not delete it.
    Window1 *m_w = nullptr;
};

// Checks the internal state and the labels side by side, because they count differently: at tier 1
// the value is 4 * 1/1 = 4 and StaticText12 shows (1 + 1) / 2 = 1, while CalculationNum is still
// 0.
void TestMainWindowControls::startUpState()
{
    QCOMPARE(App::instance()->NumWindows, 1);
    QCOMPARE(Window1Probe::tier(*m_w), qint64(1));
    QCOMPARE(Window1Probe::ActualPi(*m_w), QStringLiteral("4"));
    QCOMPARE(Window1Probe::CalculationNum(*m_w), qint64(0));
    QCOMPARE(Window1Probe::oldnum(*m_w), 0);
    QCOMPARE(test::control<QLineEdit>(m_w, QStringLiteral("EditField1"))->text(), QStringLiteral("4"));
    QCOMPARE(test::control<QLabel>(m_w, QStringLiteral("StaticText7"))->text(), QStringLiteral("1/1"));
    QCOMPARE(test::control<QLabel>(m_w, QStringLiteral("StaticText12"))->text(), QStringLiteral("1"));
    QCOMPARE(test::control<QLabel>(m_w, QStringLiteral("StaticText10"))->text(), QStringLiteral("0:00:00:00"));
    // The time parts start as empty strings, not as "0", although the label above already reads
    // 0:00:00:00.
    QVERIFY(Window1Probe::seconds(*m_w).isEmpty() && Window1Probe::minutes(*m_w).isEmpty() &&
            Window1Probe::hours(*m_w).isEmpty() && Window1Probe::days(*m_w).isEmpty());
    // Calculate and Pause take turns in the menu, as do Hide Options and Show Options. A stopped
    // window with its options open offers Calculate and Hide Options.
    QVERIFY(Window1Probe::menuItems(*m_w).CalculateCalculate->isVisible());
    QVERIFY(!Window1Probe::menuItems(*m_w).CalculatePause->isVisible());
    QVERIFY(Window1Probe::menuItems(*m_w).AppleHideOptions->isVisible());
    QVERIFY(!Window1Probe::menuItems(*m_w).AppleShowOptions->isVisible());
    QVERIFY(m_w->acceptDrops());
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Zirvo"));
}

// The column names and types must match the QFETCH lines in controls(), and the values below must
// be streamed in the order the columns are added.
void TestMainWindowControls::controls_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QRect>("rect"); // in the content area
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<int>("designSize");

    // One row per control, so a mismatch in one is reported under its name and the rest are still
    // checked.
    for (const ExpectedControl &e : expectedControls())
        QTest::newRow(e.name) << e.cls << e.rect << e.parent << e.visible << e.enabled << e.caption << e.toolTip
                              << e.designSize;
}

void TestMainWindowControls::controls()
{
    QFETCH(QString, cls);
    QFETCH(QRect, rect);
    QFETCH(QString, parent);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    QFETCH(QString, caption);
    QFETCH(QString, toolTip);
    QFETCH(int, designSize);

    // The row's tag is the control's name, which is why the table needs no separate column for it.
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QWidget *w = test::control(m_w, name);
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), cls);
    QCOMPARE(w->parentWidget()->objectName(), parent);
    // mapTo() adds up the offsets of the parents in between, which makes a control in GroupBox1
    // comparable with one placed directly in the content area.
    QCOMPARE(QRect(w->mapTo(Window1Probe::content(*m_w), QPoint(0, 0)), w->size()), rect);
    // Asks about visibility relative to the window, so the answer depends on the control and its
    // parents below the window, not on whether the window itself is on screen.
    QCOMPARE(w->isVisibleTo(m_w), visible);
    QCOMPARE(w->isEnabled(), enabled);
    QCOMPARE(w->toolTip(), toolTip);

    // QAbstractButton covers the push buttons and the check box alike. A class that matches none
    // of the casts leaves the text empty, which is what the table expects for it.
    QString text;
    if (auto *l = qobject_cast<QLabel *>(w))
        text = l->text();
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        text = e->text();
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        text = b->text();
    else if (auto *gb = qobject_cast<QGroupBox *>(w))
        text = gb->title();
    QCOMPARE(text, caption);

    // pixelSize() is -1 for a font set in points, so the lower bound also catches a control whose
    // size was not given in pixels.
    if (designSize > 0) {
        // At most the design's size, and never so small that it cannot be read.
        QVERIFY2(w->font().pixelSize() <= designSize && w->font().pixelSize() >= 8,
                 qPrintable(QString::number(w->font().pixelSize())));
        // Only labels are measured, as a single line. The widget's size was compared with rect
        // above, so the table's width is also the real one.
        if (!text.isEmpty() && qobject_cast<QLabel *>(w))
            QVERIFY2(QFontMetrics(w->font()).horizontalAdvance(text) <= rect.width(), "caption does not fit");
    }
}

// Compares three sorted lists: the names tested here, the window's table, and the widgets that
// really exist. Sorting makes the order irrelevant but keeps duplicates, so a name used twice
// fails as well.
void TestMainWindowControls::tableNamesTheTestedControls()
{
    // A control added to the window's table, or made beside it, is one this test has to state too.
    QStringList tested;
    for (const ExpectedControl &e : expectedControls())
        tested << QString::fromLatin1(e.name);
    tested.sort();
    QStringList table;
    for (const Window1Control &row : window1Controls())
        table << QString::fromLatin1(row.name);
    table.sort();
    QCOMPARE(table, tested);

    QStringList made;
    // Only direct children are taken, so the inner parts of a compound widget do not count.
    // GroupBox1 itself comes in as a child of the content area: 19 names from there and 8 from the
    // group make the 27 rows.
    for (QWidget *parent : {Window1Probe::content(*m_w), test::control(m_w, QStringLiteral("GroupBox1"))})
        for (QWidget *w : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            made << w->objectName();
    made.sort();
    QCOMPARE(made, tested);
}

// Holds what only one kind of control has: ranges, timers, check marks, default buttons, colours
// and validation. The typing and hiding steps come last because they change the window.
void TestMainWindowControls::classSpecificValues()
{
    auto *slider = test::control<QSlider>(m_w, QStringLiteral("Slider1"));
    QCOMPARE(slider->minimum(), 1);
    QCOMPARE(slider->maximum(), 1000);
    // The slider's value is the paced timer's interval in milliseconds, so both start at 100. The
    // low end is the fast one: 1 gives a step each millisecond, 1000 one a second.
    QCOMPARE(slider->value(), 100);
    QVERIFY(!ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->isActive());
    QCOMPARE(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->interval(), 100);
    QVERIFY(!ControllerProbe::clockTimer(Window1Probe::controller(*m_w))->isActive());
    QCOMPARE(ControllerProbe::clockTimer(Window1Probe::controller(*m_w))->interval(), 1000);
    QVERIFY(!ControllerProbe::thread(Window1Probe::controller(*m_w))->isRunning());
    // The names are part of what is checked because timers can be looked up by them, as the
    // fastest-mode test does with Timer2.
    QCOMPARE(ControllerProbe::pacedTimer(Window1Probe::controller(*m_w))->objectName(), QStringLiteral("Timer1"));
    QCOMPARE(ControllerProbe::clockTimer(Window1Probe::controller(*m_w))->objectName(), QStringLiteral("Timer2"));
    QCOMPARE(ControllerProbe::thread(Window1Probe::controller(*m_w))->objectName(), QStringLiteral("timer3"));
    QVERIFY(test::control<DisclosureTriangle>(m_w, QStringLiteral("DisclosureTriangle1"))->value());
    QVERIFY(!test::control<QCheckBox>(m_w, QStringLiteral("CheckBox1"))->isChecked());
    auto *freq = test::control<QLineEdit>(m_w, QStringLiteral("EditField2"));
    QVERIFY(freq->validator());
    // Calculate and Pause are both default buttons, but only one of them is enabled at the start.
    // Return can therefore start and pause the calculation without the mark being moved.
    QVERIFY(test::control<QPushButton>(m_w, QStringLiteral("PushButton1"))->isDefault());
    QVERIFY(test::control<QPushButton>(m_w, QStringLiteral("PushButton2"))->isDefault());
    QVERIFY(!test::control<QPushButton>(m_w, QStringLiteral("PushButton3"))->isDefault());
    QCOMPARE(test::control<QLabel>(m_w, QStringLiteral("StaticText1"))->palette().color(QPalette::WindowText),
             QColor(0x33, 0x33, 0x33));
    QCOMPARE(Window1Probe::content(*m_w)->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(test::control<QLineEdit>(m_w, QStringLiteral("EditField1"))->palette().color(QPalette::Base),
             QColor(Qt::white));

    // Typing into the display-frequency field takes digits only, four at most.
    freq->setFocus();
    // Selecting first lets the typing replace the "2" the field starts with, which would otherwise
    // take up one of the four places. The "a" is refused without stopping the digits after it, and
    // 5, 6 and 7 come too late.
    freq->selectAll();
    QTest::keyClicks(freq, QStringLiteral("12a34567"));
    QCOMPARE(freq->text(), QStringLiteral("1234"));

    // Hiding the group box hides the eight controls inside it.
    auto *group = test::control<QGroupBox>(m_w, QStringLiteral("GroupBox1"));
    const auto inside = group->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(inside.size(), 8);
    group->hide();
    // isVisible() is false as soon as a parent is hidden. The controls are not hidden one by one,
    // so showing the group again is enough to bring them back.
    for (QWidget *w : inside)
        QVERIFY(!w->isVisible());
    group->show();
    for (QWidget *w : inside)
        QVERIFY(w->isVisible());
}

void TestMainWindowControls::contentArea()
{
    // The size leaves a margin of 20 at the right and the bottom: GroupBox1 ends at 20 + 260 = 280
    // of 300, and the lowest labels at 278 + 15 = 293 of 313.
    QCOMPARE(Window1Probe::content(*m_w)->size(), QSize(300, 313));
    // Not resizable by the user.
    QCOMPARE(m_w->minimumSize(), m_w->maximumSize());
    QVERIFY(m_w->menuBar()->isVisible());
}

// Searches the content area at all depths and gathers the names of the failing controls first, so
// one run reports them together.
void TestMainWindowControls::everyControlHasASpokenName()
{
    QStringList unnamed;
    for (QWidget *w : Window1Probe::content(*m_w)->findChildren<QWidget *>()) {
        // Widgets without an object name are passed over, and so is the line edit that Qt itself
        // places inside a spin box.
        if (w->objectName().isEmpty() || w->objectName() == u"qt_spinbox_lineedit")
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        // A missing accessibility interface counts the same as a name made only of spaces.
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << w->objectName();
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", ")));
    auto *a = QAccessible::queryAccessibleInterface(test::control(m_w, QStringLiteral("EditField1")));
    // The spoken name says what the field is, not the "4" it holds; the description repeats its
    // tool tip.
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Approximation of pi"));
    QCOMPARE(a->text(QAccessible::Description), QStringLiteral("This is what pi has been calculated to, so far. "));
}

ZIRVO_TEST_MAIN(TestMainWindowControls)
#include "test_mainwindow_controls.moc"
