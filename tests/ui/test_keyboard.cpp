// SPDX-License-Identifier: MIT
// The program from the keyboard and for a screen reader: focus, Copy by the menu's keys, Cut and
// Undo in other windows, F1, the shared menu at opening, the Convergence window's keys and
// place, and what screen readers are told.
#include "support/window1probe.h"
#include "support/zirvotest.h"

#include "ui/convergence/convergencewindow.h"
#include "ui/window2.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zirvo;

// Presses keys in a main window and reads the outcome from the focus, the clipboard, the menu
// items, the accessibility interfaces and the state that Window1Probe exposes. init() runs before
// each test function and data row and puts a new window in m_w, the state the slots share.
// test::pressKey() is given no target, so tests first set the focus or wait for the right window
// to be active; keys meant for an open menu are sent to the popup itself. The two focus-drawing
// tests compare pictures made by looks() by means of differentPixels().
class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void init() { m_w = test::freshMainWindow(); }
    void freshWindowFocusesCalculate();
    void spaceThenSpacePauses();
    void editCopyFromTheMenuKeys();
    void altOpensEachMenu_data();
    void altOpensEachMenu();
    void everyFocusIsShown();
    void focusedButtonIsNotTheDefaultsLook();
    void cutAndUndoWorkInOtherWindows();
    void openResetsTheSharedMenu();
    void f1OpensHelp();
    void runKeysWorkFromTheConvergenceWindow();
    void convergenceCanBeMadeSmall();
    void captionsAreLinkedToTheirLabels_data();
    void captionsAreLinkedToTheirLabels();
    void rolesOfLinesAndWindows();

private:
    Window1 *m_w = nullptr;
};

void TestKeyboard::freshWindowFocusesCalculate()
{
    // The test sets no focus itself, so this is what a new window starts with.
    QCOMPARE(QApplication::focusWidget(), test::control(m_w, QStringLiteral("PushButton1")));
}

void TestKeyboard::spaceThenSpacePauses()
{
    auto *calculate = test::control<QPushButton>(m_w, QStringLiteral("PushButton1"));
    auto *pause = test::control<QPushButton>(m_w, QStringLiteral("PushButton2"));
    calculate->setFocus();
    test::pressKey(Qt::Key_Space);
    QVERIFY(Window1Probe::isRunning(*m_w));
    // The second Space goes to whichever button has the focus, so it can pause the run only
    // because starting it moved the focus to Pause.
    QCOMPARE(QApplication::focusWidget(), pause);
    test::pressKey(Qt::Key_Space);
    QVERIFY(!Window1Probe::isRunning(*m_w));
    QCOMPARE(QApplication::focusWidget(), calculate);
    // The menu's key from a focused button hands the focus over the same way.
    test::pressKey(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), pause);
    // Focus elsewhere stays where it is.
    auto *field = test::control(m_w, QStringLiteral("EditField2"));
    // The run started by the last Ctrl+X is still going, so the next one pauses it. The focus was
    // on neither button, so it must not be moved to Calculate.
    field->setFocus();
    test::pressKey(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!Window1Probe::isRunning(*m_w));
    QCOMPARE(QApplication::focusWidget(), field);
}

void TestKeyboard::editCopyFromTheMenuKeys()
{
    ZIRVO_REQUIRE_CLIPBOARD();
    auto *edit = test::control<QLineEdit>(m_w, QStringLiteral("EditField2"));
    edit->setText(QStringLiteral("1234"));
    edit->setFocus();
    // Start 1 and length 2 pick "23" out of "1234". A partial selection shows that the selection
    // is copied and not the whole field.
    edit->setSelection(1, 2);
    // A known other text is put in first, so that a "23" left from earlier cannot pass for a copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    test::pressKey(Qt::Key_E, Qt::AltModifier);
    // The popup may need the event loop to appear, hence the retrying check. It must exist before
    // its name is read and a key is sent to it.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(QApplication::activePopupWidget()->objectName(), QStringLiteral("EditMenu"));
    // Sent to the popup without a modifier: C picks an entry by its letter there, whereas Alt+C in
    // the window opens the Calculate menu.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_C);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("23"));
    // The field has its focus and its selection back.
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->selectedText(), QStringLiteral("23"));
}

void TestKeyboard::altOpensEachMenu_data()
{
    // The menu column holds the popup's object name, not the title a person sees.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("menu");
    QTest::newRow("Alt+F") << int(Qt::Key_F) << "FileMenu";
    QTest::newRow("Alt+E") << int(Qt::Key_E) << "EditMenu";
    QTest::newRow("Alt+C") << int(Qt::Key_C) << "CalculateMenu";
    QTest::newRow("Alt+H") << int(Qt::Key_H) << "HelpMenu";
}

void TestKeyboard::altOpensEachMenu()
{
    QFETCH(int, key);
    QFETCH(QString, menu);
    test::pressKey(Qt::Key(key), Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(QApplication::activePopupWidget()->objectName(), menu);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    // Waiting for the popup to go keeps it from taking the keys of the next row.
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // Only the menu opened: nothing ran.
    QVERIFY(!Window1Probe::isRunning(*m_w));
}

namespace {

// What a control looks like now: its rectangle and a little around it, where focus frames go.
QImage looks(Window1 *w, QWidget *control)
{
    // The window is grabbed, not the control, because a focus frame may be drawn outside the
    // control's own rectangle. mapTo() gives the control's corner in window coordinates; with 3
    // pixels added on each side, an 80 x 24 control gives an 86 x 30 picture at scale 1. The
    // common format makes pixel values comparable.
    const QRect r(control->mapTo(w, QPoint(0, 0)), control->size());
    return w->grab(r.adjusted(-3, -3, 3, 3)).toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts the positions at which two pictures differ. Pictures of different sizes count as wholly
// different, which also keeps the loops from reading outside the second one.
int differentPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace

void TestKeyboard::everyFocusIsShown()
{
    // The keyboard walks the whole chain; each control looks different while it has the focus.
    auto *first = test::control(m_w, QStringLiteral("EditField1"));
    first->setFocus(Qt::TabFocusReason);
    // A style may draw the focus mark only once the keyboard has moved the focus. One step forward
    // and one back makes that so for the first control too, which got its focus from setFocus().
    test::pressKey(Qt::Key_Tab);
    test::pressKey(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), first);
    QList<QWidget *> chain;
    QHash<QWidget *, QImage> focused, unfocused;
    // The empty chain lets the first pass through, when w is still the starting control. After
    // that the loop ends as soon as Tab has brought the focus back to it.
    for (QWidget *w = first; chain.isEmpty() || w != first; w = QApplication::focusWidget()) {
        // Without a limit, a focus that circles among other controls and misses the first would
        // keep the loop going for ever.
        QVERIFY2(chain.size() < 20, "the focus does not come round");
        chain << w;
        // The picture with the focus has to be taken before Tab and the one without it after, when
        // the focus has moved on. Both show the same control moments apart, so the focus is the
        // main thing that can differ.
        focused.insert(w, looks(m_w, w));
        test::pressKey(Qt::Key_Tab);
        unfocused.insert(w, looks(m_w, w));
    }
    // The keyboard passes over disabled controls, so Pause is not among the ten. A control added
    // to the tab order changes this number.
    QCOMPARE(chain.size(), 10);
    QStringList unmarked;
    // Fewer than 10 changed pixels count as no visible mark. The names are collected first, so one
    // failure lists all the controls concerned.
    for (QWidget *w : chain)
        if (differentPixels(focused.value(w), unfocused.value(w)) < 10)
            unmarked << w->objectName();
    QVERIFY2(unmarked.isEmpty(), qPrintable(QStringLiteral("no focus shown: ") + unmarked.join(u", ")));
}

void TestKeyboard::focusedButtonIsNotTheDefaultsLook()
{
    // The same button as the default button without the focus, and with the focus without being
    // the default: a person tells the two apart.
    auto *calculate = test::control<QPushButton>(m_w, QStringLiteral("PushButton1"));
    auto *startOver = test::control<QPushButton>(m_w, QStringLiteral("PushButton3"));
    startOver->setFocus(Qt::TabFocusReason);
    test::pressKey(Qt::Key_Tab); // Pause is disabled: the keyboard reaches Calculate
    QCOMPARE(QApplication::focusWidget(), calculate);
    // Three pictures of one button follow: default with focus, focus alone, default alone. The
    // default flag is put back before Backtab takes the focus away, or the third would show a
    // button that is neither.
    const QImage defaultFocused = looks(m_w, calculate);
    calculate->setDefault(false);
    const QImage focusedOnly = looks(m_w, calculate);
    calculate->setDefault(true);
    test::pressKey(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), startOver);
    const QImage defaultOnly = looks(m_w, calculate);
    QVERIFY2(differentPixels(defaultOnly, focusedOnly) >= 10, "the focused button looks like the default one");
    QVERIFY2(differentPixels(defaultOnly, defaultFocused) >= 10, "the default button does not show the focus");
}

void TestKeyboard::cutAndUndoWorkInOtherWindows()
{
    // The dialog is on the stack and owns the field and the layout, so they go with it even when a
    // failed check returns early.
    QDialog dialog; // as a file dialog's name field
    auto *name = new QLineEdit(QStringLiteral("run.pi"), &dialog);
    (new QVBoxLayout(&dialog))->addWidget(name);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(test::waitForActive(&dialog));
    name->setFocus();
    name->selectAll();
    // In the main window Ctrl+X starts or pauses the run and Ctrl+Z starts over. With this dialog
    // active they have to edit the field, and the checks on m_w show that the run was left alone.
    test::pressKey(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(name->text(), QString());
    test::pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(name->text(), QStringLiteral("run.pi"));
    QVERIFY(!Window1Probe::isRunning(*m_w));
    QCOMPARE(Window1Probe::tier(*m_w), qint64(1));
    // Cut went to the clipboard, and undo left it there.
    const QString cut = QGuiApplication::clipboard()->text(); // before a probe of the clipboard
    ZIRVO_REQUIRE_CLIPBOARD();
    QCOMPARE(cut, QStringLiteral("run.pi"));
}

void TestKeyboard::openResetsTheSharedMenu()
{
    m_w->CalculateCalculate_Action();
    m_w->SpeedFastest_Action();
    // Confirms that the menu really was changed, since otherwise the checks on the new window
    // would pass without any reset.
    QVERIFY(!Window1Probe::menuItems(*m_w).CalculateCalculate->isVisible() &&
            Window1Probe::menuItems(*m_w).SpeedFastest->isChecked());
    // m_w must be replaced here, as the window it pointed to is closed by this call.
    m_w = test::freshMainWindow(); // the running window closes
    QVERIFY(Window1Probe::menuItems(*m_w).CalculateCalculate->isVisible());
    QVERIFY(!Window1Probe::menuItems(*m_w).CalculatePause->isVisible());
    QVERIFY(!Window1Probe::menuItems(*m_w).SpeedFastest->isChecked());
    // The check box belongs to the new window and the entry to the shared menu; both have to start
    // unticked, or the two would disagree.
    QVERIFY(!test::control<QCheckBox>(m_w, QStringLiteral("CheckBox1"))->isChecked());
}

void TestKeyboard::f1OpensHelp()
{
    test::pressKey(Qt::Key_F1);
    // helpWindow() would build a hidden window if none were open, so getting a pointer proves
    // nothing. That it is visible shows that F1 opened it.
    Window2 *help = App::instance()->helpWindow(); // the open one
    QVERIFY(help->isVisible());
    QVERIFY(test::waitForActive(help));
    QCOMPARE(QApplication::activeWindow(), help);
    // The menu names the first key.
    QCOMPARE(Window1Probe::menuItems(*m_w).HelpZirvoHelp->shortcut(), QKeySequence(QStringLiteral("Ctrl+?")));
    help->close();
}

void TestKeyboard::runKeysWorkFromTheConvergenceWindow()
{
    m_w->CalculateConvergence_Action();
    auto *c = m_w->convergenceWindow();
    // Key presses go to the active window, so the test waits for this one; otherwise the main
    // window might take them and the test would prove nothing.
    QVERIFY(test::waitForActive(c));
    QCOMPARE(QApplication::activeWindow(), c);
    test::pressKey(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(Window1Probe::isRunning(*m_w));
    // A new window's tier is 1 already, so a step of the run is made by hand first. Without it the
    // check after Ctrl+Z could pass even if the key did nothing.
    m_w->Timer1_Action();
    test::pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Window1Probe::tier(*m_w), qint64(1));
    test::pressKey(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Window1Probe::menuItems(*m_w).SpeedFastest->isChecked());
    // Ctrl+X switches between running and paused. That it ends in a pause shows that starting over
    // and the change of speed left the run going.
    test::pressKey(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!Window1Probe::isRunning(*m_w));
    c->close();
}

void TestKeyboard::convergenceCanBeMadeSmall()
{
    m_w->CalculateConvergence_Action();
    auto *c = m_w->convergenceWindow();
    // Takes the larger of the layout's hint and the explicit minimum, separately for width and
    // height, as either may limit the window.
    const QSize smallest = c->minimumSizeHint().expandedTo(c->minimumSize());
    QVERIFY2(smallest.width() <= 500 && smallest.height() <= 330,
             qPrintable(QStringLiteral("%1x%2").arg(smallest.width()).arg(smallest.height())));
    c->resize(480, 320);
    // The request gives way to the minimum in each direction: with a smallest size of 490 x 300,
    // the expected result would be 490 x 320.
    QTRY_COMPARE(c->size(), QSize(480, 320).expandedTo(smallest));
    auto *chart = c->findChild<QWidget *>(QStringLiteral("ConvergenceChart"));
    QVERIFY(chart->width() >= ConvergenceChart::kSmallest.width());
    QVERIFY(chart->height() >= ConvergenceChart::kSmallest.height());
    c->close();
}

void TestKeyboard::captionsAreLinkedToTheirLabels_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("control");
    // clang-format off
    QTest::newRow("accuracy") << "StaticText8" << "StaticText7";
    // In each row the caption comes first and the control it describes second; both are object
    // names in the main window.
    QTest::newRow("time") << "StaticText9" << "StaticText10";
    QTest::newRow("calculation number") << "StaticText11" << "StaticText12";
    QTest::newRow("display every") << "StaticText4" << "EditField2";
    // clang-format on
}

void TestKeyboard::captionsAreLinkedToTheirLabels()
{
    QFETCH(QString, label);
    QFETCH(QString, control);
    // The accessibility cache owns these interfaces, so the test does not delete them.
    QAccessibleInterface *c = QAccessible::queryAccessibleInterface(test::control(m_w, control));
    QAccessibleInterface *l = QAccessible::queryAccessibleInterface(test::control(m_w, label));
    QVERIFY(c && l);
    const auto labelledBy = c->relations(QAccessible::Label);
    QVERIFY(!labelledBy.isEmpty());
    // The first label is the one a screen reader reads with it (the group's title comes after).
    QCOMPARE(labelledBy.first().first->object(), test::control(m_w, label));
    // The link has to hold from both ends: the control names its caption above, and here the
    // caption names its control.
    const auto labels = l->relations(QAccessible::Labelled);
    QVERIFY(!labels.isEmpty());
    QCOMPARE(labels.first().first->object(), test::control(m_w, control));
}

void TestKeyboard::rolesOfLinesAndWindows()
{
    QAccessibleInterface *line =
        QAccessible::queryAccessibleInterface(test::control(m_w, QStringLiteral("Separator1")));
    QCOMPARE(line->role(), QAccessible::Separator);
    // The three windows are opened together, and the loop below closes each once it has been
    // checked.
    App::instance()->AppleAboutZirvo_Action();
    App::instance()->HelpZirvoHelp_Action();
    m_w->CalculateConvergence_Action();
    // inherits() compares full class names, so the namespace has to be part of them.
    for (const char *name : {"zirvo::AboutWindow", "zirvo::Window2", "zirvo::ConvergenceWindow"}) {
        QWidget *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Top-level widgets include hidden ones, such as menus that are not open, so a match
            // has to be visible as well.
            if (w->isVisible() && w->inherits(name))
                window = w;
        }
        QVERIFY2(window, name);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(window);
        QCOMPARE(a->role(), QAccessible::Window);
        QCOMPARE(a->text(QAccessible::Name), window->windowTitle());
        // The Help window's line is a separator too.
        for (QFrame *f : window->findChildren<QFrame *>(QStringLiteral("Separator1")))
            QCOMPARE(QAccessible::queryAccessibleInterface(f)->role(), QAccessible::Separator);
        window->close();
    }
}

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included after
// it, as is done below.
ZIRVO_TEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
