#include "wAbout.h"

namespace {

platform::Window::Design design() {
    platform::Window::Design d;
    d.title = QStringLiteral("About");
    d.size = QSize(346, 254);
    d.kind = platform::Window::Kind::Document;
    return d;
}

} // namespace

wAbout::wAbout() : platform::Window(design()) {}
