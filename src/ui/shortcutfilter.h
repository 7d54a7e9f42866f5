// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;

namespace zirvo {

// The application-wide key and focus filter of the main window's fields.
//
// A line edit takes Ctrl+X and Ctrl+Z for itself; in the main window those keys are
// Calculate/Pause and Start Over, so they go to the menu even while the focus is in one of its
// fields, and never cut or undo there. Fields of other windows (the file dialogs' names) keep
// their Cut and Undo.
//
// Opening a menu from the keyboard (Alt+E) moves the focus to the menu bar, and a line edit drops
// its selection when it loses the focus that way, so Edit > Copy would find nothing: the filter
// keeps the field and its selection while the menu bar has the focus and gives the selection back
// when the focus returns.
class ShortcutFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The field whose selection the menu bar took, with that selection put back; null when the
    // focus did not go from a field with a selection to the menu bar.
    QLineEdit *fieldBehindMenuBar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QLineEdit> m_field;
    int m_start = -1;
    int m_length = 0;
    QString m_text; // the field's text then: a selection is given back only to the same text
};

} // namespace zirvo
