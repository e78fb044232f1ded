#pragma once

#include "platform/Window.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace platform {
class Label;
class Timer;
} // namespace platform

// The password generator: a random password of the typed length from the ticked character
// classes, copied to the clipboard on request. It keeps nothing between openings.
class w_PasswordGenerator : public platform::Window {
    Q_OBJECT
public:
    w_PasswordGenerator();

    // The longest password Generate makes; a larger length is refused with a message.
    static constexpr qint64 MaximumLength = 1024;

    // The characters a press draws from, for the ticked classes: upper case, then lower case,
    // then digits ("1" to "9", then "0").
    static QString Alphabet(bool upperCase, bool lowerCase, bool digits);

    // Controls, in creation order.
    QLineEdit *TextField2;
    platform::Label *Label2;
    QPushButton *PushButton1;
    QPushButton *PushButton3;
    QGroupBox *GroupBox1;
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;
    QCheckBox *CheckBox3;
    platform::Label *Label1;
    QLineEdit *TextField1;
    QPushButton *PushButton2;
    platform::Label *Label3;
    platform::Timer *Timer1;

    void PushButton1_Action();
    void PushButton3_Action();
    void PushButton2_Action();
    void Timer1_Action();

protected:
    void Event_Open() override;
};
