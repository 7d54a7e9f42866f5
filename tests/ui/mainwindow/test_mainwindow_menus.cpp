// SPDX-License-Identifier: MIT
// The main window's menus: their tree, sizes, names and shortcuts.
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

// The menu bar's typed handles by the names of their items: every one of MenuBar1::Items.
const std::map<QString, QAction * MenuBar1::Items::*> &typedMenuItems()
{
    using I = MenuBar1::Items;
    // Pointers to members rather than actions, because init fetches a new window for each test:
    // the one static map serves them all, and menuTree applies the pointer to the Items of its
    // current window. The keys must equal the actions' object names, since menuTree looks them up
    // by the name of its data row.
    static const std::map<QString, QAction * I::*> items{
        {"FileMenu", &I::FileMenu},
        {"FileOpen", &I::FileOpen},
        {"FileClose", &I::FileClose},
        {"FileSaveAs", &I::FileSaveAs},
        {"FileQuit", &I::FileQuit},
        {"EditMenu", &I::EditMenu},
        {"EditCopy", &I::EditCopy},
        {"CalculateMenu", &I::CalculateMenu},
        {"CalculateCalculate", &I::CalculateCalculate},
        {"CalculatePause", &I::CalculatePause},
        {"CalculateStartOver", &I::CalculateStartOver},
        {"CalculateSpeed", &I::CalculateSpeed},
        {"SpeedFastest", &I::SpeedFastest},
        {"SpeedFaster", &I::SpeedFaster},
        {"SpeedSlower", &I::SpeedSlower},
        {"CalculateConvergence", &I::CalculateConvergence},
        {"HelpMenu", &I::HelpMenu},
        {"HelpZirvoHelp", &I::HelpZirvoHelp},
        {"AppleAboutZirvo", &I::AppleAboutZirvo},
        {"AppleShowOptions", &I::AppleShowOptions},
        {"AppleHideOptions", &I::AppleHideOptions},
    };
    // A handle added to Items is one this table, and so menuTree, has to state too.
    static_assert(sizeof(I) == 21 * sizeof(QAction *));
    // The same static map comes back on each call, so menuTree may compare a find() from one call
    // with an end() from another.
    return items;
}

} // namespace

// Checks the menu bar from both sides. menuTree takes one listed item per data row and follows its
// position down to the action, then menuSizes counts the entries so that an unlisted one is
// noticed too. The remaining tests cover failing lookups by name and the items that share a
// shortcut and take turns being visible. All of them work on m_w, which init sets first.
class TestMainWindowMenus : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before every test function and also before every data row, so m_w is set
    // anew for each row of menuTree.
    void init() { m_w = test::freshMainWindow(); }

    // QtTest pairs this with menuTree by the _data suffix; renaming one without the other leaves
    // menuTree without its rows.
    void menuTree_data();
    void menuTree();
    void menuSizes();
    void unknownNamesThrow();
    void shortcutPairs();

private:
    Window1 *m_w = nullptr;
};

void TestMainWindowMenus::menuTree_data()
{
    // Zero-based indexes joined by dots, separators counted: "2.5.0" is the third menu of the bar,
    // its sixth entry, and the first entry of that submenu. The row's tag is the object name
    // expected there.
    QTest::addColumn<QString>("path"); // position in the tree
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<int>("itemClass");
    // The enum travels as a plain int, which QtTest can store, fetch and print without registering
    // a type for it.
    const int M = int(MenuBar1::ItemClass::MenuItem), A = int(MenuBar1::ItemClass::AppleMenuItem),
              Q = int(MenuBar1::ItemClass::QuitMenuItem);
    // clang-format off
    QTest::newRow("FileMenu") << "0" << "&File" << "" << M;
    QTest::newRow("FileOpen") << "0.0" << "Open..." << "Ctrl+O" << M;
    // Separators have object names and positions like other items. The "-" is this table's mark
    // for them; menuTree puts it in place of the action's text.
    QTest::newRow("UntitledMenu3") << "0.1" << "-" << "" << M;
    QTest::newRow("FileClose") << "0.2" << "Close" << "Ctrl+W" << M;
    QTest::newRow("FileSaveAs") << "0.3" << "Save As..." << "Ctrl+S" << M;
    QTest::newRow("FileQuit") << "0.4" << "Quit" << "Ctrl+Q" << Q;
    QTest::newRow("EditMenu") << "1" << "&Edit" << "" << M;
    QTest::newRow("EditCopy") << "1.0" << "&Copy" << "Ctrl+C" << M;
    QTest::newRow("CalculateMenu") << "2" << "&Calculate" << "" << M;
    QTest::newRow("CalculateCalculate") << "2.0" << "Calculate" << "Ctrl+X" << M;
    // Shares Ctrl+X with CalculateCalculate, as AppleShowOptions and AppleHideOptions share
    // "Ctrl+,". This table states only the keys; shortcutPairs checks which of the two answers.
    QTest::newRow("CalculatePause") << "2.1" << "Pause" << "Ctrl+X" << M;
    QTest::newRow("UntitledMenu2") << "2.2" << "-" << "" << M;
    QTest::newRow("CalculateStartOver") << "2.3" << "Start Over" << "Ctrl+Z" << M;
    QTest::newRow("UntitledMenu1") << "2.4" << "-" << "" << M;
    QTest::newRow("CalculateSpeed") << "2.5" << "Speed" << "" << M;
    QTest::newRow("SpeedFastest") << "2.5.0" << "Fastest" << "Ctrl+F" << M;
    QTest::newRow("UntitledMenu0") << "2.5.1" << "-" << "" << M;
    QTest::newRow("SpeedFaster") << "2.5.2" << "Faster" << "Ctrl+=" << M;
    QTest::newRow("SpeedSlower") << "2.5.3" << "Slower" << "Ctrl+-" << M;
    QTest::newRow("UntitledMenu4") << "2.6" << "-" << "" << M;
    QTest::newRow("CalculateConvergence") << "2.7" << "Convergence" << "Ctrl+G" << M;
    QTest::newRow("HelpMenu") << "3" << "&Help" << "" << M;
    QTest::newRow("HelpZirvoHelp") << "3.0" << "Zirvo Help" << "Ctrl+?" << M;
    QTest::newRow("AppleAboutZirvo") << "3.1" << "About Zirvo" << "Ctrl+/" << A;
    QTest::newRow("AppleShowOptions") << "3.2" << "Show Options" << "Ctrl+," << A;
    QTest::newRow("AppleHideOptions") << "3.3" << "Hide Options" << "Ctrl+," << A;
    // clang-format on
}

void TestMainWindowMenus::menuTree()
{
    QFETCH(QString, path);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(int, itemClass);
    // The data tag doubles as the expected object name and as the key into typedMenuItems, so a
    // row's tag can't be reworded freely.
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    // Walk the window's own menu bar by position.
    const QStringList steps = path.split(u'.');
    // For "2.5.0" the level is first the bar, then the entries of menu 2, then those of its entry
    // 5, where index 0 is SpeedFastest. An entry without a submenu leaves the level as it is,
    // which is fine because no path in the table continues below such an entry.
    QList<QAction *> level = m_w->menuBar()->actions();
    QAction *found = nullptr;
    for (const QString &step : steps) {
        const int i = step.toInt();
        // A failed QVERIFY returns from the test, so at(i) isn't reached with an index past the
        // end.
        QVERIFY(i < level.size());
        found = level.at(i);
        if (found->menu())
            level = found->menu()->actions();
    }
    QCOMPARE(found->objectName(), name);
    // The program's typed handle of the item is the one in the tree; separators have none.
    const auto typed = typedMenuItems().find(name);
    if (found->isSeparator())
        QVERIFY(typed == typedMenuItems().end());
    else {
        // Has to come before the comparison below, which dereferences the iterator: that is
        // undefined for end().
        QVERIFY2(typed != typedMenuItems().end(), "no typed handle");
        // Compares the pointers themselves, so a handle that points at another action with the
        // same caption still fails.
        QCOMPARE(found, Window1Probe::menuItems(*m_w).*(typed->second));
    }
    QCOMPARE(found->isSeparator() ? QStringLiteral("-") : found->text(), caption);
    // PortableText gives "Ctrl+O" on every platform, where the native form may use symbols or
    // translated names. An item without a shortcut gives an empty string, as its row states.
    QCOMPARE(found->shortcut().toString(QKeySequence::PortableText), shortcut);
    QCOMPARE(int(App::instance()->menuBar1().itemClass(found)), itemClass);
    if (steps.size() == 1)
        QCOMPARE(m_w->menuBar()->actions().size(), 4);
}

void TestMainWindowMenus::menuSizes()
{
    // The tree has nothing besides the items listed in menuTree.
    const QList<QAction *> menus = m_w->menuBar()->actions();
    // Checked first because the lines below index the bar from 0 to 3. The counts add up to the
    // rows of menuTree: 4 + 5 + 1 + 8 + 4 + 4 = 26, of which 5 are separators and 21 have typed
    // handles.
    QCOMPARE(menus.size(), 4);
    QCOMPARE(menus.at(0)->menu()->actions().size(), 5);
    QCOMPARE(menus.at(1)->menu()->actions().size(), 1);
    QCOMPARE(menus.at(2)->menu()->actions().size(), 8);
    // The Speed submenu, entry 5 of the Calculate menu; the size of 8 above counts it as a single
    // entry.
    QCOMPARE(Window1Probe::menuItems(*m_w).CalculateSpeed->menu()->actions().size(), 4);
    QCOMPARE(menus.at(3)->menu()->actions().size(), 4);
}

void TestMainWindowMenus::unknownNamesThrow()
{
    // Tests dereference what these lookups return without checking it, so a mistyped name has to
    // end in an exception and not in a null pointer.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::menuItem(m_w, QStringLiteral("FileNope")));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::control(m_w, QStringLiteral("EditField9")));
}

void TestMainWindowMenus::shortcutPairs()
{
    // Exactly one of each pair is visible, and only it answers the key.
    auto *pause = test::control<QPushButton>(m_w, QStringLiteral("PushButton2"));
    // Puts the focus on a push button, so that the key isn't pressed inside a text field, where
    // Ctrl+X is also the usual Cut key.
    test::control(m_w, QStringLiteral("PushButton3"))->setFocus();
    test::pressKey(Qt::Key_X, Qt::ControlModifier);
    // An enabled Pause button shows that the first Ctrl+X reached Calculate.
    QVERIFY(pause->isEnabled());
    QVERIFY(Window1Probe::menuItems(*m_w).CalculatePause->isVisible() &&
            !Window1Probe::menuItems(*m_w).CalculateCalculate->isVisible());
    // The same key again: the visible item of the pair is now Pause, so this press has to undo the
    // first one. Were both items visible and enabled, Qt would treat the shortcut as ambiguous and
    // trigger neither.
    test::pressKey(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!pause->isEnabled());
    QVERIFY(!Window1Probe::menuItems(*m_w).CalculatePause->isVisible() &&
            Window1Probe::menuItems(*m_w).CalculateCalculate->isVisible());

    // The panel starts unfolded, so the first press must reach Hide Options and the second, below,
    // Show Options.
    test::pressKey(Qt::Key_Comma, Qt::ControlModifier);
    QCOMPARE(Window1Probe::contentHeight(*m_w), Window1::kHeightHidden);
    QVERIFY(Window1Probe::menuItems(*m_w).AppleShowOptions->isVisible() &&
            !Window1Probe::menuItems(*m_w).AppleHideOptions->isVisible());
    test::pressKey(Qt::Key_Comma, Qt::ControlModifier);
    QCOMPARE(Window1Probe::contentHeight(*m_w), Window1::kHeightShown);
    QVERIFY(!Window1Probe::menuItems(*m_w).AppleShowOptions->isVisible() &&
            Window1Probe::menuItems(*m_w).AppleHideOptions->isVisible());
}

// The .moc include below is needed because a class with Q_OBJECT is defined in this source file
// and not in a header.
ZIRVO_TEST_MAIN(TestMainWindowMenus)
#include "test_mainwindow_menus.moc"
