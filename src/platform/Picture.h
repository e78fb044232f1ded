#pragma once

#include <QPixmap>

#include <memory>

namespace platform {

// A loaded picture shared by reference; a null pointer means "no picture".
using Picture = std::shared_ptr<const QPixmap>;

// Loads a picture file; no picture when the file is missing or is not a picture.
Picture LoadPicture(const QString &path);

} // namespace platform
