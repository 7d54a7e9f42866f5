// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QToolButton;

namespace zirvo {

// Two stacked arrow buttons that step a value up and down; each click emits up() or down(),
// and holding a button repeats. From the keyboard, Up and Down step while it has the focus, which
// a frame around both buttons shows.
class LittleArrows : public QWidget {
    Q_OBJECT
public:
    explicit LittleArrows(QWidget *parent = nullptr);

    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

signals:
    void up();
    void down();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QToolButton *m_up;
    QToolButton *m_down;
};

} // namespace zirvo
