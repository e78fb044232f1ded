/*
 * A plain-text, non-selectable QLabel that keeps the text it was given apart from what it draws.
 * It relays enter, leave and press events as signals.
 */
#include "Label.h"

#include <QMouseEvent>

namespace platform {

Label::Label(const QString &text, QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    SetText(text);
}

void Label::SetText(const QString &text) {
    m_text = text;
    QString shown = text;
    // Every trailing CR or LF is dropped: "Total\r\n" is drawn as "Total", while Text() still
    // returns "Total\r\n".
    while (shown.endsWith(u'\r') || shown.endsWith(u'\n'))
        shown.chop(1);
    setText(shown);
}

void Label::SetBold(bool bold) {
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

void Label::SetTextSize(double points) {
    QFont f = font();
    // A size of zero or less leaves the point size as it was.
    if (points > 0)
        f.setPointSizeF(points);
    setFont(f);
}

void Label::enterEvent(QEnterEvent *event) {
    QLabel::enterEvent(event);
    emit MouseEnter();
}

void Label::leaveEvent(QEvent *event) {
    QLabel::leaveEvent(event);
    emit MouseExit();
}

void Label::mousePressEvent(QMouseEvent *event) {
    emit MouseDown(int(event->position().x()), int(event->position().y()));
    QLabel::mousePressEvent(event);
}

} // namespace platform
