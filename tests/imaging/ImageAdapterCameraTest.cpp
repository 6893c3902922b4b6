// Camera photos through the image adapter: pictures stored turned (EXIF Orientation) and pictures
// carrying large metadata blocks.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "imaging/ImageAdapter.h"
#include "tests/imaging/TestImages.h"
#include "tests/support/Sandbox.h"

namespace {

namespace fs = std::filesystem;
using imaging::ImageAdapter;

// What a written picture looks like to a viewer that does not turn it.
struct Written {
  int columns = 0;
  int rows = 0;
  std::string exifOrientation;  // "" when the file carries no EXIF block
  std::size_t exifBytes = 0;
  std::size_t colourProfileBytes = 0;
  bool greenTopLeft = false;  // the marker corner is where an upright picture has it
  bool greenElsewhere = false;
};

bool IsGreen(const Magick::ColorRGB& colour) {
  return colour.green() > 0.6 && colour.red() < 0.4 && colour.blue() < 0.4;
}

std::size_t ProfileBytes(const Magick::Image& image, const char* name) {
  std::size_t length = 0;
  const unsigned char* data = MagickLib::GetImageProfile(image.constImage(), name, &length);
  return data ? length : 0;
}

Written Inspect(const std::string& path) {
  Magick::Image image(path);
  Written written;
  written.columns = static_cast<int>(image.columns());
  written.rows = static_cast<int>(image.rows());
  written.exifOrientation = image.attribute("EXIF:Orientation");
  written.exifBytes = ProfileBytes(image, "EXIF");
  written.colourProfileBytes = ProfileBytes(image, "ICM");
  const int x = written.columns / 16;
  const int y = written.rows / 16;
  const int farX = written.columns - 1 - x;
  const int farY = written.rows - 1 - y;
  written.greenTopLeft = IsGreen(image.pixelColor(x, y));
  written.greenElsewhere = IsGreen(image.pixelColor(farX, y)) ||
                           IsGreen(image.pixelColor(x, farY)) ||
                           IsGreen(image.pixelColor(farX, farY));
  return written;
}

int FileSize(const std::string& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0 : static_cast<int>(size);
}

class ImageAdapterCameraTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testimages::InitLibrary(); }
  void SetUp() override { folder = testsupport::MakeTempFolder("camera"); }

  ImageAdapter MakeAdapter(const std::string& path, short controlType) {
    ImageAdapter adapter;
    adapter.SetControlType(controlType);
    adapter.SetSourcePath(path);
    return adapter;
  }

  std::string folder;
};

// Every orientation a camera writes by turning or mirroring; the photo is 600x900 upright.
constexpr int kOrientations[] = {1, 2, 3, 4, 6, 8};

TEST_F(ImageAdapterCameraTest, ConvertedCopiesAreUprightAndTaggedUpright) {
  struct Case {
    const char* what;
    short controlType;
    int scaleDynamic;
    const char* box;
    int toJpeg;
    int byteLimit;
    int columns, rows;            // of the copy, 0 when none is written
    const char* exifOrientation;  // of the copy
  };
  const Case cases[] = {
      // The box fit uses the upright sides: 200x300, not 400x266 lying down.
      {"box, into JPEG", 0, 0, "400x300", 1, 0, 200, 300, "1"},
      {"box, kept JPEG", 2, 0, "400x300", 0, 0, 200, 300, "1"},
      // Upright 600x900 does not fit 900x600 even though the stored sides do.
      {"box 900x600, kept JPEG", 0, 0, "900x600", 0, 0, 400, 600, "1"},
      // Fits upright: re-encoded as JPEG at its own size, or not copied at all.
      {"fits, into JPEG", 0, 0, "1000x1000", 1, 0, 600, 900, "1"},
      {"fits, kept", 0, 0, "1000x1000", 0, 0, 0, 0, ""},
      // The byte-limit presets: 400 on the upright longer side, metadata dropped.
      {"byte limit, into JPEG", 1, 1, "", 1, 10'000'000, 266, 400, ""},
      {"byte limit, kept JPEG", 1, 1, "", 0, 20'000, 266, 400, ""},
  };
  for (const int orientation : kOrientations) {
    const std::string source = testimages::WriteCameraJpeg(
        folder, "camera" + std::to_string(orientation) + ".jpg", 600, 900, orientation);
    const std::string original = testsupport::ReadFile(source);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "orientation " << orientation << ", " << c.what);
      ImageAdapter adapter = MakeAdapter(source, c.controlType);
      std::string output = folder + "/camera.converted.jpg";
      ASSERT_EQ(adapter.Convert(c.box, 1, output, FileSize(source), c.toJpeg, c.scaleDynamic,
                                c.byteLimit),
                1);
      // The source is never touched: a file sent unconverted goes out byte for byte.
      EXPECT_EQ(testsupport::ReadFile(source), original);
      if (c.columns == 0) {
        EXPECT_FALSE(fs::exists(output));
        EXPECT_EQ(adapter.GetOutputPath(), "");
        continue;
      }
      ASSERT_EQ(adapter.GetOutputPath(), output);
      const Written written = Inspect(output);
      EXPECT_EQ(written.columns, c.columns);
      EXPECT_EQ(written.rows, c.rows);
      EXPECT_EQ(written.exifOrientation, c.exifOrientation);
      EXPECT_TRUE(written.greenTopLeft);
      EXPECT_FALSE(written.greenElsewhere);
    }
  }
}

TEST_F(ImageAdapterCameraTest, ThumbnailsAreUpright) {
  for (const int orientation : kOrientations) {
    SCOPED_TRACE(::testing::Message() << "orientation " << orientation);
    const std::string source = testimages::WriteCameraJpeg(
        folder, "thumb" + std::to_string(orientation) + ".jpg", 600, 900, orientation);
    ImageAdapter adapter = MakeAdapter(source, 0);
    int width = 120;
    int height = 90;
    auto bitmap = adapter.MakeThumbnailBitmap(width, height, folder + "/thumb.converted_small");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(width, 60);
    EXPECT_EQ(height, 90);
    const auto green = [&](int x, int y) {
      const std::uint8_t* pixel = bitmap->PixelAt(x, y);  // blue, green, red
      return pixel[1] > 150 && pixel[2] < 100 && pixel[0] < 100;
    };
    EXPECT_TRUE(green(3, 3));
    EXPECT_FALSE(green(56, 3));
    EXPECT_FALSE(green(3, 86));
    EXPECT_FALSE(green(56, 86));
  }
}

TEST_F(ImageAdapterCameraTest, ATurnedTiffIsReadUpright) {
  for (const int orientation : kOrientations) {
    SCOPED_TRACE(::testing::Message() << "orientation " << orientation);
    const std::string source = testimages::WriteTurnedTiff(
        folder, "scan" + std::to_string(orientation) + ".tif", 600, 900, orientation);
    ImageAdapter adapter = MakeAdapter(source, 0);
    std::string output = folder + "/scan.converted.tif";
    ASSERT_EQ(adapter.Convert("400x300", 1, output, FileSize(source), 1, 0, 0), 1);
    const Written written = Inspect(output);
    EXPECT_EQ(written.columns, 200);
    EXPECT_EQ(written.rows, 300);
    EXPECT_TRUE(written.greenTopLeft);
    EXPECT_FALSE(written.greenElsewhere);
    int width = 120;
    int height = 90;
    ASSERT_NE(adapter.MakeThumbnailBitmap(width, height, folder + "/scan.converted_small"),
              nullptr);
    EXPECT_EQ(width, 60);
    EXPECT_EQ(height, 90);
  }
}

TEST_F(ImageAdapterCameraTest, LargeMetadataDoesNotCountAgainstTheByteLimit) {
  // A 24 KB maker note alone is more than the single-image control's 20480 bytes.
  constexpr int kMakerNoteBytes = 24 * 1024;
  constexpr int kColourProfileBytes = 4 * 1024;
  constexpr int kByteLimit = 20480;
  for (const int orientation : {1, 6}) {
    const std::string source =
        testimages::WriteCameraJpeg(folder, "notes" + std::to_string(orientation) + ".jpg", 3000,
                                    2000, orientation, kMakerNoteBytes, kColourProfileBytes);
    ASSERT_GT(Inspect(source).colourProfileBytes, 0u);
    for (const int toJpeg : {1, 0}) {
      SCOPED_TRACE(::testing::Message() << "orientation " << orientation << " jpeg " << toJpeg);
      ImageAdapter adapter = MakeAdapter(source, 1);
      std::string output = folder + "/notes.converted.jpg";
      ASSERT_EQ(adapter.Convert("", 2, output, FileSize(source), toJpeg, 1, kByteLimit), 1);
      EXPECT_LE(FileSize(output), kByteLimit);
      const Written written = Inspect(output);
      // The preset's own size: its first attempt fits, nothing was shrunk further.
      EXPECT_EQ(written.columns, 400);
      EXPECT_EQ(written.rows, 266);
      EXPECT_EQ(written.exifBytes, 0u);
      EXPECT_EQ(written.colourProfileBytes, 0u);
    }
  }
}

TEST_F(ImageAdapterCameraTest, BoxModeKeepsTheMetadata) {
  const std::string source =
      testimages::WriteCameraJpeg(folder, "kept.jpg", 2000, 3000, 6, 24 * 1024, 4 * 1024);
  ImageAdapter adapter = MakeAdapter(source, 0);
  std::string output = folder + "/kept.converted.jpg";
  ASSERT_EQ(adapter.Convert("640x480", 1, output, FileSize(source), 1, 0, 0), 1);
  const Written written = Inspect(output);
  EXPECT_EQ(written.columns, 320);
  EXPECT_EQ(written.rows, 480);
  EXPECT_GT(written.exifBytes, 24u * 1024);
  EXPECT_EQ(written.colourProfileBytes, 4u * 1024);
  EXPECT_EQ(written.exifOrientation, "1");
}

}  // namespace
