#include "InfoWindow.h"

namespace {

platform::Window::Design design() {
    platform::Window::Design d;
    d.title = QStringLiteral("Tips Of The Day");
    d.size = QSize(600, 400);
    d.kind = platform::Window::Kind::Document;
    return d;
}

} // namespace

InfoWindow::InfoWindow() : platform::Window(design()) {}
