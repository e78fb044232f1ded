#include "LoginForm.h"

#include "Resources/Resources.h"
#include "mainwindow/MainMenuBar.h"
#include "platform/Label.h"
#include "platform/Timer.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

platform::Window::Design design() {
    platform::Window::Design d;
    d.title = QStringLiteral("Tessary Login Screen");
    d.size = QSize(827, 476);
    d.closeBox = false;
    return d;
}

} // namespace

LoginForm::LoginForm() : platform::Window(design()) {
    SetMenuBarWidget(MainMenuBar::Instance()->CreateWidget(this));
    SetBackdrop(Resources::TESSARYSCREEN());

    Label3 = new platform::Label(QStringLiteral("Master Password:"));
    Place(Label3, 498, 200, 121, 20);
    PushButton1 = new QPushButton(QStringLiteral("Login"));
    Place(PushButton1, 720, 220, 65, 30);
    TextField2 = new QLineEdit();
    TextField2->setEchoMode(QLineEdit::Password);
    Place(TextField2, 497, 224, 204, 22);
    Label4 = new platform::Label();
    Place(Label4, 497, 250, 204, 20);
    Label5 = new platform::Label(QStringLiteral("Default=5079"));
    Label5->SetTextSize(10);
    Place(Label5, 632, 201, 76, 20);
    PushButton2 = new QPushButton(QStringLiteral("Quit"));
    Place(PushButton2, 730, 414, 65, 30);
    Label1 = new platform::Label(QStringLiteral("Version 1.2"));
    Label1->setAlignment(Qt::AlignCenter);
    Place(Label1, 695, 168, 100, 20);
    Timer1 = new platform::Timer(this);
    Timer1->SetPeriod(1000);
    Timer1->SetMode(platform::Timer::Mode::Multiple);
}
