#pragma once

#include "platform/Window.h"

class QLineEdit;

// Edits an entry of the telephone sheet.
class w_edit_tab1 : public platform::Window {
    Q_OBJECT
public:
    w_edit_tab1();

    QLineEdit *TextField1;
    QLineEdit *TextField2;
    QLineEdit *TextField3;
    QLineEdit *TextField4;
    QLineEdit *TextField5;

    // The key of the entry this window shows, set by its opener together with Module1.vorn.
    qint64 EntryKey = 0;
};
