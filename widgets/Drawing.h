#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdint>

class QPainter;

namespace widgets {

// The colour of a COLORREF (red in the low byte, then green, then blue).
QColor FromColorRef(uint32_t colorRef);

// The key colour of the built-in bitmaps: their pixels of pure red show the background.
inline constexpr QRgb kKeyColor = 0xFFFF0000;

// A one-pixel 3D frame on `rect`: `topLeft` along the top (all but the last pixel) and the left
// edge (all but the last pixel), `bottomRight` along the right and the bottom edges.
void Draw3dRect(QPainter& painter, const QRect& rect, const QColor& topLeft,
                const QColor& bottomRight);

// A one-pixel line from `from` to `to` (both included); the line must be horizontal or vertical.
void DrawLine(QPainter& painter, QPoint from, QPoint to, const QColor& color);

// Replaces every pure red pixel of `image` inside `area` by `background`; answers how many
// pixels it replaced. The image is converted to 32-bit first when it is not.
int ReplaceKeyColor(QImage& image, const QRect& area, const QColor& background);

}  // namespace widgets
