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
    // What a correct password ends: the start of the program, or a Lock Screen, which has windows
    // to give back and so never ends the program when the database cannot be read.
    enum class Ends { StartUp, Lock };
    explicit LoginForm(Ends ends = Ends::StartUp);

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
    void cannotReadAtLock();
    bool readMasterPassword();
    void openMainWindow();
    void upgradeLegacyPassword(const QString &typed);

    Ends m_ends;
};
