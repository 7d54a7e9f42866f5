// SPDX-License-Identifier: MIT
#pragma once
// The menu tree, built once by the application for the program's whole life. Window1's QMenuBar
// shows these menus; it does not own them (QMainWindow owns its bar, so the bar cannot be the
// object that outlives a window).

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;

namespace zirvo {

class MenuBar1 : public QObject {
    Q_OBJECT
public:
    enum class ItemClass { MenuItem, AppleMenuItem, QuitMenuItem };

    // The items the program works with, each under its objectName; the separators have none here.
    struct Items {
        QAction *FileMenu = nullptr;
        QAction *FileOpen = nullptr;
        QAction *FileClose = nullptr;
        QAction *FileSaveAs = nullptr;
        QAction *FileQuit = nullptr;
        QAction *EditMenu = nullptr;
        QAction *EditCopy = nullptr;
        QAction *CalculateMenu = nullptr;
        QAction *CalculateCalculate = nullptr;
        QAction *CalculatePause = nullptr;
        QAction *CalculateStartOver = nullptr;
        QAction *CalculateSpeed = nullptr;
        QAction *SpeedFastest = nullptr;
        QAction *SpeedFaster = nullptr;
        QAction *SpeedSlower = nullptr;
        QAction *CalculateConvergence = nullptr;
        QAction *HelpMenu = nullptr;
        QAction *HelpZirvoHelp = nullptr;
        QAction *AppleAboutZirvo = nullptr;
        QAction *AppleShowOptions = nullptr;
        QAction *AppleHideOptions = nullptr;
    };

    // Built in the language of the translations installed now.
    explicit MenuBar1(QObject *parent = nullptr);
    ~MenuBar1() override;

    const Items &items() const { return m_items; }
    // The class of one of the tree's items, separators included; MenuItem for any other action.
    ItemClass itemClass(const QAction *item) const { return m_classes.value(item, ItemClass::MenuItem); }
    // The four top-level menus in order.
    const QList<QMenu *> &menus() const { return m_menus; }
    // Puts the menus into a window's bar.
    void showIn(QMenuBar *bar) const;

private:
    QAction *addMenu(const QString &name, const QString &caption, QMenu *parentMenu);
    QAction *addItem(QAction *menu, const QString &name, const QString &caption, const char *shortcut,
                     ItemClass itemClass = ItemClass::MenuItem);
    void addSeparator(QAction *menu, const QString &name);

    QList<QMenu *> m_menus;
    Items m_items;
    QHash<const QAction *, ItemClass> m_classes;
};

} // namespace zirvo
