#include "w_edit_tab0.h"

#include <QLineEdit>

namespace {

platform::Window::Design design() {
    platform::Window::Design d;
    d.title = QStringLiteral("Data Insert Window");
    d.size = QSize(650, 237);
    d.kind = platform::Window::Kind::Dialog;
    return d;
}

} // namespace

w_edit_tab0::w_edit_tab0() : platform::Window(design()) {
    TextField1 = new QLineEdit(this);
    TextField2 = new QLineEdit(this);
    TextField3 = new QLineEdit(this);
    TextField4 = new QLineEdit(this);
    TextField5 = new QLineEdit(this);
}
