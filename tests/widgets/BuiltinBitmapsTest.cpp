// The built-in bitmaps: their sizes, and pure red only where the background must show.
#include <gtest/gtest.h>

#include <set>

#include "tests/widgets/WidgetFixture.h"
#include "widgets/BuiltinBitmaps.h"
#include "widgets/Drawing.h"

namespace {

using widgets::BitmapId;

// Pure red is the key colour that lets the background show through. So each bitmap in kAllBitmaps
// must load, only the two drop arrows may contain red and must have the drop-arrow size, and every
// other bitmap must have zero red pixels for key replacement to leave it alone.
TEST(BuiltinBitmapsTest, EveryBitmapIsDrawnAndOnlyTheDropArrowsCarryTheKeyColour) {
  for (BitmapId id : widgets::kAllBitmaps) {
    // Tags each failure with the numeric id, so the message names the bitmap that broke the rule.
    SCOPED_TRACE(static_cast<int>(id));
    const QImage image = widgets::BuiltinBitmap(id);
    ASSERT_FALSE(image.isNull());
    const int red = widgettest::CountColor(image, image.rect(), QColor(Qt::red));
    if (id == BitmapId::DropArrow || id == BitmapId::DropArrowKorvo) {
      EXPECT_EQ(image.size(), QSize(widgets::kDropArrowWidth, widgets::kDropArrowHeight));
      EXPECT_GT(red, 0);
    } else {
      EXPECT_EQ(red, 0);
    }
  }
  EXPECT_EQ(widgets::BuiltinBitmap(BitmapId::PreviewHeader).size(), QSize(117, 46));
  // DropArrowFor maps 0 to the plain arrow and 1 to the Korvo arrow.
  EXPECT_EQ(widgets::DropArrowFor(0), BitmapId::DropArrow);
  EXPECT_EQ(widgets::DropArrowFor(1), BitmapId::DropArrowKorvo);
}

TEST(BuiltinBitmapsTest, TheDropArrowsHaveNoBlendedEdgesSoRecolouringLeavesNoFringe) {
  for (BitmapId id : {BitmapId::DropArrow, BitmapId::DropArrowKorvo}) {
    const QImage image = widgets::BuiltinBitmap(id);
    std::set<QRgb> colors;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) colors.insert(image.pixel(x, y));
    }
    // Exactly three distinct pixel values are allowed. Any blended in-between shade would not
    // equal red and would survive recolouring as a visible fringe.
    EXPECT_EQ(colors.size(), 3u) << "red, the arrow's outline and its fill";
    QImage recoloured = image;
    const int replaced = widgets::ReplaceKeyColor(
        recoloured, QRect(0, 0, widgets::kDropArrowWidth, widgets::kDropArrowHeight),
        QColor(1, 2, 3));
    // The number of replaced pixels must equal the red count of the untouched copy, and no red may
    // remain, so the drop-arrow rectangle covers every key pixel.
    EXPECT_EQ(replaced, widgettest::CountColor(image, image.rect(), Qt::red));
    EXPECT_EQ(widgettest::CountColor(recoloured, recoloured.rect(), Qt::red), 0);
  }
}

TEST(BuiltinBitmapsTest, RecolouringStaysInsideItsArea) {
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::red);
  // The 4x3 rectangle holds 12 pixels. (3,2) is its last pixel inside, while (4,2) and (3,3) lie
  // just outside it to the right and below.
  EXPECT_EQ(widgets::ReplaceKeyColor(image, QRect(0, 0, 4, 3), Qt::green), 12);
  EXPECT_EQ(widgettest::Pixel(image, 3, 2), QColor(Qt::green));
  EXPECT_EQ(widgettest::Pixel(image, 4, 2), QColor(Qt::red));
  EXPECT_EQ(widgettest::Pixel(image, 3, 3), QColor(Qt::red));
  // This rectangle overhangs the 10x10 image, and only the 2x2 overlap at (8,8) to (9,9) is
  // counted, so the area is clipped to the image.
  EXPECT_EQ(widgets::ReplaceKeyColor(image, QRect(8, 8, 20, 20), Qt::green), 4);
}

}  // namespace
