/*
 * Loads an image file into a shared, immutable pixmap, or null on failure.
 */
#include "Picture.h"

namespace platform {

Picture LoadPicture(const QString &path) {
    QPixmap pixmap;
    if (!pixmap.load(path))
        return nullptr;
    return std::make_shared<const QPixmap>(std::move(pixmap));
}

} // namespace platform
