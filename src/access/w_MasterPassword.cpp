#include "w_MasterPassword.h"

namespace {

platform::Window::Design design() {
    platform::Window::Design d;
    d.title = QStringLiteral("Master Password Window");
    d.size = QSize(679, 144);
    d.kind = platform::Window::Kind::Dialog;
    return d;
}

} // namespace

w_MasterPassword::w_MasterPassword() : platform::Window(design()) {}
