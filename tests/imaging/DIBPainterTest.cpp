#include <Magick++.h>
#include <gtest/gtest.h>

#include <QPainter>
#include <cstdlib>
#include <sstream>

#include "imaging/ImageLibrary.h"
#include "imaging/qt/DIBPainter.h"
#include "tests/support/Sandbox.h"

namespace {

using imaging::CDIB;

class ImageLibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { imaging::InitializeImageLibrary(""); }
};
const auto* const kImageLibrary = ::testing::AddGlobalTestEnvironment(new ImageLibraryEnvironment);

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

TEST(DIBPainterTest, AThumbnailBitmapComesOutTopDownLikeADib) {
  // 2x2, 24 bits, rows bottom-up and padded to 8 bytes: bottom row red, white; top row blue, black.
  imaging::ThumbnailBitmap thumbnail;
  thumbnail.width = 2;
  thumbnail.height = 2;
  thumbnail.stride = imaging::ThumbnailBitmap::StrideFor(2, 24);
  thumbnail.bits = {0, 0, 255, 255, 255, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
  const QImage picture = imaging::ToQImage(thumbnail);
  ASSERT_EQ(picture.size(), QSize(2, 2));
  EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(picture.pixel(1, 0), qRgb(0, 0, 0));
  EXPECT_EQ(picture.pixel(0, 1), qRgb(255, 0, 0));
  EXPECT_EQ(picture.pixel(1, 1), qRgb(255, 255, 255));
  thumbnail.bits.resize(10);  // rows the buffer does not hold give no picture
  EXPECT_TRUE(imaging::ToQImage(thumbnail).isNull());
}

// What the preview worker writes: a BMP from the image library, read by CDIB and painted, gives
// back every pixel of the picture at its place, whatever row format the library chose.
TEST(DIBPainterTest, BmpFromTheImageLibraryPaintsPixelForPixel) {
  struct Case {
    const char* what;
    Magick::ImageType type;
  };
  const Case cases[] = {{"true colour", Magick::TrueColorType},
                        {"palette", Magick::PaletteType},
                        {"two colours", Magick::BilevelType}};
  const std::string folder = testsupport::MakeTempFolder("paint");
  for (const Case& c : cases) {
    // A 60x45 picture no row or column of which repeats: top-left red, bottom-right blue.
    Magick::Image source(Magick::Geometry(60, 45), Magick::Color("white"));
    source.modifyImage();
    for (unsigned y = 0; y < 45; ++y) {
      for (unsigned x = 0; x < 60; ++x) {
        Magick::ColorRGB color(x / 59.0, (x + y) % 7 / 6.0, y / 44.0);
        source.pixelColor(x, y, color);
      }
    }
    if (c.type == Magick::PaletteType) source.quantizeColors(200), source.quantize();
    source.type(c.type);
    // As the worker writes it: the library would otherwise run-length encode a palette picture.
    source.compressType(Magick::NoCompression);
    const std::string path = folder + "/picture.bmp";
    source.write("BMP3:" + path);
    Magick::Image written(path);  // the colours as the file holds them

    CDIB dib;
    ASSERT_TRUE(dib.Load(path)) << c.what;
    const QImage picture = imaging::ToQImage(dib);
    ASSERT_EQ(picture.size(), QSize(60, 45)) << c.what;
    int wrong = 0;
    for (int y = 0; y < 45; ++y) {
      for (int x = 0; x < 60; ++x) {
        const Magick::ColorRGB expected = written.pixelColor(x, y);
        const QRgb got = picture.pixel(x, y);
        const auto channel = [](double value) { return static_cast<int>(value * 255.0 + 0.5); };
        if (std::abs(qRed(got) - channel(expected.red())) > 1 ||
            std::abs(qGreen(got) - channel(expected.green())) > 1 ||
            std::abs(qBlue(got) - channel(expected.blue())) > 1) {
          ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << c.what << ", " << dib.GetBitCount() << " bits per pixel";
  }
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
