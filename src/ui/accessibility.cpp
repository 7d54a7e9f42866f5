// SPDX-License-Identifier: MIT
#include "ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QLatin1StringView>

namespace zirvo {

namespace {

// Qt calls this with the object's own class name, then each base class's in turn; null passes the
// question on.
QAccessibleInterface *roles(const QString &className, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    // Answers only for the exact class: a subclass with its own meta-object, asked about as
    // "QFrame", gets null here.
    if (!w || className != QLatin1StringView(object->metaObject()->className()))
        return nullptr;
    // Plain top-level widgets come out as a client area, which AT-SPI calls a filler.
    for (const char *window : {"zirvo::AboutWindow", "zirvo::Window2", "zirvo::ConvergenceWindow"}) {
        if (className == QLatin1StringView(window))
            return w->isWindow() ? new QAccessibleWidget(w, QAccessible::Window) : nullptr;
    }
    if (className == u"QFrame") {
        // The cast holds because the meta-object's name was just matched to QFrame.
        const auto shape = static_cast<QFrame *>(w)->frameShape();
        if (shape == QFrame::HLine || shape == QFrame::VLine)
            return new QAccessibleWidget(w, QAccessible::Separator);
    }
    return nullptr;
}

} // namespace

void installAccessibleRoles()
{
    static bool installed = false;
    if (!installed) {
        // Qt asks the factory installed last first, so these roles come before those of earlier
        // ones.
        QAccessible::installFactory(roles);
        installed = true;
    }
}

} // namespace zirvo
