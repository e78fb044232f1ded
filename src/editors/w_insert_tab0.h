#pragma once

#include "platform/Window.h"

class QLineEdit;

// A new entry of the password sheet.
class w_insert_tab0 : public platform::Window {
    Q_OBJECT
public:
    w_insert_tab0();

    QLineEdit *TextField1;
    QLineEdit *TextField2;
    QLineEdit *TextField3;
    QLineEdit *TextField4;
    QLineEdit *TextField5;
};
