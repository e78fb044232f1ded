#pragma once

#include <QObject>
#include <QTimer>

namespace platform {

// A timer with a period and a mode: off, one shot (then off), or repeating. Changing the period or
// the mode starts the countdown afresh.
class Timer : public QObject {
    Q_OBJECT
public:
    enum class Mode { Off, Single, Multiple };

    explicit Timer(QObject *parent = nullptr);

    int Period() const { return m_period; }
    void SetPeriod(int milliseconds);
    Mode RunMode() const { return m_mode; }
    void SetMode(Mode mode);

    // Runs the action now, as if the period had just elapsed; false when the timer is off.
    bool Fire();

signals:
    void Action();

private:
    void restart();
    void elapsed();

    QTimer m_timer;
    int m_period = 1000;
    Mode m_mode = Mode::Off;
};

} // namespace platform
