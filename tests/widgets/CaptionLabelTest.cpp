// The caption label's double frame, fill and text.
#include <gtest/gtest.h>

#include "tests/widgets/WidgetFixture.h"
#include "widgets/CaptionLabel.h"
#include "widgets/SystemColors.h"

namespace {

TEST(CaptionLabelTest, DrawsTwoFramesTheFaceAndItsTextAtTheLeft) {
  widgets::CCaptionLabel label(QStringLiteral("Ordner"));
  label.setPalette(widgettest::DistinctPalette());
  label.resize(120, 20);
  const widgets::SystemColors colors = widgets::SystemColors::From(label.palette());
  const QImage image = label.grab().toImage();
  // right and bottom are the last pixel column and row of the 120x20 label.
  const int right = 119, bottom = 19;
  // Each probe pairs a pixel with the colour it must have: light edge at the top-left, button
  // shadow on the bottom row, dark shadow on the row above it and at the top-right, and button
  // face inside.
  struct Probe {
    QPoint at;
    QColor color;
  } probes[] = {
      {{0, 0}, colors.highlight3D},
      {{0, bottom - 2}, colors.highlight3D},
      {{5, bottom}, colors.buttonShadow},
      {{right, bottom}, colors.buttonShadow},
      {{5, bottom - 1}, colors.darkShadow3D},
      {{right, 0}, colors.darkShadow3D},
      {{right - 2, bottom - 3}, colors.buttonFace},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(widgettest::Pixel(image, p.at.x(), p.at.y()), p.color) << p.at.x() << "," << p.at.y();
  }
  // Dark pixels inside the frame mark the text, and its left edge must fall 5 to 7 pixels from the
  // label's edge.
  const QRect text = widgettest::BoundsOfDark(image, QRect(1, 1, 118, 16));
  ASSERT_FALSE(text.isNull());
  EXPECT_GE(text.left(), 5);
  EXPECT_LE(text.left(), 7);
}

}  // namespace
