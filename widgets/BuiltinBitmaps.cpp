/*
 * Draws the control's built-in pictures in code with QPainter, in two colour sets, and hands them
 * out by id. BuiltinBitmap asks Draw for an id the first time; Draw picks the drawing function and
 * the colour set, and the result is kept for every later request. The band and the band arrow
 * share PaintBand, so the arrow's background matches the band's gradient.
 */
#include "widgets/BuiltinBitmaps.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <map>

#include "widgets/DesignFont.h"
#include "widgets/Drawing.h"

namespace widgets {
namespace {

// The two brands' colours: a dark and a light tone and the tint of the band.
struct Brand {
  QColor dark;
  QColor light;
  QColor tint;
};
const Brand kQuento{QColor(0x1F, 0x4E, 0x9A), QColor(0x5B, 0x8F, 0xD6), QColor(0xE4, 0xEC, 0xF8)};
const Brand kKorvo{QColor(0xC8, 0x5A, 0x00), QColor(0xF5, 0xA6, 0x23), QColor(0xFD, 0xEF, 0xD8)};

// Sizes in pixels; the band arrow is 2 pixels shorter than the band, which BandArrow makes up by
// shifting the band upward.
constexpr int kBannerWidth = 150, kBannerHeight = 24;
constexpr int kBandWidth = 1024, kBandHeight = 30;
constexpr int kBandArrowWidth = 30, kBandArrowHeight = 28;
constexpr int kHeaderWidth = 117, kHeaderHeight = 46;

QImage Blank(int width, int height, const QColor& fill) {
  // Format_RGB32 has no alpha channel, so the fill colour is the opaque background of every
  // picture.
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

QImage Banner(const Brand& brand) {
  QImage image = Blank(kBannerWidth, kBannerHeight, Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, kBannerWidth, 0);
  fill.setColorAt(0, brand.dark);
  fill.setColorAt(1, brand.light);
  painter.fillRect(image.rect(), fill);
  painter.setPen(Qt::white);
  QFont title = MakeDesignFont(QStringLiteral("Verdana"), -15, 700);
  painter.setFont(title);
  painter.drawText(QRect(8, 0, kBannerWidth - 8, kBannerHeight), Qt::AlignVCenter,
                   QStringLiteral("QUENTO"));
  // The subtitle starts 14 pixels after the title's width: the title's 8-pixel left margin plus a
  // 6-pixel gap.
  const int titleWidth = QFontMetrics(title).horizontalAdvance(QStringLiteral("QUENTO"));
  painter.setFont(MakeDesignFont(QStringLiteral("Verdana"), -11, 400));
  painter.drawText(QRect(14 + titleWidth, 0, kBannerWidth, kBannerHeight), Qt::AlignVCenter,
                   QStringLiteral("Pixwerk"));
  return image;
}

// The band's vertical gradient, which the band arrow repeats behind its arrow.
void PaintBand(QPainter& painter, const QRect& area, const Brand& brand) {
  // The gradient is fixed to the band's height in painter coordinates, not to area, so every area
  // shows the same rows of the same ramp.
  QLinearGradient fill(0, 0, 0, kBandHeight);
  fill.setColorAt(0, brand.tint);
  fill.setColorAt(1, Qt::white);
  painter.fillRect(area, fill);
  // A one-pixel line in the light tone along row 0 of the painter's coordinates.
  painter.fillRect(QRect(area.left(), 0, area.width(), 1), brand.light);
}

QImage Band(const Brand& brand) {
  QImage image = Blank(kBandWidth, kBandHeight, Qt::white);
  QPainter painter(&image);
  PaintBand(painter, image.rect(), brand);
  return image;
}

QImage BandArrow(const Brand& brand) {
  QImage image = Blank(kBandArrowWidth, kBandArrowHeight, Qt::white);
  QPainter painter(&image);
  // The arrow stands at the band's bottom edge: its background is the band's lower part.
  painter.translate(0, -(kBandHeight - kBandArrowHeight));
  PaintBand(painter, QRect(0, 0, kBandArrowWidth, kBandHeight), brand);
  // Reset so the arrow's points are image pixels, not band coordinates.
  painter.resetTransform();
  painter.setRenderHint(QPainter::Antialiasing);
  // Downward arrow: shaft from x 11 to 19, head from x 5 to 25, tip at (15, 25).
  const QPolygon arrow({QPoint(11, 4), QPoint(19, 4), QPoint(19, 14), QPoint(25, 14),
                        QPoint(15, 25), QPoint(5, 14), QPoint(11, 14)});
  painter.setPen(QPen(brand.dark, 1));
  painter.setBrush(brand.light);
  painter.drawPolygon(arrow);
  return image;
}

QImage PreviewHeader(const Brand& brand) {
  QImage image = Blank(kHeaderWidth, kHeaderHeight, Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, 0, kHeaderHeight);
  fill.setColorAt(0, brand.light);
  fill.setColorAt(1, brand.dark);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  // Inset by half a pixel with no pen, so the smoothed rounded fill stays inside the 117 x 46
  // image.
  painter.drawRoundedRect(QRectF(0.5, 0.5, kHeaderWidth - 1, kHeaderHeight - 1), 6, 6);
  // A small photograph: a frame with a sun over two hills.
  const QRectF photo(8, 9, 34, 28);
  painter.setBrush(Qt::white);
  painter.drawRect(photo);
  painter.setBrush(brand.tint);
  // Inner picture 3 pixels inside the white frame: from (11, 12), 28 x 22.
  painter.drawRect(photo.adjusted(3, 3, -3, -3));
  painter.setBrush(QColor(0xF5, 0xC5, 0x18));
  painter.drawEllipse(QPointF(32, 17), 3.5, 3.5);
  QPainterPath hills;
  hills.moveTo(11, 34);
  hills.lineTo(20, 22);
  hills.lineTo(26, 29);
  hills.lineTo(31, 25);
  hills.lineTo(39, 34);
  hills.closeSubpath();
  painter.setBrush(brand.dark);
  painter.drawPath(hills);
  painter.setPen(Qt::white);
  painter.setFont(MakeDesignFont(QStringLiteral("Verdana"), -12, 700));
  painter.drawText(QRect(46, 0, kHeaderWidth - 48, kHeaderHeight), Qt::AlignVCenter,
                   QStringLiteral("Vorschau"));
  return image;
}

// Drawn without smoothing, so every pixel is either pure red or one of the arrow's colours.
QImage DropArrow(const Brand& brand) {
  QImage image = Blank(kDropArrowWidth, kDropArrowHeight, QColor(kKeyColor));
  QPainter painter(&image);
  // Arrow pointing right: shaft rows 7 to 13 from x 4 to 30, head rows 2 to 18, tip at (47, 10).
  const QPolygon arrow({QPoint(4, 7), QPoint(30, 7), QPoint(30, 2), QPoint(47, 10), QPoint(30, 18),
                        QPoint(30, 13), QPoint(4, 13)});
  painter.setPen(QPen(brand.dark, 1));
  painter.setBrush(brand.light);
  painter.drawPolygon(arrow);
  return image;
}

// An id outside these cases gives a null QImage, which is cached like any other.
QImage Draw(BitmapId id) {
  switch (id) {
    case BitmapId::Band:
      return Band(kQuento);
    case BitmapId::BandKorvo:
      return Band(kKorvo);
    case BitmapId::BandArrow:
      return BandArrow(kQuento);
    case BitmapId::BandArrowKorvo:
      return BandArrow(kKorvo);
    case BitmapId::Banner:
      return Banner(kQuento);
    case BitmapId::BannerKorvo:
      return Banner(kKorvo);
    case BitmapId::PreviewHeader:
      return PreviewHeader(kQuento);
    case BitmapId::DropArrow:
      return DropArrow(kQuento);
    case BitmapId::DropArrowKorvo:
      return DropArrow(kKorvo);
  }
  return QImage();
}

}  // namespace

QImage BuiltinBitmap(BitmapId id) {
  // Each id is drawn once, on first request, and kept for the program's life; QImage copies share
  // pixels until written.
  static std::map<BitmapId, QImage> drawn;
  auto it = drawn.find(id);
  if (it == drawn.end()) it = drawn.emplace(id, Draw(id)).first;
  return it->second;
}

BitmapId DropArrowFor(int16_t isKorvoUser) {
  // Any nonzero value selects the second colour set.
  return isKorvoUser != 0 ? BitmapId::DropArrowKorvo : BitmapId::DropArrow;
}

}  // namespace widgets
