#pragma once

#include "platform/Window.h"

// Changes the master password in three steps.
class w_MasterPassword : public platform::Window {
    Q_OBJECT
public:
    w_MasterPassword();
};
