/*
 * Builds the master-password change window and takes it through three steps: the current password
 * is checked against the stored verifier, then a non-blank new one is typed, then the new one is
 * typed again. Every control except the heading starts hidden. Event_Open shows the first row, and
 * each OK that passes shows the next row, moves the default button and the focus there, and
 * disables the controls of the step just passed. Only the last OK touches the database: it writes
 * a verifier of the new password, and once that is committed it replaces Module1::MasterPassword,
 * so later checks use the new one.
 */
#include "w_MasterPassword.h"

#include "app/Module1.h"
#include "mainwindow/Orvalis.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Label.h"
#include "platform/System.h"
#include "store/PasswordVerifier.h"

#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <limits>

namespace {

// The dialog's title, design size and dark background, handed to the base window's constructor.
platform::Window::Design design() {
    platform::Window::Design d;
    d.title = QStringLiteral("Master Password Window");
    d.size = QSize(679, 144);
    d.kind = platform::Window::Kind::Dialog;
    d.background = QColor(0x46, 0x46, 0x46);
    return d;
}

// Labels are bold and white for the dark background, and start hidden; the caller shows each one
// when its step is reached.
platform::Label *whiteLabel(const QString &text) {
    auto *label = new platform::Label(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::white);
    // A passed step still reads, but plainly as done with.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xA0, 0xA0, 0xA0));
    label->setPalette(palette);
    label->SetBold(true);
    label->hide();
    return label;
}

// Password fields mask what is typed, use black text on white whatever the theme, and start hidden
// until their step.
QLineEdit *maskedField() {
    auto *field = new QLineEdit();
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(std::numeric_limits<int>::max()); // Qt's default stops at 32767
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
    field->hide();
    return field;
}

QPushButton *hiddenButton(const QString &caption) {
    auto *button = new QPushButton(caption);
    button->hide();
    return button;
}

} // namespace

// Each row sits at the design's coordinates, with rows 32 pixels apart (y 40, 72, 104), OK at x
// 525 and Cancel at x 597.
w_MasterPassword::w_MasterPassword() : platform::Window(design()) {
    // Opened from the main window, it stays above it; where it stands is the window system's choice.
    SetOwner(platform::OpenInstance<Orvalis>());

    Label1 = whiteLabel(QStringLiteral("Please type current Master Password:"));
    Place(Label1, 10, 40, 259, 20);
    Label2 = whiteLabel(QStringLiteral("Please type NEW Master Password:"));
    Place(Label2, 10, 72, 259, 20);
    TextField1 = maskedField();
    Place(TextField1, 275, 39, 239, 22);
    TextField2 = maskedField();
    Place(TextField2, 275, 71, 239, 22);
    PushButton1 = hiddenButton(QStringLiteral("OK"));
    Place(PushButton1, 525, 38, 60, 21);
    PushButton2 = hiddenButton(QStringLiteral("OK"));
    Place(PushButton2, 525, 71, 60, 21);
    PushButton3 = hiddenButton(QStringLiteral("Cancel"));
    Place(PushButton3, 597, 39, 60, 20);
    Label3 = whiteLabel(QStringLiteral("Please type NEW Master Password:"));
    Place(Label3, 10, 104, 259, 20);
    TextField3 = maskedField();
    Place(TextField3, 275, 103, 239, 22);
    PushButton4 = hiddenButton(QStringLiteral("OK"));
    Place(PushButton4, 525, 103, 60, 20);
    PushButton5 = hiddenButton(QStringLiteral("Cancel"));
    Place(PushButton5, 597, 71, 60, 20);
    PushButton6 = hiddenButton(QStringLiteral("Cancel"));
    Place(PushButton6, 597, 103, 60, 20);
    Label4 = whiteLabel(QStringLiteral("MASTER PASSWORD SCREEN"));
    QFont heading = Label4->font();
    heading.setUnderline(true);
    // The design's sizes were drawn at 72 dpi: its 16 points are 16 pixels, as in the editors.
    heading.setPixelSize(16);
    Label4->setFont(heading);
    Label4->setAlignment(Qt::AlignCenter);
    Label4->show();
    Place(Label4, 158, 7, 355, 20);

    // The labels span x 10 to 269 and the fields start at 275, so right alignment puts each prompt
    // against its field.
    for (platform::Label *row : {Label1, Label2, Label3})
        row->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Return presses the first OK until a passed step moves the default on.
    SetDefaultButton(PushButton1);

    connect(PushButton1, &QPushButton::clicked, this, &w_MasterPassword::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &w_MasterPassword::PushButton2_Action);
    connect(PushButton3, &QPushButton::clicked, this, &w_MasterPassword::PushButton3_Action);
    connect(PushButton4, &QPushButton::clicked, this, &w_MasterPassword::PushButton4_Action);
    connect(PushButton5, &QPushButton::clicked, this, &w_MasterPassword::PushButton5_Action);
    connect(PushButton6, &QPushButton::clicked, this, &w_MasterPassword::PushButton6_Action);
}

// Only the first step is visible on open; the later rows appear as their OKs succeed.
void w_MasterPassword::Event_Open() {
    Label1->show();
    TextField1->show();
    PushButton1->show();
    PushButton3->show();
}

// A wrong password closes the window, so every new try starts again from the first step; only a
// match opens the second row.
void w_MasterPassword::PushButton1_Action() {
    const PasswordVerifier::Match match = PasswordVerifier::Matches(Module1::MasterPassword, TextField1->text());
    if (match == PasswordVerifier::Match::CouldNotCheck) {
        // Nothing was learnt about the password: the step stays, to be tried again. The field is
        // emptied, since the user is sent away from the window.
        TextField1->clear();
        platform::MsgBox(
            QStringLiteral("There is not enough memory to check the password - close other programs and try again"));
        return;
    }
    if (match == PasswordVerifier::Match::No) {
        platform::MsgBox(QStringLiteral("You entered the wrong password"));
        Close();
        return;
    }
    // From here Return presses the second OK, and typing goes to the new-password field.
    Label2->show();
    TextField2->show();
    TextField2->setFocus();
    PushButton2->show();
    SetDefaultButton(PushButton2);
    PushButton5->show();
    for (QWidget *passed : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(TextField1),
                            static_cast<QWidget *>(PushButton1), static_cast<QWidget *>(PushButton3)})
        passed->setEnabled(false);
}

// This step checks only that the new password is not blank; the match with the repeat is checked
// at the last step. A blank entry keeps this step open.
void w_MasterPassword::PushButton2_Action() {
    if (TextField2->text().isEmpty()) {
        platform::MsgBox(QStringLiteral("NEW Master Password cannot be blank"));
        return;
    }
    Label3->show();
    TextField3->show();
    TextField3->setFocus();
    PushButton4->show();
    SetDefaultButton(PushButton4);
    PushButton6->show();
    for (QWidget *passed :
         {static_cast<QWidget *>(Label2), static_cast<QWidget *>(TextField2), static_cast<QWidget *>(PushButton2)})
        passed->setEnabled(false);
}

// Cancel on the first row; the Cancels of the later rows do the same.
void w_MasterPassword::PushButton3_Action() {
    Close();
}

// The two new entries are compared exactly as typed, and a mismatch closes the window, so the
// whole change starts over.
void w_MasterPassword::PushButton4_Action() {
    if (TextField2->text() != TextField3->text()) {
        platform::MsgBox(platform::MessageLines(
            {QStringLiteral("Passwords did not match...."), QStringLiteral("Master Password has not changed")}));
        Close();
        return;
    }
    // Only the verifier is stored; the password itself never reaches the file. Its 64 MiB may not
    // be available; the window then keeps this step and what was typed, so that OK can try again.
    const QString verifier = PasswordVerifier::Make(TextField2->text());
    // An empty result is taken as Make's failure.
    if (verifier.isEmpty()) {
        platform::MsgBox(platform::MessageLines({QStringLiteral("There is not enough memory to save the new password "
                                                                "- close other programs and try again"),
                                                 QStringLiteral("Master Password has not changed")}));
        return;
    }
    // Here too the window keeps this step and what was typed.
    if (!Module1::Db || !Module1::Db->Connect()) {
        platform::MsgBox(QStringLiteral("The database couldn't be opened - nothing was changed"));
        return;
    }

    // committed becomes true only when both the UPDATE and the Commit leave no error; otherwise
    // failure holds the database's message.
    bool committed = false;
    QString failure;
    // The verifier is bound as a text parameter rather than spliced into the SQL. The update
    // targets the row whose Code2 is 1.
    if (auto update = Module1::Db->Prepare(QStringLiteral("UPDATE pass SET mainpwd = ? WHERE Code2 = 1"))) {
        update->BindType(0, platform::PreparedStatement::Type::Text);
        update->Bind(0, verifier);
        update->SQLExecute();
        // Commit runs only after a clean execute, and the second Error check catches a failed
        // commit as well as a failed execute.
        if (!Module1::Db->Error())
            Module1::Db->Commit();
        if (Module1::Db->Error())
            failure = Module1::Db->ErrorMessage();
        else
            committed = true;
    } else {
        failure = Module1::Db->ErrorMessage();
    }
    // On failure neither the stored password nor Module1 changes, and the user sees the database's
    // message.
    if (committed)
        Module1::MasterPassword = verifier; // the next change, lock and login want the new one
    else
        platform::MsgBox(failure);
    // The connection is closed on every path past Connect, since Db stays connected only inside an
    // operation. The window closes whether or not the write succeeded.
    Module1::Db->Close();
    Close();

    if (committed)
        platform::MsgBox(platform::MessageLines(
            {QStringLiteral("OK...Master Password changed."), QStringLiteral("On next login use your new password")}));
}

void w_MasterPassword::PushButton5_Action() {
    Close();
}

void w_MasterPassword::PushButton6_Action() {
    Close();
}
