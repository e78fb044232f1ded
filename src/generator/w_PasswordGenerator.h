#pragma once

#include "platform/Window.h"

// The password generator.
class w_PasswordGenerator : public platform::Window {
    Q_OBJECT
public:
    w_PasswordGenerator();
};
