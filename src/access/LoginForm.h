#pragma once

#include "platform/Window.h"

class QLineEdit;
class QPushButton;

namespace platform {
class Label;
class Timer;
} // namespace platform

// The login and lock window: the first window of every run and the one Lock Screen returns to.
class LoginForm : public platform::Window {
    Q_OBJECT
public:
    LoginForm();

    platform::Label *Label3;
    QPushButton *PushButton1;
    QLineEdit *TextField2;
    platform::Label *Label4;
    platform::Label *Label5;
    QPushButton *PushButton2;
    platform::Label *Label1;
    platform::Timer *Timer1;

    void PushButton1_Action();
    void PushButton2_Action();
    void Timer1_Action();

protected:
    void Event_Open() override;

private:
    void cannotOpen();
    bool readMasterPassword();
    void upgradeLegacyPassword(const QString &typed);
};
