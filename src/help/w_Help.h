#pragma once

#include "platform/Window.h"

// The help centre.
class w_Help : public platform::Window {
    Q_OBJECT
public:
    w_Help();
};
