/*
 * Builds the program's menus and keeps an index of their actions by name, so that other code can
 * reach an item without knowing which menu holds it. The constructor makes the whole tree through
 * addMenu and addItem, which enter each action and its class in two hashes under the same name;
 * item() and itemClass() read them. Shortcuts, roles and the check mark that need more than
 * addItem offers are set afterwards, by looking the finished items up again. The tree lasts from
 * the first shared() until release(), which ends every action handed out before it.
 */
#include "ui/menubar1.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <stdexcept>

namespace zirvo {

namespace {
// Null before the first shared() and again after release().
MenuBar1 *g_shared = nullptr;
}

MenuBar1 &MenuBar1::shared()
{
    if (!g_shared)
        g_shared = new MenuBar1;
    return *g_shared;
}

void MenuBar1::release()
{
    delete g_shared;
    // Cleared so that a later shared() builds a new tree instead of returning the deleted one.
    // Calling release() with nothing built is harmless, as deleting null does nothing.
    g_shared = nullptr;
}

MenuBar1::MenuBar1()
{
    setObjectName(QStringLiteral("MenuBar1"));
    using C = ItemClass;

    QMenu *file = addMenu(QStringLiteral("FileMenu"), tr("&File"), nullptr);
    addItem(file, QStringLiteral("FileOpen"), tr("Open..."), "Ctrl+O");
    addItem(file, QStringLiteral("UntitledMenu3"), QStringLiteral("-"), nullptr);
    addItem(file, QStringLiteral("FileClose"), tr("Close"), "Ctrl+W");
    addItem(file, QStringLiteral("FileSaveAs"), tr("Save As..."), "Ctrl+S");
    addItem(file, QStringLiteral("FileQuit"), tr("Quit"), "Ctrl+Q", C::QuitMenuItem);

    QMenu *edit = addMenu(QStringLiteral("EditMenu"), tr("&Edit"), nullptr);
    addItem(edit, QStringLiteral("EditCopy"), tr("&Copy"), "Ctrl+C");

    QMenu *calculate = addMenu(QStringLiteral("CalculateMenu"), tr("&Calculate"), nullptr);
    addItem(calculate, QStringLiteral("CalculateCalculate"), tr("Calculate"), "Ctrl+X");
    // Shares Ctrl+X with Calculate. Window1::showRunState keeps just one of the two visible, and a
    // hidden action does not take its shortcut.
    addItem(calculate, QStringLiteral("CalculatePause"), tr("Pause"), "Ctrl+X");
    addItem(calculate, QStringLiteral("UntitledMenu2"), QStringLiteral("-"), nullptr);
    addItem(calculate, QStringLiteral("CalculateStartOver"), tr("Start Over"), "Ctrl+Z");
    addItem(calculate, QStringLiteral("UntitledMenu1"), QStringLiteral("-"), nullptr);
    // Items appear in the order of the calls, so the submenu is added here to stand between the
    // two separators.
    QMenu *speed = addMenu(QStringLiteral("CalculateSpeed"), tr("Speed"), calculate);
    addItem(speed, QStringLiteral("SpeedFastest"), tr("Fastest"), "Ctrl+F");
    addItem(speed, QStringLiteral("UntitledMenu0"), QStringLiteral("-"), nullptr);
    addItem(speed, QStringLiteral("SpeedFaster"), tr("Faster"), "Ctrl+=");
    addItem(speed, QStringLiteral("SpeedSlower"), tr("Slower"), "Ctrl+-");
    addItem(calculate, QStringLiteral("UntitledMenu4"), QStringLiteral("-"), nullptr);
    addItem(calculate, QStringLiteral("CalculateConvergence"), tr("Convergence"), "Ctrl+G");

    QMenu *help = addMenu(QStringLiteral("HelpMenu"), tr("&Help"), nullptr);
    addItem(help, QStringLiteral("HelpZirvoHelp"), tr("Zirvo Help"), "Ctrl+?");
    addItem(help, QStringLiteral("AppleAboutZirvo"), tr("About Zirvo"), "Ctrl+/", C::AppleMenuItem);
    addItem(help, QStringLiteral("AppleShowOptions"), tr("Show Options"), "Ctrl+,", C::AppleMenuItem);
    addItem(help, QStringLiteral("AppleHideOptions"), tr("Hide Options"), "Ctrl+,", C::AppleMenuItem);

    // F1 opens help as on every desktop; the menu shows the first key.
    QAction *helpItem = item(QStringLiteral("HelpZirvoHelp"));
    // setShortcuts replaces the whole list, so the key set by addItem is passed in again, and
    // first.
    helpItem->setShortcuts({helpItem->shortcut(), QKeySequence(Qt::Key_F1)});
    // The fastest switch shows its state as a check mark.
    item(QStringLiteral("SpeedFastest"))->setCheckable(true);
    // On macOS these roles move the items into the application menu; elsewhere they stay under
    // Help. The AppleMenuItem class does not do this by itself, as addItem gives a role only to
    // the Quit item.
    item(QStringLiteral("AppleAboutZirvo"))->setMenuRole(QAction::AboutRole);
    item(QStringLiteral("AppleShowOptions"))->setMenuRole(QAction::ApplicationSpecificRole);
    item(QStringLiteral("AppleHideOptions"))->setMenuRole(QAction::ApplicationSpecificRole);

    // These work whatever window is in front; the rest belong to the main window.
    for (const char *name : {"AppleAboutZirvo", "HelpZirvoHelp", "FileClose", "FileQuit"})
        item(QString::fromLatin1(name))->setShortcutContext(Qt::ApplicationShortcut);
}

MenuBar1::~MenuBar1()
{
    // Top-level menus have no parent widget; submenus go with their parents.
    qDeleteAll(m_menus);
}

QMenu *MenuBar1::addMenu(const QString &name, const QString &caption, QMenu *parentMenu)
{
    auto *menu = new QMenu(caption, parentMenu);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    // A menu is indexed by its action, so item() finds "CalculateSpeed" as it does an ordinary
    // item.
    m_items.insert(name, menu->menuAction());
    m_classes.insert(name, ItemClass::MenuItem);
    if (parentMenu)
        parentMenu->addMenu(menu);
    else
        m_menus.append(menu);
    return menu;
}

void MenuBar1::addItem(QMenu *menu, const QString &name, const QString &caption, const char *shortcut,
                       ItemClass itemClass)
{
    // The menu is the action's parent, so deleting the menu deletes its items too.
    auto *action = new QAction(menu);
    action->setObjectName(name);
    if (caption == QLatin1String("-")) {
        action->setSeparator(true);
    } else {
        action->setText(caption);
        if (shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    }
    if (itemClass == ItemClass::QuitMenuItem)
        action->setMenuRole(QAction::QuitRole);
    // Names must be unique across the whole tree, separators included: a repeated insert would
    // replace the earlier entry and leave that action out of item()'s reach.
    m_items.insert(name, action);
    m_classes.insert(name, itemClass);
    menu->addAction(action);
}

QAction *MenuBar1::item(const QString &name) const
{
    QAction *a = m_items.value(name);
    if (!a)
        throw std::runtime_error("no menu item named " + name.toStdString());
    return a;
}

MenuBar1::ItemClass MenuBar1::itemClass(const QString &name) const
{
    // Without this check, value() would return a default ItemClass for an unknown name, which is
    // MenuItem.
    item(name); // throws for an unknown name
    return m_classes.value(name);
}

void MenuBar1::showIn(QMenuBar *bar) const
{
    for (QMenu *menu : m_menus)
        bar->addMenu(menu);
}

} // namespace zirvo
