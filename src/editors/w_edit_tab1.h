#pragma once

#include "TelephoneEditor.h"

// Edits an entry of the telephone sheet.
class w_edit_tab1 : public TelephoneEditor {
    Q_OBJECT
public:
    w_edit_tab1();

    // "Update Data".
    void PushButton1_Action() override;

    // The key of the entry this window shows, set by its opener together with Module1.vorn.
    qint64 EntryKey = 0;
};
