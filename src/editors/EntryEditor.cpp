#include "EntryEditor.h"

#include "mainwindow/Orvalis.h"
#include "platform/Label.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

platform::Window::Design design(QSize contentSize) {
    platform::Window::Design d;
    d.title = QStringLiteral("Data Insert Window");
    d.size = contentSize;
    d.kind = platform::Window::Kind::Dialog;
    return d;
}

} // namespace

void EntryEditor::SetDesignTextSize(QWidget *control, int size, bool bold) {
    QFont font = control->font();
    font.setPixelSize(size);
    font.setBold(bold);
    control->setFont(font);
}

EntryEditor::EntryEditor(QSize contentSize) : platform::Window(design(contentSize)) {
    // Opened from the main window, an editor stays above it; where it stands is the window system's choice.
    SetOwner(platform::OpenInstance<Orvalis>());
}

platform::Label *EntryEditor::heading(const QString &text, QRect box) {
    auto *label = new platform::Label(text);
    SetDesignTextSize(label, 14, true);
    label->setAlignment(Qt::AlignCenter);
    Place(label, box.left(), box.top(), box.width(), box.height());
    return label;
}

QLineEdit *EntryEditor::field(QRect box) {
    auto *edit = new QLineEdit;
    // Qt's default cap of 32767 characters would cut a longer stored text that an edit window writes back.
    edit->setMaxLength(std::numeric_limits<int>::max());
    QPalette palette = edit->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    edit->setPalette(palette);
    Place(edit, box.left(), box.top(), box.width(), box.height());
    return edit;
}

platform::Label *EntryEditor::fieldLabel(const QString &text, QRect box) {
    auto *label = new platform::Label(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A label set in a wider font than the design's grows away from its field, never into it.
    const int grow = std::max(0, label->fontMetrics().horizontalAdvance(label->text()) - box.width());
    Place(label, box.left() - grow, box.top(), box.width() + grow, box.height());
    return label;
}

QPushButton *EntryEditor::button(const QString &caption, QRect box) {
    auto *push = new QPushButton(caption);
    Place(push, box.left(), box.top(), box.width(), box.height());
    return push;
}

QPushButton *EntryEditor::saveButton(const QString &caption, QRect box) {
    QPushButton *push = button(caption, box);
    connect(push, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    return push;
}

QPushButton *EntryEditor::closeButton(QRect box) {
    QPushButton *push = button(QStringLiteral("Close"), box);
    connect(push, &QPushButton::clicked, this, &EntryEditor::PushButton2_Action);
    return push;
}

void EntryEditor::Event_Open() {
    SetDefaultButton(PushButton1);
    // The design creates Date Entered (or Mobile Phone) after the buttons; Tab must not skip it.
    QWidget *const stops[] = {TextField1, TextField2, TextField3, TextField4, TextField5, PushButton1, PushButton2};
    for (std::size_t i = 1; i < std::size(stops); ++i)
        setTabOrder(stops[i - 1], stops[i]);
}

void EntryEditor::keyPressEvent(QKeyEvent *event) {
    // Return on a focused button presses that button, not the default one; a field hands it on.
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto *push = qobject_cast<QPushButton *>(focusWidget()); push && push->isEnabled() && push->isVisible()) {
            push->click();
            return;
        }
    }
    platform::Window::keyPressEvent(event);
}

void EntryEditor::setFieldTexts(const QStringList &texts) {
    for (int index = 0; index < 5; ++index)
        textField(index)->setText(texts.value(index));
}

void EntryEditor::PushButton2_Action() {
    Close();
}

QLineEdit *EntryEditor::textField(int index) const {
    QLineEdit *const fields[] = {TextField1, TextField2, TextField3, TextField4, TextField5};
    return fields[index];
}
