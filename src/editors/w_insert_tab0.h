#pragma once

#include "PasswordEditor.h"

// A new entry of the password sheet.
class w_insert_tab0 : public PasswordEditor {
    Q_OBJECT
public:
    w_insert_tab0();

    // "Save Data".
    void PushButton1_Action() override;
};
