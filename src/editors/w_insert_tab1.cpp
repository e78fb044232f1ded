/*
 * The telephone sheet's new-entry window; Save Data inserts the fields as a new entry.
 */
#include "w_insert_tab1.h"

#include "store/Sheets.h"

w_insert_tab1::w_insert_tab1()
    : TelephoneEditor(QStringLiteral("Telephone Contacts (New Entry)"), QStringLiteral("Save Data")) {}

void w_insert_tab1::PushButton1_Action() {
    saveNewEntry(TelephoneSheet);
}
