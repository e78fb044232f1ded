#pragma once

#include "TelephoneEditor.h"

// A new entry of the telephone sheet.
class w_insert_tab1 : public TelephoneEditor {
    Q_OBJECT
public:
    w_insert_tab1();

    // "Save Data".
    void PushButton1_Action() override;
};
