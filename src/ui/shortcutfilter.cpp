#include "ui/shortcutfilter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace zirvo {

bool ShortcutFilter::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && qobject_cast<QLineEdit *>(watched)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool ours = (key->key() == Qt::Key_X || key->key() == Qt::Key_Z)
                          && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        if (ours) {
            // Refusing the override lets the shortcut fire; swallowing the press stops a cut
            // or undo when no menu item owns the key.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zirvo
