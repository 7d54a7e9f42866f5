#pragma once

#include <QObject>

namespace zirvo {

// A line edit takes Ctrl+X and Ctrl+Z for itself; in this program those keys are Calculate/Pause
// and Start Over, so they go to the menu even while the focus is in a field, and never cut or undo.
class ShortcutFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace zirvo
