#include "LoginForm.h"

#include "Resources/Resources.h"
#include "app/Module1.h"
#include "app/Preferences.h"
#include "editors/EditWindows.h"
#include "help/InfoWindow.h"
#include "maintenance/Restore.h"
#include "mainwindow/MainMenuBar.h"
#include "mainwindow/Orvalis.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Label.h"
#include "platform/Sound.h"
#include "platform/System.h"
#include "platform/Timer.h"
#include "store/EntriesDatabase.h"
#include "store/PasswordVerifier.h"

#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace {

platform::Window::Design design() {
    platform::Window::Design d;
    d.title = QStringLiteral("Tessary Login Screen");
    d.size = QSize(827, 476);
    d.closeBox = false;
    return d;
}

} // namespace

LoginForm::LoginForm(Ends ends) : platform::Window(design()), m_ends(ends) {
    SetMenuBarWidget(MainMenuBar::Instance()->CreateWidget(this));
    SetBackdrop(Resources::TESSARYSCREEN());

    Label3 = new platform::Label(QStringLiteral("Master Password:"));
    Place(Label3, 498, 200, 121, 20);
    PushButton1 = new QPushButton(QStringLiteral("Login"));
    Place(PushButton1, 720, 220, 65, 30);
    TextField2 = new QLineEdit();
    TextField2->setEchoMode(QLineEdit::Password);
    TextField2->setMaxLength(std::numeric_limits<int>::max()); // Qt's default stops at 32767
    QPalette field = TextField2->palette();
    field.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    field.setColor(QPalette::Text, QColor(0x00, 0x00, 0x00));
    TextField2->setPalette(field);
    Place(TextField2, 497, 224, 204, 22);
    Label4 = new platform::Label();
    Place(Label4, 497, 250, 204, 20);
    Label5 = new platform::Label(QStringLiteral("Default=") + EntriesDatabase::DefaultMasterPassword());
    // The design's sizes were drawn at 72 dpi: its 10 points are 10 pixels, as in the editors.
    QFont hint = Label5->font();
    hint.setPixelSize(10);
    Label5->setFont(hint);
    // The design's 76 pixels hold the hint for a four-digit default password; a longer one (a build
    // setting) widens it rightwards over the empty card, one pixel shorter to clear the Login button.
    const int hintWidth = std::clamp(Label5->fontMetrics().horizontalAdvance(Label5->text()) + 4, 76, 150);
    const int loginLeft = 720;
    Place(Label5, 632, 201, hintWidth, 632 + hintWidth > loginLeft ? 19 : 20);
    PushButton2 = new QPushButton(QStringLiteral("Quit"));
    Place(PushButton2, 730, 414, 65, 30);
    Label1 = new platform::Label(QStringLiteral("Version 1.2"));
    Label1->setAlignment(Qt::AlignCenter);
    Place(Label1, 695, 168, 100, 20);
    Timer1 = new platform::Timer(this);
    Timer1->SetPeriod(1000);
    Timer1->SetMode(platform::Timer::Mode::Multiple);

    setTabOrder(PushButton1, TextField2);
    setTabOrder(TextField2, PushButton2);

    connect(PushButton1, &QPushButton::clicked, this, &LoginForm::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &LoginForm::PushButton2_Action);
    connect(Timer1, &platform::Timer::Action, this, &LoginForm::Timer1_Action);
}

void LoginForm::Event_Open() {
    Module1::Db = EntriesDatabase::NewDatabaseObject();
    SetDefaultButton(PushButton1);

    if (!readMasterPassword()) {
        if (m_ends == Ends::StartUp) {
            cannotOpen();
            return;
        }
        cannotReadAtLock();
    }
    Label5->setVisible(PasswordVerifier::Matches(Module1::MasterPassword, EntriesDatabase::DefaultMasterPassword()) ==
                       PasswordVerifier::Match::Yes);

    TextField2->setFocus();

    CentreOnMainScreen();
    // On a screen too small for it, the whole window still shows and Quit stays in reach.
    HoldInside(platform::MainScreenArea());
}

// Without a database the program can only end, or put a backup in place and then end.
void LoginForm::cannotOpen() {
    // A file that another program holds locked is whole: a restore would destroy it.
    if (Module1::Db->ErrorIsBusy()) {
        platform::MsgBox(
            QStringLiteral("The database is in use by another program - close it and start Tessary again"));
        Close();
        platform::Quit(0);
        return;
    }
    platform::MsgBox(QStringLiteral("The database couldn't be opened or has been moved - Please restore from backup"));
    while (platform::MsgBoxYesNo(QStringLiteral("Restore a backup now?"))) {
        // A restore that put a backup in place has ended the program with its own message.
        if (RestoreDatabase()) {
            Close();
            return;
        }
    }
    Close();
    platform::Quit(0);
}

// Ending the program, or a restore (which ends it), would discard the entry windows Lock Screen hid:
// the user is told and the window stays, to try again once the file is free or back in place.
void LoginForm::cannotReadAtLock() {
    platform::MsgBox(
        Module1::Db->ErrorIsBusy()
            ? QStringLiteral("The database is in use by another program - close it and try again")
            : QStringLiteral("The database couldn't be opened or has been moved - Please restore from backup"));
}

// A file without its master password row, or with a damaged page, counts as one that cannot be
// opened; so does a master password no typed one can match (empty, or a verifier that is not one),
// which only a damaged or hand-made file holds.
bool LoginForm::readMasterPassword() {
    if (!Module1::Db->Connect())
        return false;
    bool found = false;
    if (EntriesDatabase::IsIntact(*Module1::Db)) {
        const auto records = Module1::Db->SQLSelect(QStringLiteral("SELECT mainpwd FROM pass"));
        if (records && !records->Eof() && !Module1::Db->Error()) {
            Module1::MasterPassword = records->Field(QStringLiteral("mainpwd"));
            found = PasswordVerifier::IsUsable(Module1::MasterPassword);
        }
    }
    Module1::Db->Close();
    return found;
}

void LoginForm::PushButton1_Action() {
    if (IsClosed())
        return;
    const QString typed = TextField2->text();
    // The file may have been taken, freed or changed since the lock: what it holds now decides.
    if (m_ends == Ends::Lock && !readMasterPassword()) {
        TextField2->clear();
        cannotReadAtLock();
        TextField2->setFocus();
        return;
    }
    const PasswordVerifier::Match match = PasswordVerifier::Matches(Module1::MasterPassword, typed);
    if (match == PasswordVerifier::Match::CouldNotCheck) {
        // Nothing was learnt about the password, so no lock-out. The field is emptied all the same:
        // the user is sent away to close programs, and nobody else should find it ready to log in.
        TextField2->clear();
        platform::MsgBox(
            QStringLiteral("There is not enough memory to check the password - close other programs and try again"));
        TextField2->setFocus();
        return;
    }
    if (match == PasswordVerifier::Match::Yes) {
        if (!PasswordVerifier::IsVerifier(Module1::MasterPassword))
            upgradeLegacyPassword(typed);
        TextField2->clear();
        if (const auto sound = Resources::lock())
            sound->Play();
        Close();
        openMainWindow();
        return;
    }

    Label4->SetText(QStringLiteral("Wrong Password - Try Again?"));
    PushButton1->setEnabled(false);
    Timer1->SetPeriod(3000);
    Timer1->SetMode(platform::Timer::Mode::Single);
    TextField2->clear();
    TextField2->setFocus();
}

// Every window that opens is shown first, none taking the focus; then one window takes it, once.
void LoginForm::openMainWindow() {
    Orvalis *main = platform::ImplicitInstance<Orvalis>();
    platform::Window *focus = EditWindows::ShowHidden(main);
    if (Module1::PrefsTipsTicked == 0) {
        focus->Activate();
        return;
    }
    InfoWindow *tips = platform::ImplicitInstance<InfoWindow>();
    tips->Show();
    // Closed from the keyboard or its button, the tips window hands the focus back to where it was.
    connect(tips, &platform::Window::Closed, focus, [tips, focus] {
        if (tips->isActiveWindow())
            focus->Activate();
    });
}

// An older file keeps the master password as text; once it has been typed correctly it is
// replaced by its verifier. A failure leaves the old row, to be tried again at the next login.
void LoginForm::upgradeLegacyPassword(const QString &typed) {
    const QString verifier = PasswordVerifier::Make(typed);
    if (verifier.isEmpty() || !Module1::Db->Connect())
        return;
    if (auto update = Module1::Db->Prepare(QStringLiteral("UPDATE pass SET mainpwd = ? WHERE Code2 = 1"))) {
        update->BindType(0, platform::PreparedStatement::Type::Text);
        update->Bind(0, verifier);
        update->SQLExecute();
        if (!Module1::Db->Error()) {
            Module1::Db->Commit();
            if (!Module1::Db->Error())
                Module1::MasterPassword = verifier;
        }
    }
    Module1::Db->Close();
}

void LoginForm::PushButton2_Action() {
    platform::EmptyClipboard();
    // Written once every other window has had its close; entry windows hidden by Lock Screen go unsaved.
    platform::Quit(0, [] { Preferences::Write(); });
}

void LoginForm::Timer1_Action() {
    Label4->SetText(QString());
    PushButton1->setEnabled(true);
}
