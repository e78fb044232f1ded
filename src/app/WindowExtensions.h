#pragma once

class QWidget;

namespace WindowExtensions {

// Sets how opaque a window is: 1.0 fully opaque, 0.0 fully transparent. Passed on unclamped.
void Opacity(QWidget *window, float alpha);

} // namespace WindowExtensions
