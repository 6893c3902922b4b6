/*
 * Small painting helpers: COLORREF conversion, one-pixel frames and lines drawn as filled
 * rectangles, and key-colour replacement in images.
 */
#include "widgets/Drawing.h"

#include <QPainter>

namespace widgets {

QColor FromColorRef(uint32_t colorRef) {
  // 0x00336699 gives red 0x99, green 0x66, blue 0x33.
  return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                static_cast<int>((colorRef >> 16) & 0xFF));
}

void Draw3dRect(QPainter& painter, const QRect& rect, const QColor& topLeft,
                const QColor& bottomRight) {
  if (rect.isEmpty()) return;
  const int x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
  painter.fillRect(QRect(x, y, w - 1, 1), topLeft);
  painter.fillRect(QRect(x, y, 1, h - 1), topLeft);
  // The right and bottom edges run full length, so bottomRight also owns the top-right and
  // bottom-left corners.
  painter.fillRect(QRect(x + w - 1, y, 1, h), bottomRight);
  painter.fillRect(QRect(x, y + h - 1, w, 1), bottomRight);
}

void DrawLine(QPainter& painter, QPoint from, QPoint to, const QColor& color) {
  // A QRect built from two points includes both, and normalized() lets the points come in either
  // order.
  painter.fillRect(QRect(from, to).normalized(), color);
}

int ReplaceKeyColor(QImage& image, const QRect& area, const QColor& background) {
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) {
    image = image.convertToFormat(QImage::Format_RGB32);
  }
  const QRect inside = area.intersected(image.rect());
  const QRgb replacement = background.rgb();
  int replaced = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = inside.left(); x <= inside.right(); ++x) {
      // Only the colour bits are compared, so the alpha byte never matters.
      if ((row[x] & 0x00FFFFFFu) == (kKeyColor & 0x00FFFFFFu)) {
        row[x] = replacement;
        ++replaced;
      }
    }
  }
  return replaced;
}

}  // namespace widgets
