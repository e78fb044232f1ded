/*
 * The tips window: ImageWell1 shows a fixed banner and ImageWell2 a tip picked at random, on
 * opening and on each Next Tip. CheckBox1 mirrors Module1::PrefsTipsTicked: it is read on opening
 * and written back both by the Close button and by Event_Close.
 */
#include "InfoWindow.h"

#include "Resources/Resources.h"
#include "app/Module1.h"
#include "platform/ImageWell.h"
#include "platform/System.h"

#include <QCheckBox>
#include <QPushButton>

#include <array>

namespace {

platform::Window::Design design() {
    platform::Window::Design d;
    d.title = QStringLiteral("Tips Of The Day");
    d.size = QSize(600, 400);
    d.kind = platform::Window::Kind::Document;
    return d;
}

} // namespace

InfoWindow::InfoWindow() : platform::Window(design()) {
    CheckBox1 = new QCheckBox(QStringLiteral("Show tips on startup"));
    Place(CheckBox1, 20, 360, 184, 20);
    PushButton2 = new QPushButton(QStringLiteral("Next Tip"));
    Place(PushButton2, 390, 355, 98, 26);
    PushButton3 = new QPushButton(QStringLiteral("Close"));
    Place(PushButton3, 500, 354, 80, 26);
    ImageWell1 = new platform::ImageWell();
    ImageWell1->SetImage(Resources::didyouknow());
    Place(ImageWell1, 20, 14, 560, 121);
    ImageWell2 = new platform::ImageWell();
    Place(ImageWell2, 20, 141, 560, 195);

    // Enter closes the window rather than drawing another tip.
    SetDefaultButton(PushButton3);

    connect(PushButton2, &QPushButton::clicked, this, &InfoWindow::PushButton2_Action);
    connect(PushButton3, &QPushButton::clicked, this, &InfoWindow::PushButton3_Action);
}

void InfoWindow::Event_Open() {
    // Only the value 1 ticks the box; any other value leaves it unticked.
    CheckBox1->setChecked(Module1::PrefsTipsTicked == 1);

    CentreOnMainScreen();

    showRandomTip();
}

void InfoWindow::Event_Close() {
    storeTicked();
}

void InfoWindow::PushButton2_Action() {
    showRandomTip();
}

void InfoWindow::PushButton3_Action() {
    // The choice is stored before Close; Event_Close stores it as well, with the same value.
    storeTicked();
    Close();
}

// Every draw stands alone: the same tip may come twice in a row.
void InfoWindow::showRandomTip() {
    // All 17 pictures are fetched on each draw; an index from 0 to 16 covers every one of them.
    const std::array<platform::Picture, 17> tips = {
        Resources::tip1(),  Resources::tip2(),  Resources::tip3(),  Resources::tip4(),  Resources::tip5(),
        Resources::tip6(),  Resources::tip7(),  Resources::tip8(),  Resources::tip9(),  Resources::tip10(),
        Resources::tip11(), Resources::tip12(), Resources::tip13(), Resources::tip14(), Resources::tip15(),
        Resources::tip16(), Resources::tip17()};
    ImageWell2->SetImage(tips[std::size_t(platform::RandomInt(0, 16))]);
}

void InfoWindow::storeTicked() {
    // Writes 1 for ticked and 0 otherwise, the values Event_Open reads back.
    Module1::PrefsTipsTicked = CheckBox1->isChecked() ? 1 : 0;
}
