/*
 * The telephone sheet's edit window: Update Data rewrites the entry under the key ShowEntry last
 * stored.
 */
#include "w_edit_tab1.h"

#include "store/Sheets.h"

w_edit_tab1::w_edit_tab1()
    : TelephoneEditor(QStringLiteral("Telephone Contacts (EDIT)"), QStringLiteral("Update Data")) {}

void w_edit_tab1::PushButton1_Action() {
    updateEntry(TelephoneSheet, EntryKey);
}

void w_edit_tab1::ShowEntry(const QStringList &texts, qint64 key) {
    setFieldTexts(texts);
    EntryKey = key;
}
