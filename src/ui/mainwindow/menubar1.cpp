// SPDX-License-Identifier: MIT
#include "ui/mainwindow/menubar1.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace zirvo {

// Builds the whole menu tree in the constructor and hands it to a window's menu bar on request.
// Each menu is represented by its menu action, which addMenu returns and which addItem and
// addSeparator take to find the menu to append to, so a menu has to be made before its entries.
// The order of the calls is the order on screen. Every action made here is also entered in the
// class table that itemClass reads.
MenuBar1::MenuBar1(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("MenuBar1"));
    using C = ItemClass;
    Items &i = m_items;

    i.FileMenu = addMenu(QStringLiteral("FileMenu"), tr("&File"), nullptr);
    i.FileOpen = addItem(i.FileMenu, QStringLiteral("FileOpen"), tr("Open..."), "Ctrl+O");
    addSeparator(i.FileMenu, QStringLiteral("UntitledMenu3"));
    i.FileClose = addItem(i.FileMenu, QStringLiteral("FileClose"), tr("Close"), "Ctrl+W");
    i.FileSaveAs = addItem(i.FileMenu, QStringLiteral("FileSaveAs"), tr("Save As..."), "Ctrl+S");
    i.FileQuit = addItem(i.FileMenu, QStringLiteral("FileQuit"), tr("Quit"), "Ctrl+Q", C::QuitMenuItem);

    i.EditMenu = addMenu(QStringLiteral("EditMenu"), tr("&Edit"), nullptr);
    i.EditCopy = addItem(i.EditMenu, QStringLiteral("EditCopy"), tr("&Copy"), "Ctrl+C");

    i.CalculateMenu = addMenu(QStringLiteral("CalculateMenu"), tr("&Calculate"), nullptr);
    i.CalculateCalculate = addItem(i.CalculateMenu, QStringLiteral("CalculateCalculate"), tr("Calculate"), "Ctrl+X");
    // Shares its key with Calculate. Qt calls a key ambiguous and triggers neither action when
    // both are active, so at most one of the two may be enabled at a time.
    i.CalculatePause = addItem(i.CalculateMenu, QStringLiteral("CalculatePause"), tr("Pause"), "Ctrl+X");
    addSeparator(i.CalculateMenu, QStringLiteral("UntitledMenu2"));
    i.CalculateStartOver = addItem(i.CalculateMenu, QStringLiteral("CalculateStartOver"), tr("Start Over"), "Ctrl+Z");
    addSeparator(i.CalculateMenu, QStringLiteral("UntitledMenu1"));
    // The parent menu makes this a submenu, placed between the separators around it and kept out
    // of the top-level list.
    i.CalculateSpeed = addMenu(QStringLiteral("CalculateSpeed"), tr("Speed"), i.CalculateMenu->menu());
    i.SpeedFastest = addItem(i.CalculateSpeed, QStringLiteral("SpeedFastest"), tr("Fastest"), "Ctrl+F");
    addSeparator(i.CalculateSpeed, QStringLiteral("UntitledMenu0"));
    i.SpeedFaster = addItem(i.CalculateSpeed, QStringLiteral("SpeedFaster"), tr("Faster"), "Ctrl+=");
    i.SpeedSlower = addItem(i.CalculateSpeed, QStringLiteral("SpeedSlower"), tr("Slower"), "Ctrl+-");
    addSeparator(i.CalculateMenu, QStringLiteral("UntitledMenu4"));
    i.CalculateConvergence =
        addItem(i.CalculateMenu, QStringLiteral("CalculateConvergence"), tr("Convergence"), "Ctrl+G");

    i.HelpMenu = addMenu(QStringLiteral("HelpMenu"), tr("&Help"), nullptr);
    i.HelpZirvoHelp = addItem(i.HelpMenu, QStringLiteral("HelpZirvoHelp"), tr("Zirvo Help"), "Ctrl+?");
    i.AppleAboutZirvo =
        addItem(i.HelpMenu, QStringLiteral("AppleAboutZirvo"), tr("About Zirvo"), "Ctrl+/", C::AppleMenuItem);
    i.AppleShowOptions =
        addItem(i.HelpMenu, QStringLiteral("AppleShowOptions"), tr("Show Options"), "Ctrl+,", C::AppleMenuItem);
    i.AppleHideOptions =
        addItem(i.HelpMenu, QStringLiteral("AppleHideOptions"), tr("Hide Options"), "Ctrl+,", C::AppleMenuItem);

    // F1 opens help as on every desktop; the menu shows the first key.
    i.HelpZirvoHelp->setShortcuts({i.HelpZirvoHelp->shortcut(), QKeySequence(Qt::Key_F1)});
    // The fastest switch shows its state as a check mark.
    i.SpeedFastest->setCheckable(true);
    // On macOS these roles move the items to the application menu; elsewhere they stay under Help.
    // Qt reads a role when the action enters a menu bar, so they are set here, before showIn.
    i.AppleAboutZirvo->setMenuRole(QAction::AboutRole);
    i.AppleShowOptions->setMenuRole(QAction::ApplicationSpecificRole);
    i.AppleHideOptions->setMenuRole(QAction::ApplicationSpecificRole);

    // These work whatever window is in front; the rest belong to the main window.
    for (QAction *item : {i.AppleAboutZirvo, i.HelpZirvoHelp, i.FileClose, i.FileQuit})
        item->setShortcutContext(Qt::ApplicationShortcut);
}

// The actions are children of their menus and are deleted with them, so the pointers in items()
// are dead from here on.
MenuBar1::~MenuBar1()
{
    // Top-level menus have no parent widget; submenus go with their parents.
    qDeleteAll(m_menus);
}

QAction *MenuBar1::addMenu(const QString &name, const QString &caption, QMenu *parentMenu)
{
    auto *menu = new QMenu(caption, parentMenu);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    m_classes.insert(menu->menuAction(), ItemClass::MenuItem);
    // Only a menu without a parent goes into m_menus, which both showIn and the destructor walk; a
    // submenu listed there would show up in the bar as well.
    if (parentMenu)
        parentMenu->addMenu(menu);
    else
        m_menus.append(menu);
    return menu->menuAction();
}

QAction *MenuBar1::addItem(QAction *menu, const QString &name, const QString &caption, const char *shortcut,
                           ItemClass itemClass)
{
    auto *action = new QAction(menu->menu());
    action->setObjectName(name);
    action->setText(caption);
    if (shortcut)
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    // An explicit role keeps macOS from having to recognise Quit by its caption, which changes
    // with the translation.
    if (itemClass == ItemClass::QuitMenuItem)
        action->setMenuRole(QAction::QuitRole);
    m_classes.insert(action, itemClass);
    menu->menu()->addAction(action);
    return action;
}

// Returns nothing because no handler needs a separator; it can still be found by its object name.
void MenuBar1::addSeparator(QAction *menu, const QString &name)
{
    auto *action = new QAction(menu->menu());
    action->setObjectName(name);
    action->setSeparator(true);
    m_classes.insert(action, ItemClass::MenuItem);
    menu->menu()->addAction(action);
}

// The bar takes no ownership of the menus, so the destructor stays the one place that deletes
// them.
void MenuBar1::showIn(QMenuBar *bar) const
{
    for (QMenu *menu : m_menus)
        bar->addMenu(menu);
}

} // namespace zirvo
