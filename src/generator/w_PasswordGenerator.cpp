#include "w_PasswordGenerator.h"

namespace {

platform::Window::Design design() {
    platform::Window::Design d;
    d.title = QStringLiteral("Password Generator");
    d.size = QSize(422, 277);
    d.kind = platform::Window::Kind::Document;
    return d;
}

} // namespace

w_PasswordGenerator::w_PasswordGenerator() : platform::Window(design()) {}
