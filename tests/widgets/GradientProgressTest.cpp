// The gradient progress bar: its bands, its end, and the percent text split between colours.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "tests/widgets/WidgetFixture.h"
#include "widgets/GradientProgress.h"

namespace {

using widgets::GradientProgress;
using widgets::PercentTextSplit;
using Kind = widgets::PercentTextSplit::Kind;

// Gray background that makes unfilled pixels distinguishable from bar pixels.
const QColor kBackground(220, 220, 220);

// Renders the bar into an image of its own size without showing the widget.
QImage Paint(const GradientProgress& bar) {
  QImage image(bar.size(), QImage::Format_RGB32);
  bar.Render(image);
  return image;
}

TEST(GradientProgressTest, TheTextSplitsWhereTheBarPassesUnderIt) {
  // 200 pixels wide, a 5-character text 100 pixels wide: it starts at 50, 20 pixels a character.
  struct Case {
    double fill;
    Kind kind;
    int characters;
  } cases[] = {{0, Kind::AllText, 0}, {69, Kind::AllText, 0}, {70, Kind::Split, 2},
               {100, Kind::Split, 3}, {150, Kind::Split, 4},  {151, Kind::AllOverBar, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill);
    const PercentTextSplit split = GradientProgress::SplitPercentText(200, 100, 5, c.fill);
    EXPECT_EQ(split.kind, c.kind);
    if (c.kind == Kind::Split) {
      EXPECT_EQ(split.overBarCharacters, c.characters);
    }
  }
}

TEST(GradientProgressTest, AtHalfwayTheTextIsWhiteOverTheBarAndBlackBeyondIt) {
  GradientProgress bar;
  bar.resize(200, 20);
  bar.SetBkColor(kBackground);
  bar.SetStartColor(QColor(0, 0, 120));
  bar.SetEndColor(QColor(0, 0, 250));
  bar.SetShowText(true);
  bar.SetRange(0, 100);
  bar.SetPos(50);
  // The percent is padded to three characters, so 50 reads " 50 %".
  EXPECT_EQ(bar.text(), QStringLiteral(" 50 %"));
  const QImage image = bar.grab().toImage();
  // Row 18 lies below the text rows. There x 90 is inside the half-filled bar and x 110 lies
  // beyond its end at 100.
  EXPECT_NE(widgettest::Pixel(image, 90, 18), kBackground);
  EXPECT_EQ(widgettest::Pixel(image, 110, 18), kBackground);
  const QRect textArea(0, 0, 200, 16);
  const QRect white = widgettest::BoundsOf(image, textArea, Qt::white);
  const QRect black = widgettest::BoundsOf(image, textArea, Qt::black);
  ASSERT_FALSE(white.isNull());
  ASSERT_FALSE(black.isNull());
  // All white glyph pixels lie left of the black ones, and the colour change falls within 4 pixels
  // of the bar end at 100.
  EXPECT_LT(white.right(), black.left() + 1);
  EXPECT_LE(white.right(), 104);
  EXPECT_GE(black.left(), 96);

  bar.SetTotalText(QStringLiteral("3 Dateien"));
  EXPECT_EQ(bar.text(), QStringLiteral(" 50 % von 3 Dateien"));
  bar.SetOffset(50);
  // The offset is taken off both the position and the maximum. With offset 50, position 50 gives 0
  // of 50, that is 0 %, and position 100 gives 50 of 50, that is 100 %.
  EXPECT_EQ(bar.text(), QStringLiteral("  0 % von 3 Dateien"));
  bar.SetPos(100);
  EXPECT_EQ(bar.text(), QStringLiteral("100 % von 3 Dateien"));
}

TEST(GradientProgressTest, AnOffsetThatLeavesNothingToCountShowsWhetherTheEndWasReached) {
  GradientProgress bar;
  bar.SetShowText(true);
  bar.SetRange(0, 100);
  // Offset equal to the maximum leaves nothing to count. The text then shows 0 % below the maximum
  // and 100 % once the position reaches it.
  bar.SetOffset(100);
  bar.SetPos(50);
  EXPECT_EQ(bar.text(), QStringLiteral("  0 %"));
  bar.SetPos(100);
  EXPECT_EQ(bar.text(), QStringLiteral("100 %"));
}

TEST(GradientProgressTest, AtTheMinimumOrBeyondTheMaximumTheBarIsEmptyWithoutText) {
  GradientProgress bar;
  bar.resize(100, 20);
  bar.SetBkColor(kBackground);
  bar.SetShowText(true);
  bar.SetRange(10, 90);
  // Setting the range moves the position to its minimum.
  EXPECT_EQ(bar.Pos(), 10);
  // 10 is the minimum, 5 lies below it and 91 beyond the maximum of 90. Each must leave all 100 x
  // 20 pixels in the background colour, with no text.
  for (int position : {10, 5, 91}) {
    SCOPED_TRACE(position);
    bar.SetPos(position);
    EXPECT_TRUE(bar.text().isEmpty());
    const QImage image = Paint(bar);
    EXPECT_EQ(widgettest::CountColor(image, image.rect(), kBackground), 100 * 20);
  }
}

TEST(GradientProgressTest, BandsStepFromTheStartColourTowardsTheEndColour) {
  struct Case {
    const char* name;
    QColor start, end;
    int x;
    QColor expected;
  } cases[] = {
      {"first band", Qt::red, Qt::blue, 0, QColor(255, 0, 0)},
      {"one band a pixel", Qt::red, Qt::blue, 100, QColor(155, 0, 100)},
      {"last band", Qt::red, Qt::blue, 254, QColor(1, 0, 254)},
      {"equal colours count from the colour itself", QColor(100, 0, 0), QColor(100, 0, 0), 51,
       QColor(120, 0, 0)},
      {"and stop at the channel's top", QColor(200, 0, 0), QColor(200, 0, 0), 254,
       QColor(255, 0, 0)},
      {"black stays black", Qt::black, Qt::black, 200, Qt::black},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GradientProgress bar;
    bar.resize(255, 10);
    bar.SetStartColor(c.start);
    bar.SetEndColor(c.end);
    bar.SetPos(100);
    EXPECT_EQ(widgettest::Pixel(Paint(bar), c.x, 5), c.expected);
  }
}

TEST(GradientProgressTest, TheBarEndIsThePositionsShareOfTheMaximum) {
  GradientProgress bar;
  bar.resize(150, 10);
  bar.SetBkColor(kBackground);
  bar.SetRange(50, 150);
  // The bar ends at width × position / maximum, which is 150 × 100 / 150 = 100 pixels. So x 99 is
  // filled and x 102 is background.
  bar.SetPos(100);  // two thirds of the maximum, though halfway through the range
  EXPECT_EQ(bar.value(), 100);
  const QImage image = Paint(bar);
  EXPECT_NE(widgettest::Pixel(image, 99, 5), kBackground);
  EXPECT_EQ(widgettest::Pixel(image, 102, 5), kBackground);
  // With this attribute Qt does not erase the widget before painting, so each paint must cover
  // every pixel.
  EXPECT_TRUE(bar.testAttribute(Qt::WA_OpaquePaintEvent)) << "painted without erasing";
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A transfer moves the bar between blocks of data: the moves must not paint one by one inside
// the calls, but once, with the event loop's next frame.
TEST(GradientProgressTest, MovesArePaintedOnceByTheEventLoop) {
  GradientProgress bar;
  bar.resize(200, 15);
  bar.show();
  // Lets the first paint after show finish before the counter is installed, so only paints caused
  // by the moves are counted.
  QCoreApplication::processEvents();
  PaintCounter counter;
  bar.installEventFilter(&counter);

  bar.SetRange(0, 1000);
  // Steps 1, 8, … up to 995, which makes 143 moves.
  for (int position = 1; position <= 1000; position += 7) bar.SetPos(position);
  EXPECT_EQ(counter.paints, 0);
  EXPECT_EQ(bar.value(), 995);
  QCoreApplication::processEvents();
  // A single event-loop pass delivers one paint for all the queued moves.
  EXPECT_EQ(counter.paints, 1);
  EXPECT_EQ(bar.Pos(), 995);
}

}  // namespace
