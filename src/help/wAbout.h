#pragma once

#include "platform/Window.h"

// The About window.
class wAbout : public platform::Window {
    Q_OBJECT
public:
    wAbout();
};
