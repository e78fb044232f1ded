#pragma once

#include "Picture.h"

#include <QWidget>

namespace platform {

// Shows a picture, centred, and reports mouse presses on it.
class ImageWell : public QWidget {
    Q_OBJECT
public:
    explicit ImageWell(QWidget *parent = nullptr);

    Picture Image() const { return m_picture; }
    void SetImage(Picture picture);

signals:
    void MouseDown(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Picture m_picture;
};

// A transparent drawing area whose backdrop is a picture drawn at its top left.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget *parent = nullptr);

    Picture Backdrop() const { return m_backdrop; }
    void SetBackdrop(Picture picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Picture m_backdrop;
};

} // namespace platform
