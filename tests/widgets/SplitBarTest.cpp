// The split bar: the dragged share and its bounds, the report to the parent, the frame.
#include <gtest/gtest.h>

#include "tests/widgets/WidgetFixture.h"
#include "widgets/SplitBar.h"
#include "widgets/SystemColors.h"

namespace {

using widgets::CSplitBar;

// The cases fit dx * 100 / parentWidth truncated toward zero, added to the current share and then
// clamped: -7 over 500 is -1.4, giving 39; -31 from 10 is -6.2, giving 4, clamped to 5; 275 is
// +55, giving 95; a parent width of 0 leaves the share at 40.
TEST(SplitBarTest, TheDraggedShareIsTruncatedAndKeptWithinFiveAndNinetyFive) {
  struct Case {
    int32_t current;
    int dx;
    int parentWidth;
    int32_t expected;
  } cases[] = {
      {40, 50, 500, 50},   {40, -3, 500, 40},   {40, -7, 500, 39}, {40, 7, 500, 41},
      {40, -1000, 500, 5}, {10, -26, 500, 5},   {10, -31, 500, 5}, {40, 275, 500, 95},
      {40, 280, 500, 95},  {40, 1000, 500, 95}, {40, 10, 0, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " " << c.dx << " " << c.parentWidth);
    EXPECT_EQ(CSplitBar::DraggedPercentage(c.current, c.dx, c.parentWidth), c.expected);
  }
}

// The parent is 500 pixels wide, so the first drag of 50 pixels adds 10 percent to 40 and reports
// 50; the far moves are clamped to 5 and 95.
TEST(SplitBarTest, DraggingReportsEachNewShareToTheParent) {
  QWidget parent;
  parent.resize(500, 200);
  CSplitBar bar(&parent);
  bar.setGeometry(200, 0, widgets::kSplitBarWidth, 200);
  bar.SetPercentage(40);
  std::vector<int> reports;
  QObject::connect(&bar, &CSplitBar::Reported, [&reports](int p) { reports.push_back(p); });
  parent.show();

  // A move with no preceding press starts no drag and reports nothing.
  widgettest::SendMouse(bar, QEvent::MouseMove, {2, 10});
  EXPECT_TRUE(reports.empty()) << "no drag without a press";
  widgettest::SendMouse(bar, QEvent::MouseButtonPress, {2, 10}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(bar.IsDragging());
  widgettest::SendMouse(bar, QEvent::MouseMove, {52, 10}, Qt::NoButton, Qt::LeftButton);
  widgettest::SendMouse(bar, QEvent::MouseMove, {-2000, 10}, Qt::NoButton, Qt::LeftButton);
  widgettest::SendMouse(bar, QEvent::MouseMove, {3000, 10}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(reports, (std::vector<int>{50, 5, 95}));
  EXPECT_EQ(bar.Percentage(), 95);
  // After the release, moves report nothing, even with a button still held.
  widgettest::SendMouse(bar, QEvent::MouseButtonRelease, {3000, 10}, Qt::LeftButton);
  EXPECT_FALSE(bar.IsDragging());
  widgettest::SendMouse(bar, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(reports.size(), 3u);
  EXPECT_EQ(bar.objectName(), QStringLiteral("CSplitBar"));
  // The bar carries its child id as a dynamic property.
  EXPECT_EQ(bar.property("childId").toInt(), widgets::kSplitBarId);
  EXPECT_EQ(bar.cursor().shape(), Qt::SizeHorCursor);
}

// The left column is the button face; the right column and the bottom row are the shadow; the
// inside is the menu colour.
TEST(SplitBarTest, ItsFrameIsLitByTheButtonFaceAndFilledWithTheMenuColour) {
  CSplitBar bar;
  bar.setPalette(widgettest::DistinctPalette());
  bar.resize(widgets::kSplitBarWidth, 50);
  const widgets::SystemColors colors = widgets::SystemColors::From(bar.palette());
  const QImage image = bar.grab().toImage();
  EXPECT_EQ(widgettest::Pixel(image, 0, 10), colors.buttonFace);
  EXPECT_EQ(widgettest::Pixel(image, 3, 10), colors.buttonShadow);
  EXPECT_EQ(widgettest::Pixel(image, 1, 49), colors.buttonShadow);
  EXPECT_EQ(widgettest::Pixel(image, 1, 10), colors.menu);
  EXPECT_EQ(widgettest::Pixel(image, 2, 48), colors.menu);
}

}  // namespace
