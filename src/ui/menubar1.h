#pragma once
// The menu tree, built once and shared for the program's whole life. Window1's QMenuBar shows
// these menus; it does not own them (QMainWindow owns its bar, so the bar cannot be the shared
// object).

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

    // The one shared instance, built on the first request.
    static MenuBar1 &shared();
    // Ends the shared instance (at shut-down, before the application object goes).
    static void release();

    // The item of that name anywhere in the tree; throws std::runtime_error when there is none.
    QAction *item(const QString &name) const;
    ItemClass itemClass(const QString &name) const;
    // The four top-level menus in order.
    const QList<QMenu *> &menus() const { return m_menus; }
    // Puts the shared menus into a window's bar.
    void showIn(QMenuBar *bar) const;

private:
    MenuBar1();
    ~MenuBar1() override;
    QMenu *addMenu(const QString &name, const QString &caption, QMenu *parentMenu);
    void addItem(QMenu *menu, const QString &name, const QString &caption, const char *shortcut,
                 ItemClass itemClass = ItemClass::MenuItem);

    QList<QMenu *> m_menus;
    QHash<QString, QAction *> m_items;
    QHash<QString, ItemClass> m_classes;
};

} // namespace zirvo
