#include "w_Help.h"

namespace {

platform::Window::Design design() {
    platform::Window::Design d;
    d.title = QStringLiteral("Help Centre");
    d.size = QSize(851, 613);
    d.kind = platform::Window::Kind::Document;
    return d;
}

} // namespace

w_Help::w_Help() : platform::Window(design()) {}
