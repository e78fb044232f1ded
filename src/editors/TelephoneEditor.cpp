/*
 * Lays out the telephone sheet's 600 by 254 window: five fields start at x 171 and are 409 wide,
 * each label ends at x 159 beside its field, Close sits at the top right and PushButton1 sits
 * under the last field.
 */
#include "TelephoneEditor.h"

TelephoneEditor::TelephoneEditor(const QString &headingText, const QString &saveCaption)
    : EntryEditor(QSize(600, 254)) {
    Label1 = heading(headingText, {124, 25, 352, 20});
    TextField1 = field({171, 59, 409, 22});
    TextField2 = field({171, 89, 409, 22});
    TextField3 = field({171, 119, 409, 22});
    TextField4 = field({171, 148, 409, 22});
    Label2 = fieldLabel(QString::fromLatin1(TelephoneFieldLabels[0]), {19, 59, 140, 22});
    Label3 = fieldLabel(QString::fromLatin1(TelephoneFieldLabels[1]), {11, 88, 148, 23});
    Label4 = fieldLabel(QString::fromLatin1(TelephoneFieldLabels[2]), {39, 118, 120, 23});
    Label5 = fieldLabel(QString::fromLatin1(TelephoneFieldLabels[3]), {39, 147, 120, 23});
    PushButton1 = saveButton(saveCaption, {423, 210, 156, 30});
    PushButton2 = closeButton({500, 20, 80, 30});
    TextField5 = field({171, 179, 409, 22});
    Label6 = fieldLabel(QString::fromLatin1(TelephoneFieldLabels[4]), {39, 179, 120, 23});
}
