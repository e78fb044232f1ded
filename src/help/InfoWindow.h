#pragma once

#include "platform/Window.h"

class QCheckBox;
class QPushButton;

namespace platform {
class ImageWell;
}

// The tips of the day, and the box that decides whether they open after login.
class InfoWindow : public platform::Window {
    Q_OBJECT
public:
    InfoWindow();

    QCheckBox *CheckBox1;
    QPushButton *PushButton2;
    QPushButton *PushButton3;
    platform::ImageWell *ImageWell1;
    platform::ImageWell *ImageWell2;

    void PushButton2_Action();
    void PushButton3_Action();

protected:
    void Event_Open() override;
    void Event_Close() override;

private:
    void showRandomTip();
    void storeTicked();
};
