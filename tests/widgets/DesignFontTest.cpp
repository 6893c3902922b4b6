// The panels' fonts: negative heights are pixel sizes, positive ones cell heights.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "widgets/DesignFont.h"

namespace {

TEST(DesignFontTest, NegativeHeightsArePixelSizesAndPositiveOnesTheLineHeight) {
  // A negative height becomes a pixel size of its magnitude, so -14 gives 14 pixels.
  for (int height : {-11, -14, -20}) {
    SCOPED_TRACE(height);
    const QFont font = widgets::MakeDesignFont(QStringLiteral("Verdana"), height, 400);
    EXPECT_EQ(font.pixelSize(), -height);
  }
  for (int height : {1, 12, 16, 24, 32767}) {
    SCOPED_TRACE(height);
    const QFont font = widgets::MakeDesignFont(QStringLiteral("Verdana"), height, 400);
    // At pixel size 1 no smaller font exists, so the fit checks below would prove nothing.
    if (font.pixelSize() == 1) continue;  // nothing smaller exists
    EXPECT_GT(QFontMetrics(font).height(), 0);
    // A positive height limits the line height. The font's line height must fit within it, while
    // one pixel larger must exceed it or measure nothing, so the chosen size is the largest that
    // fits.
    EXPECT_LE(QFontMetrics(font).height(), height);
    QFont larger = font;
    larger.setPixelSize(font.pixelSize() + 1);
    const int largerHeight = QFontMetrics(larger).height();
    EXPECT_TRUE(largerHeight > height || largerHeight <= 0) << "the largest size that fits";
  }
  const QFont bold = widgets::MakeDesignFont(widgets::kBoldFont);
  // kBoldFont must resolve to 11-pixel bold Verdana.
  EXPECT_EQ(bold.pixelSize(), 11);
  EXPECT_EQ(bold.weight(), QFont::Bold);
  EXPECT_EQ(bold.family(), QStringLiteral("Verdana"));
  // A height of 0 falls back to kDefaultFontPixelSize.
  EXPECT_EQ(widgets::MakeDesignFont(QStringLiteral("Verdana"), 0, 400).pixelSize(),
            widgets::MakeDesignFont(QStringLiteral("Verdana"), widgets::kDefaultFontPixelSize, 400)
                .pixelSize());
}

}  // namespace
