/*
 * The About window: the program's small picture on a canvas above three centred labels for the
 * name, the version and the credit line, all built and placed in the constructor.
 */
#include "wAbout.h"

#include "Resources/Resources.h"
#include "platform/ImageWell.h"
#include "platform/Label.h"

namespace {

platform::Window::Design design() {
    platform::Window::Design d;
    d.title = QStringLiteral("About");
    d.size = QSize(346, 254);
    d.kind = platform::Window::Kind::Document;
    return d;
}

platform::Label *centredLabel(const QString &text) {
    auto *label = new platform::Label(text);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Unlike the tips and generator windows, which centre themselves in Event_Open, this window
// centres itself at the end of the constructor.
wAbout::wAbout() : platform::Window(design()) {
    Canvas1 = new platform::Canvas();
    Canvas1->SetBackdrop(Resources::TessarySMALL());
    Place(Canvas1, 117, 27, 104, 103);
    Label1 = centredLabel(QStringLiteral("Tessary"));
    Label1->SetBold(true);
    // The name is 16-point bold; the other two labels keep the default size.
    Label1->SetTextSize(16);
    Place(Label1, 44, 142, 260, 28);
    Label2 = centredLabel(QStringLiteral("Version 1.2"));
    Place(Label2, 127, 165, 100, 20);
    Label3 = centredLabel(QStringLiteral("© The Tessary authors"));
    Place(Label3, 77, 184, 208, 20);

    // Centred on the main screen, like the other small windows.
    CentreOnMainScreen();
}
