#pragma once

#include "platform/Window.h"

class QLineEdit;

// A new entry of the telephone sheet.
class w_insert_tab1 : public platform::Window {
    Q_OBJECT
public:
    w_insert_tab1();

    QLineEdit *TextField1;
    QLineEdit *TextField2;
    QLineEdit *TextField3;
    QLineEdit *TextField4;
    QLineEdit *TextField5;
};
