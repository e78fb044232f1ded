#pragma once

#include "platform/Window.h"

// The tips of the day.
class InfoWindow : public platform::Window {
    Q_OBJECT
public:
    InfoWindow();
};
