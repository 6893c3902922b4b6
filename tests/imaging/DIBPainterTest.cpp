#include <gtest/gtest.h>

#include <QPainter>
#include <sstream>

#include "imaging/qt/DIBPainter.h"

namespace {

using imaging::CDIB;

// A 3x2 picture whose bottom file row is palette index 1 and top row index 2.
CDIB IndexedPicture() {
  std::vector<imaging::PaletteEntry> palette = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
  CDIB dib;
  dib.Create(3, 2, &palette);
  std::ostringstream out;
  dib.Write(out);
  std::string file = out.str();
  for (int x = 0; x < 3; ++x) {
    file[1078 + x] = 1;      // first stored row = bottom row
    file[1078 + 4 + x] = 2;  // second stored row = top row
  }
  std::istringstream in(file);
  dib.Read(in);
  return dib;
}

TEST(DIBPainterTest, IndexedRowsComeOutTopDownThroughTheColourTable) {
  const QImage picture = imaging::ToQImage(IndexedPicture());
  ASSERT_EQ(picture.size(), QSize(3, 2));
  EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(picture.pixel(2, 1), qRgb(255, 0, 0));
}

TEST(DIBPainterTest, TwentyFourBitRowsKeepBlueGreenRedOrder) {
  // 2x1, 24 bits: blue pixel then green pixel.
  std::string file(54 + 8, '\0');
  const unsigned char header[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                                  0,   0,   0,  2, 0, 0, 0, 1, 0, 0, 0,  1, 0, 24, 0};
  std::copy(std::begin(header), std::end(header), file.begin());
  file[54] = static_cast<char>(255);          // blue
  file[54 + 3 + 1] = static_cast<char>(255);  // green
  std::istringstream in(file);
  CDIB dib;
  ASSERT_TRUE(dib.Read(in));
  const QImage picture = imaging::ToQImage(dib);
  ASSERT_EQ(picture.size(), QSize(2, 1));
  EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(picture.pixel(1, 0), qRgb(0, 255, 0));
}

TEST(DIBPainterTest, DrawPaintsOneToOneAtTheGivenPoint) {
  QImage canvas(10, 10, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    imaging::Draw(IndexedPicture(), painter, 4, 5);
  }
  EXPECT_EQ(canvas.pixel(3, 5), qRgb(255, 255, 255));
  EXPECT_EQ(canvas.pixel(4, 5), qRgb(0, 0, 255));
  EXPECT_EQ(canvas.pixel(6, 6), qRgb(255, 0, 0));
  EXPECT_EQ(canvas.pixel(7, 6), qRgb(255, 255, 255));
  EXPECT_EQ(canvas.pixel(4, 7), qRgb(255, 255, 255));
}

}  // namespace
