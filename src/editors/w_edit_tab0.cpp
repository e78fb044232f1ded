/*
 * Lays out the password sheet's edit window and writes back the entry ShowEntry loaded, under
 * EntryKey; unlike the new-entry window, Date Entered stays editable here.
 */
#include "w_edit_tab0.h"

#include "store/Sheets.h"

w_edit_tab0::w_edit_tab0() : PasswordEditor(QSize(650, 237)) {
    Label1 = heading(QStringLiteral("Tessary (EDIT)"), {218, 20, 250, 20});
    TextField1 = field({195, 59, 428, 22});
    TextField2 = field({195, 89, 428, 22});
    TextField3 = field({195, 119, 428, 22});
    // This field is 273 wide, which leaves room for the Generate button at x 467 beside it.
    TextField4 = field({195, 148, 273, 22});
    Label2 = fieldLabel(QString::fromLatin1(PasswordFieldLabels[0]), {83, 59, 100, 22});
    Label3 = fieldLabel(QString::fromLatin1(PasswordFieldLabels[1]), {63, 89, 120, 23});
    Label4 = fieldLabel(QString::fromLatin1(PasswordFieldLabels[2]), {113, 119, 70, 23});
    Label5 = fieldLabel(QString::fromLatin1(PasswordFieldLabels[3]), {113, 148, 70, 23});
    PushButton1 = saveButton(QStringLiteral("Update Data"), {467, 204, 149, 30});
    PushButton2 = closeButton({543, 20, 80, 30});
    PushButton3 = generateButton({467, 145, 149, 30});
    TextField5 = field({195, 179, 273, 22});
    ImageWell1 = clipboardTick({16, 107, 74, 85});
    Label6 = fieldLabel(QString::fromLatin1(PasswordFieldLabels[4]), {102, 179, 81, 23});
}

void w_edit_tab0::PushButton1_Action() {
    // Writes the five fields to the entry under EntryKey, which stays 0 until ShowEntry sets it.
    updateEntry(PasswordSheet, EntryKey);
}

void w_edit_tab0::ShowEntry(const QStringList &texts, qint64 key) {
    setFieldTexts(texts);
    EntryKey = key;
    untick(); // what the tick copied belongs to the entry shown before
}
