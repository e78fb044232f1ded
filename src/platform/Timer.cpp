/*
 * Wraps a coarse QTimer so that expiry, or a call to Fire, emits Action. Setting the period or the
 * mode restarts the countdown.
 */
#include "Timer.h"

namespace platform {

Timer::Timer(QObject *parent) : QObject(parent) {
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::elapsed);
}

void Timer::SetPeriod(int milliseconds) {
    m_period = milliseconds;
    restart();
}

void Timer::SetMode(Mode mode) {
    m_mode = mode;
    restart();
}

bool Timer::Fire() {
    if (m_mode == Mode::Off)
        return false;
    elapsed();
    return true;
}

void Timer::restart() {
    m_timer.stop();
    if (m_mode == Mode::Off)
        return;
    m_timer.setSingleShot(m_mode == Mode::Single);
    m_timer.start(m_period);
}

void Timer::elapsed() {
    if (m_mode == Mode::Single) {
        // The mode turns Off before Action is emitted, so a handler reading RunMode or calling
        // Fire already sees a spent single shot.
        m_mode = Mode::Off;
        m_timer.stop();
    }
    emit Action();
}

} // namespace platform
