/*
 * The password sheet's new-entry window: Save Data inserts the five fields as a new entry and
 * closes the window.
 */
#include "w_insert_tab0.h"

#include "store/Sheets.h"

#include <QLineEdit>

w_insert_tab0::w_insert_tab0() : PasswordEditor(QSize(650, 254)) {
    Label1 = heading(QStringLiteral("Tessary (New Entry)"), {219, 20, 250, 20});
    TextField1 = field({196, 59, 428, 22});
    TextField2 = field({196, 89, 428, 22});
    TextField3 = field({196, 119, 428, 22});
    TextField4 = field({196, 148, 273, 22});
    Label2 = fieldLabel(QString::fromLatin1(PasswordFieldLabels[0]), {84, 59, 100, 22});
    Label3 = fieldLabel(QString::fromLatin1(PasswordFieldLabels[1]), {64, 89, 120, 23});
    Label4 = fieldLabel(QString::fromLatin1(PasswordFieldLabels[2]), {114, 119, 70, 23});
    Label5 = fieldLabel(QString::fromLatin1(PasswordFieldLabels[3]), {114, 148, 70, 23});
    PushButton1 = saveButton(QStringLiteral("Save Data"), {467, 213, 156, 30});
    PushButton2 = closeButton({544, 20, 80, 30});
    PushButton3 = generateButton({475, 145, 149, 30});
    TextField5 = field({196, 179, 273, 22});
    // The field still holds the date TextField5_Open writes, and saveNewEntry reads all five
    // fields, so that date is saved with the entry.
    TextField5->setEnabled(false); // a new entry is dated when its window is created
    Label6 = fieldLabel(QString::fromLatin1(PasswordFieldLabels[4]), {84, 179, 100, 23});
    ImageWell1 = clipboardTick({16, 107, 74, 85});
}

void w_insert_tab0::PushButton1_Action() {
    saveNewEntry(PasswordSheet);
}
