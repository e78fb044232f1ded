#pragma once

#include <QColor>

class QPainter;

namespace platform {

// Drawing context handed to paint handlers; (0, 0) is the top left of the area being drawn.
class Graphics {
public:
    Graphics(QPainter *painter, int width, int height) : m_painter(painter), m_width(width), m_height(height) {}

    QColor ForeColor = Qt::black;
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void FillRect(int x, int y, int width, int height);

private:
    QPainter *m_painter;
    int m_width;
    int m_height;
};

} // namespace platform
