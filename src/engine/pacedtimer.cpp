// SPDX-License-Identifier: MIT
#include "engine/pacedtimer.h"

#include <algorithm>

namespace zirvo {

PacedTimer::PacedTimer(QObject *parent) : QObject(parent), m_timer(this)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PacedTimer::fire);
}

void PacedTimer::setInterval(int ms)
{
    m_intervalMs = std::max(ms, 0);
    if (m_active)
        start();
}

void PacedTimer::start()
{
    m_active = true;
    ++m_generation;
    m_next = Clock::now() + std::chrono::milliseconds(m_intervalMs);
    arm();
}

void PacedTimer::stop()
{
    m_active = false;
    ++m_generation;
    m_timer.stop();
}

void PacedTimer::arm()
{
    using namespace std::chrono;
    const auto wait = duration_cast<microseconds>(m_next - Clock::now()).count();
    // Round up: firing a little late is made good by the catch-up, firing early would spin.
    m_timer.start(int(std::max<long long>(0, (wait + 999) / 1000)));
}

void PacedTimer::fire()
{
    const unsigned generation = m_generation;
    const auto period = std::chrono::milliseconds(std::max(m_intervalMs, 1));
    int madeUp = 0;
    do {
        emit timeout();
        if (!m_active || generation != m_generation)
            return; // a slot stopped or restarted the timer: its schedule rules now
        m_next += period;
    } while (m_next <= Clock::now() && madeUp++ < kMaxCatchUp);
    const auto now = Clock::now();
    if (m_next <= now)
        m_next = now + period; // too far behind: let the missed firings go
    arm();
}

} // namespace zirvo
