// SPDX-License-Identifier: MIT
#pragma once

#include <QBasicTimer>
#include <QWidget>

namespace zirvo {

// A busy spinner. It animates only while it is visible: hidden, it wakes up no timer at all.
class ChasingArrows : public QWidget {
    Q_OBJECT
public:
    explicit ChasingArrows(QWidget *parent = nullptr);

    bool isAnimating() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_timer;
    int m_phase = 0;
};

} // namespace zirvo
