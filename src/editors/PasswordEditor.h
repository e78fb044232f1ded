#pragma once

#include "EntryEditor.h"

namespace platform {
class ImageWell;
}

// The two editors of the password sheet: besides the fields they suggest a password, copy the
// password to the clipboard and date a new entry.
class PasswordEditor : public EntryEditor {
    Q_OBJECT
public:
    QPushButton *PushButton3 = nullptr;
    platform::ImageWell *ImageWell1 = nullptr;

    // "Generate a Password": a fresh 15-character suggestion replaces the Password field.
    void PushButton3_Action();
    // Date Entered starts with the date and time the window was created.
    void TextField5_Open();
    // The clipboard tick: copies a non-empty Password field and shows the tick ticked.
    bool ImageWell1_MouseDown(qint64 x, qint64 y);

    static constexpr int SuggestionLength = 15;
    static const QString SuggestionAlphabet;

protected:
    using EntryEditor::EntryEditor;

    QPushButton *generateButton(QRect box);
    platform::ImageWell *clipboardTick(QRect box);
    // The tick no longer tells what is on the clipboard.
    void untick();

    void OpenControls() override;
    void Event_Open() override;
};
