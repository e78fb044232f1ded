/*
 * Builds and drives the password sheet's extra controls. The Generate button fills the Password
 * field from SuggestionAlphabet, the clipboard tick copies that field and shows it did, and
 * OpenControls dates the Date Entered field. untick resets the tick once the field no longer
 * matches what was copied.
 */
#include "PasswordEditor.h"

#include "Resources/Resources.h"
#include "platform/ImageWell.h"
#include "platform/System.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

// 62 characters: both letter cases and the ten digits, with no punctuation.
const QString PasswordEditor::SuggestionAlphabet =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890");

QPushButton *PasswordEditor::generateButton(QRect box) {
    QPushButton *push = button(QStringLiteral("Generate a Password"), box);
    SetDesignTextSize(push, 11, true);
    connect(push, &QPushButton::clicked, this, &PasswordEditor::PushButton3_Action);
    return push;
}

platform::ImageWell *PasswordEditor::clipboardTick(QRect box) {
    auto *well = new platform::ImageWell;
    well->SetImage(Resources::cbunticked());
    Place(well, box.left(), box.top(), box.width(), box.height());
    connect(well, &platform::ImageWell::MouseDown, this, [this](int x, int y) { ImageWell1_MouseDown(x, y); });
    return well;
}

void PasswordEditor::OpenControls() {
    TextField5_Open();
}

void PasswordEditor::Event_Open() {
    EntryEditor::Event_Open();
    // PushButton3 goes after PushButton2 in the Tab order, so Generate is reached last.
    setTabOrder(PushButton2, PushButton3);
}

void PasswordEditor::untick() {
    ImageWell1->SetImage(Resources::cbunticked());
}

void PasswordEditor::PushButton3_Action() {
    QString suggestion;
    // Each of the 15 characters is drawn on its own from index 0 to 61, so repeats are possible.
    for (int i = 0; i < SuggestionLength; ++i)
        suggestion += SuggestionAlphabet.at(platform::RandomInt(0, SuggestionAlphabet.size() - 1));
    TextField4->setText(suggestion);
}

void PasswordEditor::TextField5_Open() {
    TextField5->setText(QLocale::system().toString(platform::Now(), QLocale::ShortFormat));
}

bool PasswordEditor::ImageWell1_MouseDown(qint64, qint64) {
    const QString password = TextField4->text();
    // An empty Password field copies nothing and leaves the tick as it was.
    if (!password.isEmpty()) {
        platform::SetClipboardSecret(password);
        ImageWell1->SetImage(Resources::cbticked());
    }
    return false;
}
