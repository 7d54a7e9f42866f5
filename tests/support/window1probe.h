// SPDX-License-Identifier: MIT
#pragma once
// What the tests reach inside the main window that the program keeps to the window: its
// controller, the calculation state and the clock as the window shows them, its content area and
// its menu items.

#include "control/controller.h"
#include "engine/clock.h"
#include "ui/mainwindow/menubar1.h"
#include "ui/mainwindow/window1.h"

#include <QString>
#include <QWidget>

namespace zirvo {

class Window1Probe {
public:
    // The run logic: the calculation state, the thread, Timer1, Timer2 and the clock.
    static Controller &controller(Window1 &w) { return *w.m_controller; }
    static const Controller &controller(const Window1 &w) { return *w.m_controller; }

    // The calculation state, as the controller holds it.
    static qint64 tier(const Window1 &w) { return w.m_controller->snapshot().tier; }
    static QString ActualPi(const Window1 &w) { return w.m_controller->snapshot().pi.text(); }
    static qint64 CalculationNum(const Window1 &w) { return w.m_controller->snapshot().calculationNum; }
    static int oldnum(const Window1 &w) { return w.m_controller->oldnum(); }
    // The run state: the Pause button is enabled.
    static bool isRunning(const Window1 &w) { return w.m_controller->snapshot().running; }

    // The clock's fields. setClock puts fields and an elapsed-time caption in place as they are,
    // unchecked: the next firing of Timer2 counts on from the fields and rebuilds the caption.
    static QString seconds(const Window1 &w) { return w.m_controller->clock().seconds; }
    static QString minutes(const Window1 &w) { return w.m_controller->clock().minutes; }
    static QString hours(const Window1 &w) { return w.m_controller->clock().hours; }
    static QString days(const Window1 &w) { return w.m_controller->clock().days; }
    static void setClock(Window1 &w, const ClockFields &fields, const QString &caption)
    {
        w.m_controller->setClock(fields, caption);
    }

    // The content area, without the menu bar.
    static QWidget *content(const Window1 &w) { return w.m_content; }
    static int contentHeight(const Window1 &w) { return w.m_content->height(); }

    // The menu items, as the application's menu bar holds them.
    static const MenuBar1::Items &menuItems(const Window1 &w) { return w.m_menu; }
};

} // namespace zirvo
