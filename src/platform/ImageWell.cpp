/*
 * Two picture widgets that repaint when given a new picture and paint nothing without one.
 * ImageWell draws its picture centred and reports presses. Canvas draws its backdrop at the top
 * left over a see-through background.
 */
#include "ImageWell.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform {

ImageWell::ImageWell(QWidget *parent) : QWidget(parent) {}

void ImageWell::SetImage(Picture picture) {
    m_picture = std::move(picture);
    update();
}

void ImageWell::paintEvent(QPaintEvent *) {
    if (!m_picture)
        return;
    QPainter painter(this);
    // Shrunk to fit while keeping its shape, never enlarged: 400×200 in a 100×100 widget becomes
    // 100×50 at (0, 25), and 200×100 in a 1000×1000 widget stays 200×100 at (400, 450).
    const QSize size = m_picture->size().scaled(this->size(), Qt::KeepAspectRatio).boundedTo(m_picture->size());
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, *m_picture);
}

void ImageWell::mousePressEvent(QMouseEvent *event) {
    emit MouseDown(int(event->position().x()), int(event->position().y()));
    event->accept();
}

Canvas::Canvas(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void Canvas::SetBackdrop(Picture picture) {
    m_backdrop = std::move(picture);
    update();
}

void Canvas::paintEvent(QPaintEvent *) {
    if (!m_backdrop)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, *m_backdrop);
}

} // namespace platform
