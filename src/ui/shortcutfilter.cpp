// SPDX-License-Identifier: MIT
#include "ui/shortcutfilter.h"

#include "ui/mainwindow/window1.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>

namespace zirvo {

namespace {

// window() climbs to the top-level ancestor, so a field in a dialog yields the dialog and fails
// the cast even when the dialog's parent is the main window.
bool inMainWindow(const QWidget *w)
{
    return qobject_cast<const Window1 *>(w->window()) != nullptr;
}

} // namespace

QLineEdit *ShortcutFilter::fieldBehindMenuBar()
{
    // m_field is a QPointer and turns null by itself if the field is destroyed while the menu bar
    // has the focus.
    if (!m_field || !qobject_cast<QMenuBar *>(QApplication::focusWidget()))
        return nullptr;
    if (m_field->text() != m_text)
        return nullptr;
    m_field->setSelection(m_start, m_length);
    return m_field;
}

bool ShortcutFilter::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field)
        return QObject::eventFilter(watched, event);

    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && inMainWindow(field)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked out and the rest must equal Ctrl alone, so Ctrl+Shift+Z still
        // reaches the field.
        const bool ours = (key->key() == Qt::Key_X || key->key() == Qt::Key_Z) &&
                          (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        if (ours) {
            // Refusing the override lets the shortcut fire; swallowing the press stops a cut
            // or undo when no menu item owns the key.
            event->ignore();
            return true;
        }
    } else if (type == QEvent::FocusOut) {
        // Seen before the field drops its selection.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::MenuBarFocusReason && field->hasSelectedText()) {
            m_field = field;
            m_start = field->selectionStart();
            m_length = int(field->selectedText().size());
            m_text = field->text();
        } else {
            // Losing the focus for another reason, or without a selection, forgets an earlier
            // field, so an old selection cannot come back.
            m_field = nullptr;
        }
    } else if (type == QEvent::FocusIn && field == m_field) {
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::MenuBarFocusReason && field->text() == m_text)
            field->setSelection(m_start, m_length);
        // Forgotten whatever brought the focus back: a return for another reason leaves the
        // selection as it is.
        m_field = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zirvo
