/*
 * Builds random passwords. Generate checks the length text and the ticked boxes, draws that many
 * characters from Alphabet and puts them in TextField2. Save to Clipboard copies that text and
 * shows a red "OK saved" that Timer1 later clears. The option controls sit in GroupBox1 but are
 * given the design's window coordinates, which placeInGroup converts.
 */
#include "w_PasswordGenerator.h"

#include "platform/Dialogs.h"
#include "platform/Label.h"
#include "platform/Numbers.h"
#include "platform/System.h"
#include "platform/Timer.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

platform::Window::Design design() {
    platform::Window::Design d;
    d.title = QStringLiteral("Password Generator");
    d.size = QSize(422, 277);
    d.kind = platform::Window::Kind::Document;
    return d;
}

const QString UpperCase = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString LowerCase = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
const QString Digits = QStringLiteral("1234567890");

// The group box's children sit at window positions in the design; Qt places them in the box.
const QPoint GroupOrigin(20, 19);

// Subtracts the box's window position: CheckBox1, designed at (38, 80), lands at (18, 61) inside
// GroupBox1.
void placeInGroup(QWidget *control, QGroupBox *group, int left, int top, int width, int height) {
    control->setParent(group);
    control->setGeometry(left - GroupOrigin.x(), top - GroupOrigin.y(), width, height);
}

} // namespace

w_PasswordGenerator::w_PasswordGenerator() : platform::Window(design()) {
    TextField2 = new QLineEdit;
    Place(TextField2, 26, 193, 262, 22);
    Label2 = new platform::Label(QStringLiteral("New Password"));
    Place(Label2, 26, 168, 120, 20);
    PushButton1 = new QPushButton(QStringLiteral("Save to Clipboard"));
    Place(PushButton1, 26, 237, 150, 20);
    PushButton3 = new QPushButton(QStringLiteral("Generate"));
    Place(PushButton3, 300, 194, 97, 20);
    // Enter in the window presses Generate.
    SetDefaultButton(PushButton3);

    GroupBox1 = new QGroupBox(QStringLiteral("Password Options"));
    Place(GroupBox1, GroupOrigin.x(), GroupOrigin.y(), 377, 137);
    CheckBox1 = new QCheckBox(QStringLiteral("Upper Case Characters?"));
    placeInGroup(CheckBox1, GroupBox1, 38, 80, 203, 20);
    CheckBox2 = new QCheckBox(QStringLiteral("Lower Case Characters?"));
    placeInGroup(CheckBox2, GroupBox1, 38, 104, 203, 20);
    CheckBox3 = new QCheckBox(QStringLiteral("Use Numbers?"));
    placeInGroup(CheckBox3, GroupBox1, 38, 128, 203, 20);
    Label1 = new platform::Label(QStringLiteral("Password Length:"));
    placeInGroup(Label1, GroupBox1, 38, 48, 120, 20);
    // The length starts at 12 and is read again on each Generate press.
    TextField1 = new QLineEdit(QStringLiteral("12"));
    placeInGroup(TextField1, GroupBox1, 159, 46, 41, 22);

    PushButton2 = new QPushButton(QStringLiteral("Close"));
    Place(PushButton2, 318, 237, 79, 20);
    Label3 = new platform::Label;
    QPalette red = Label3->palette();
    red.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
    Label3->setPalette(red);
    Place(Label3, 190, 237, 98, 20);

    // Timer1_Action clears Label3 on each firing; Save to Clipboard switches the timer to a single
    // firing 2000 ms later.
    Timer1 = new platform::Timer(this);
    Timer1->SetPeriod(1000);
    Timer1->SetMode(platform::Timer::Mode::Multiple);

    connect(PushButton1, &QPushButton::clicked, this, &w_PasswordGenerator::PushButton1_Action);
    connect(PushButton3, &QPushButton::clicked, this, &w_PasswordGenerator::PushButton3_Action);
    connect(PushButton2, &QPushButton::clicked, this, &w_PasswordGenerator::PushButton2_Action);
    connect(Timer1, &platform::Timer::Action, this, &w_PasswordGenerator::Timer1_Action);
}

// With upper case and digits only, the result is 36 characters, "A" to "Z" then "1234567890"; with
// all three it is 62. With none ticked it is empty, but PushButton3_Action refuses that case
// before calling this.
QString w_PasswordGenerator::Alphabet(bool upperCase, bool lowerCase, bool digits) {
    QString alphabet;
    if (upperCase)
        alphabet += UpperCase;
    if (lowerCase)
        alphabet += LowerCase;
    if (digits)
        alphabet += Digits;
    return alphabet;
}

// Save to Clipboard.
void w_PasswordGenerator::PushButton1_Action() {
    const QString password = TextField2->text();
    if (password.isEmpty()) {
        platform::MsgBox(QStringLiteral("Generate a password first"));
        return;
    }
    platform::SetClipboardSecret(password);
    // The message stays until Timer1 next fires and Timer1_Action blanks it.
    Label3->SetText(QStringLiteral("OK saved"));
    Timer1->SetPeriod(2000);
    Timer1->SetMode(platform::Timer::Mode::Single);
}

// Generate.
void w_PasswordGenerator::PushButton3_Action() {
    const QString lengthText = TextField1->text();
    // Only an empty field is caught here; text that is not a number goes on to LeadingInteger.
    if (lengthText.isEmpty()) {
        platform::MsgBox(platform::MessageLines(
            {QStringLiteral("You must specify a numeric value"), QStringLiteral("in the Password Length.")}));
        return;
    }
    const bool upper = CheckBox1->isChecked();
    const bool lower = CheckBox2->isChecked();
    const bool digits = CheckBox3->isChecked();
    // This is checked before the length, so an empty alphabet never reaches the drawing loop
    // below.
    if (!upper && !lower && !digits) {
        platform::MsgBox(QStringLiteral("You must tick at least 1 Password Type"));
        return;
    }
    const QString alphabet = Alphabet(upper, lower, digits);

    // Numbers beyond the 64-bit range saturate, so they are refused here too.
    const qint64 length = platform::LeadingInteger(lengthText);
    if (length > MaximumLength) {
        platform::MsgBox(QStringLiteral("The Password Length can be at most %1.").arg(MaximumLength));
        return;
    }

    QString password;
    // A length of zero or below leaves the loop unrun and TextField2 empty; qMax keeps reserve
    // from getting a negative size.
    password.reserve(int(qMax<qint64>(length, 0)));
    for (qint64 i = 1; i <= length; ++i)
        password += alphabet.at(qsizetype(platform::RandomInt(0, alphabet.size() - 1)));
    TextField2->setText(password);
}

// Close.
void w_PasswordGenerator::PushButton2_Action() {
    Close();
}

void w_PasswordGenerator::Timer1_Action() {
    Label3->SetText(QString());
}

void w_PasswordGenerator::Event_Open() {
    // All three boxes are ticked on every opening, whatever they held before.
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(true);
    CheckBox3->setChecked(true);
    // Centred, like the tips and About windows: a window manager would otherwise put it over the
    // main window's menus and toolbar.
    CentreOnMainScreen();
}
