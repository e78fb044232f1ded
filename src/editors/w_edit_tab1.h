#pragma once

#include "TelephoneEditor.h"

// Edits an entry of the telephone sheet.
class w_edit_tab1 : public TelephoneEditor {
    Q_OBJECT
public:
    w_edit_tab1();

    // "Update Data".
    void PushButton1_Action() override;

    // Shows an entry: its five texts in the fields, and its key, which Update Data writes to.
    void ShowEntry(const QStringList &texts, qint64 key);

    // The key of the entry this window shows: each edit window keeps its own, so that both can be open
    // and each writes the entry it shows.
    qint64 EntryKey = 0;
};
