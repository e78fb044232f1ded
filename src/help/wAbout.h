#pragma once

#include "platform/Window.h"

namespace platform {
class Canvas;
class Label;
} // namespace platform

// The About window: the logo, the product's name, its version and whose work it is.
class wAbout : public platform::Window {
    Q_OBJECT
public:
    wAbout();

    platform::Canvas *Canvas1;
    platform::Label *Label1;
    platform::Label *Label2;
    platform::Label *Label3;
};
