#pragma once

#include "platform/Window.h"

class QLineEdit;
class QPushButton;

namespace platform {
class Label;
}

// Changes the master password in three steps: the current one, the new one, the new one again.
// Each passed step is disabled; the only way back is to close the window and start over.
class w_MasterPassword : public platform::Window {
    Q_OBJECT
public:
    w_MasterPassword();

    // Controls, in creation (and tab) order.
    platform::Label *Label1;
    platform::Label *Label2;
    QLineEdit *TextField1;
    QLineEdit *TextField2;
    QPushButton *PushButton1;
    QPushButton *PushButton2;
    QPushButton *PushButton3;
    platform::Label *Label3;
    QLineEdit *TextField3;
    QPushButton *PushButton4;
    QPushButton *PushButton5;
    QPushButton *PushButton6;
    platform::Label *Label4;

    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    void PushButton4_Action();
    void PushButton5_Action();
    void PushButton6_Action();

protected:
    void Event_Open() override;
};
