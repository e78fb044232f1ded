#pragma once

#include "PasswordEditor.h"

// Edits an entry of the password sheet.
class w_edit_tab0 : public PasswordEditor {
    Q_OBJECT
public:
    w_edit_tab0();

    // "Update Data".
    void PushButton1_Action() override;

    // Shows an entry: its five texts in the fields, and its key, which Update Data writes to.
    void ShowEntry(const QStringList &texts, qint64 key);

    // The key of the entry this window shows: each edit window keeps its own, so that both can be open
    // and each writes the entry it shows.
    qint64 EntryKey = 0;
};
