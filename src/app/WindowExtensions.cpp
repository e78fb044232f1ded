/*
 * Passes an opacity on to Qt and ignores a null window.
 */
#include "WindowExtensions.h"

#include <QWidget>

namespace WindowExtensions {

void Opacity(QWidget *window, float alpha) {
    if (window)
        window->setWindowOpacity(double(alpha));
}

} // namespace WindowExtensions
