// SPDX-License-Identifier: MIT
#pragma once
// A repeating timer that keeps "one firing every N ms" on an absolute schedule. A plain QTimer
// restarts its interval after each slot and so fires ~10% too rarely at 1 ms; this one aims at
// fixed deadlines and catches up a bounded number of missed firings, each a whole timeout().
// Stopping it or changing its interval starts a new schedule: nothing is caught up across either.

#include <QObject>
#include <QTimer>
#include <chrono>

namespace zirvo {

class PacedTimer : public QObject {
    Q_OBJECT
public:
    explicit PacedTimer(QObject *parent = nullptr);

    int interval() const { return m_intervalMs; }
    void setInterval(int ms);
    bool isActive() const { return m_active; }
    void start();
    void stop();

    // After the event loop was held up, one wake-up delivers the firing that is due and makes up
    // at most this many missed ones; the rest are let go.
    static constexpr int kMaxCatchUp = 10;

signals:
    void timeout();

private:
    void arm();
    void fire();

    using Clock = std::chrono::steady_clock;
    QTimer m_timer; // a child, so that a look through the owner's object tree finds it
    Clock::time_point m_next;
    int m_intervalMs = 0;
    bool m_active = false;
    unsigned m_generation = 0; // changes at every start, stop and interval change
};

} // namespace zirvo
