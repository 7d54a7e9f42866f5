// SPDX-License-Identifier: MIT
#pragma once
// Finding a window's controls and menu items by their objectNames, as the tests (and screen
// readers) know them. Header only: the benchmark uses it too.

#include <QAction>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace zirvo::test {

// The control of that name inside w; throws std::runtime_error when there is none, so a misspelt
// name fails the test rather than crashing it.
template <typename T = QWidget> T *control(const QWidget *w, const QString &name)
{
    T *c = w->findChild<T *>(name);
    if (!c)
        throw std::runtime_error("no control named " + name.toStdString());
    return c;
}

// The item of that name anywhere in the window's menu bar; throws std::runtime_error when there is
// none.
inline QAction *menuItem(const QMainWindow *w, const QString &name)
{
    QList<QAction *> level = w->menuBar()->actions();
    while (!level.isEmpty()) {
        QAction *a = level.takeFirst();
        if (a->objectName() == name)
            return a;
        if (a->menu())
            level << a->menu()->actions();
    }
    throw std::runtime_error("no menu item named " + name.toStdString());
}

} // namespace zirvo::test
