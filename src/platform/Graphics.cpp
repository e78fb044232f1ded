/*
 * Fills rectangles in ForeColor on the painter the context was made with.
 */
#include "Graphics.h"

#include <QPainter>

namespace platform {

void Graphics::FillRect(int x, int y, int width, int height) {
    m_painter->fillRect(x, y, width, height, ForeColor);
}

} // namespace platform
