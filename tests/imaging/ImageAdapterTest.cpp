/*
 * Tests for the image adapter, run against pictures generated or hand-written in a fresh temporary
 * folder for each test. Each test builds an adapter by setting a control type and then a source
 * path, calls Convert, MakeThumbnailBitmap or the shrink steps, and reads the results back through
 * Magick. Convert takes the box, size type, output path, source size, JPEG flag, dynamic flag and
 * byte limit, in that order. It returns 1 or 0 and may rename the output string in place.
 * Byte-limit mode is only reached with control type 1 and a dynamic value of 1; every other
 * combination is box mode.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "imaging/ImageAdapter.h"
#include "tests/imaging/TestImages.h"
#include "tests/support/Sandbox.h"

namespace {

namespace fs = std::filesystem;
using imaging::ImageAdapter;

// What Inspect reports: the first frame's size and format name, and how many frames the file
// holds.
struct Picture {
  int columns = 0;
  int rows = 0;
  int frames = 0;
  std::string magick;
};

// Reads every frame so that animations and multi-page files report their real frame count. An
// empty frame list leaves the zero sizes and an empty format name.
Picture Inspect(const std::string& path) {
  std::list<Magick::Image> frames;
  Magick::readImages(&frames, path);
  Picture picture;
  picture.frames = static_cast<int>(frames.size());
  if (!frames.empty()) {
    picture.columns = static_cast<int>(frames.front().columns());
    picture.rows = static_cast<int>(frames.front().rows());
    picture.magick = frames.front().magick();
  }
  return picture;
}

// Yields 0 instead of throwing when the file is missing, so it can be used on outputs that may not
// exist and as the source-size argument of Convert.
int FileSize(const std::string& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0 : static_cast<int>(size);
}

// Sources by name, each made on first use in the test's folder.
class ImageAdapterTest : public ::testing::Test {
 protected:
  // The library is initialised once for the whole suite, before any test touches Magick.
  static void SetUpTestSuite() { testimages::InitLibrary(); }
  // Each test gets its own folder, so generated sources and converted copies never leak between
  // tests.
  void SetUp() override { folder = testsupport::MakeTempFolder("imaging"); }

  // Known picture names are generated at the given sizes. Every other name is written as the raw
  // bytes chosen below, so an unlisted name ends up as an empty file, the same as "empty.png".
  std::string Source(const std::string& kind) {
    using namespace testimages;
    if (kind == "photo3000.jpg") return WritePicture(folder, kind, 3000, 2000);
    if (kind == "image1200.png") return WritePicture(folder, kind, 1200, 800);
    if (kind == "square1000.png") return WritePicture(folder, kind, 1000, 1000, false);
    if (kind == "vga.png") return WritePicture(folder, kind, 640, 480, false);
    if (kind == "vga.jpg") return WritePicture(folder, kind, 640, 480, false);
    if (kind == "small.png") return WritePicture(folder, kind, 50, 40, false);
    if (kind == "tall.png") return WritePicture(folder, kind, 10, 3000, false);
    if (kind == "picture.bmp") return WritePicture(folder, kind, 320, 240, false);
    if (kind == "anim-uneven.gif") return WriteAnimation(folder, kind, {{300, 300}, {200, 200}});
    if (kind == "anim-even.gif")
      return WriteAnimation(folder, kind, {{300, 300}, {290, 280}, {300, 300}});
    if (kind == "anim-large.gif") return WriteAnimation(folder, kind, {{600, 500}, {560, 480}});
    if (kind == "pages.tif") return WriteMultiPageTiff(folder, kind, 3, 200, 150);
    std::string bytes;
    if (kind == "text.jpg") bytes = "This is a text file, not a picture.\n";
    if (kind == "empty.png") bytes = "";
    if (kind == "bomb.png") bytes = MakeDecompressionBomb(20000);
    if (kind == "hostile.bmp") bytes = MakeHostileBmpHeader(100000, 100000);
    if (kind == "hostile.jpg") bytes = MakeHostileJpeg(folder, 60000, 60000);
    const std::string path = folder + "/" + kind;
    // "missing.png" is the only name whose path is returned without a file behind it.
    if (kind != "missing.png") testsupport::WriteFile(path, bytes);
    return path;
  }

  // Control type 0 is the default, which gives box mode. Tests pass 1 to reach byte-limit mode.
  ImageAdapter MakeAdapter(const std::string& path, short controlType = 0) {
    ImageAdapter adapter;
    adapter.SetControlType(controlType);
    adapter.SetSourcePath(path);
    return adapter;
  }

  std::string folder;
};

// Every non-picture fails the image test and reports an empty format name: text, empty, missing,
// decompression bomb and hostile headers alike.
TEST_F(ImageAdapterTest, ImageTestAndFormatName) {
  struct Case {
    const char* source;
    bool image;
    const char* format;
  };
  const Case cases[] = {
      {"photo3000.jpg", true, "jpeg"}, {"image1200.png", true, "png"},
      {"picture.bmp", true, "bmp"},    {"anim-uneven.gif", true, "gif"},
      {"pages.tif", true, "tiff"},     {"text.jpg", false, ""},
      {"empty.png", false, ""},        {"missing.png", false, ""},
      {"bomb.png", false, ""},         {"hostile.bmp", false, ""},
      {"hostile.jpg", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ImageAdapter adapter = MakeAdapter(Source(c.source));
    EXPECT_EQ(adapter.IsImage(), c.image);
    EXPECT_EQ(adapter.GetFormatName(), c.format);
  }
}

// Overwriting the file does not change the cached answer. Only a new SetSourcePath reruns the
// image test.
TEST_F(ImageAdapterTest, ImageTestIsCachedUntilTheSourceIsSetAgain) {
  const std::string path = Source("image1200.png");
  ImageAdapter adapter = MakeAdapter(path);
  ASSERT_TRUE(adapter.IsImage());
  testsupport::WriteFile(path, "no longer a picture");
  EXPECT_TRUE(adapter.IsImage());
  EXPECT_EQ(adapter.GetFormatName(), "png");
  adapter.SetSourcePath(path);
  EXPECT_FALSE(adapter.IsImage());
  EXPECT_EQ(adapter.GetFormatName(), "");
}

// The memory cap is 512 << 20 = 536,870,912 bytes. For each hostile file and each control type,
// Convert fails and leaves neither the requested .png nor the .jpg name it would rename to, since
// the JPEG flag is set.
TEST_F(ImageAdapterTest, HostileFilesFailWithinTheResourceLimits) {
  EXPECT_LE(MagickLib::GetMagickResourceLimit(MagickLib::PixelsResource), 150'000'000);
  EXPECT_LE(MagickLib::GetMagickResourceLimit(MagickLib::MemoryResource), 512ll << 20);
  for (const char* kind : {"bomb.png", "hostile.bmp", "hostile.jpg"}) {
    SCOPED_TRACE(kind);
    const std::string path = Source(kind);
    for (short controlType : {0, 1, 2}) {
      ImageAdapter adapter = MakeAdapter(path, controlType);
      std::string output = folder + "/out.converted.png";
      EXPECT_EQ(adapter.Convert("800x600", 1, output, FileSize(path), 1, 1, 20480), 0);
      EXPECT_FALSE(fs::exists(folder + "/out.converted.png"));
      EXPECT_FALSE(fs::exists(folder + "/out.converted.jpg"));
      int width = 100;
      int height = 100;
      EXPECT_EQ(adapter.MakeThumbnailBitmap(width, height, folder + "/thumb"), nullptr);
    }
  }
}

// The expected values encode the rule: a ratio r of 0.04 or more gives (r - 0.02)^e * 0.99, a
// smaller one gives r^e, and 0 gives 0. For example, 1.0 gives 0.98^e * 0.99, about 0.9795.
TEST_F(ImageAdapterTest, ScaleFactorForRatio) {
  struct Case {
    double ratio;
    double expected;
  };
  const double e = 0.5263157894736842;
  const Case cases[] = {
      {0.5, std::pow(0.48, e) * 0.99},  {0.03, std::pow(0.03, e)},  // no offset below 0.04
      {0.04, std::pow(0.02, e) * 0.99},  // the offset applies from 0.04 on
      {1.0, std::pow(0.98, e) * 0.99},  {0.0, 0.0},
  };
  ImageAdapter adapter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    EXPECT_DOUBLE_EQ(adapter.ScaleFactorForRatio(c.ratio), c.expected);
  }
}

// FitToBox rewrites the box to the fitted size and returns 1 when a scale is needed. The smaller
// of the two ratios wins: 3000x2000 into 800x600 uses 800/3000, so the rows become 2000 * 0.2667 =
// 533.3, truncated to 533. Size type 2 also enlarges: 50x40 into 100x100 uses 2, giving 100x80.
TEST_F(ImageAdapterTest, FitToBox) {
  struct Case {
    int columns, rows, boxWidth, boxHeight, sizeType;
    int fits, width, height;
  };
  const Case cases[] = {
      {1000, 1000, 800, 600, 1, 1, 600, 600},
      {3000, 2000, 800, 600, 1, 1, 800, 533},
      {640, 480, 800, 600, 1, 0, 800, 600},  // already fits: box left as it was
      {640, 480, 800, 600, 2, 1, 800, 600},  // size type 2 also enlarges
      {640, 480, 800, 600, 0, 0, 800, 600},
      {640, 480, 640, 480, 1, 0, 640, 480},
      {50, 40, 100, 100, 2, 1, 100, 80},
      {640, 480, 0, 0, 1, 1, 640, 480},  // an empty box keeps the picture's own size
      {640, 480, 800, 0, 2, 1, 640, 480},
      // A side that would truncate to nothing keeps one pixel.
      {10, 3000, 100, 100, 1, 1, 1, 100},
      {3000, 10, 100, 100, 1, 1, 100, 1},
  };
  ImageAdapter adapter = MakeAdapter(Source("small.png"));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.columns << "x" << c.rows << " into " << c.boxWidth << "x"
                                      << c.boxHeight << " type " << c.sizeType);
    Magick::Image image(Magick::Geometry(c.columns, c.rows), Magick::Color("white"));
    int width = c.boxWidth;
    int height = c.boxHeight;
    Magick::Geometry geometry;
    EXPECT_EQ(adapter.FitToBox(image, width, height, c.sizeType, geometry), c.fits);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    if (c.fits) {
      EXPECT_TRUE(geometry.isValid());
      EXPECT_EQ(static_cast<int>(geometry.width()), c.width);
      EXPECT_EQ(static_cast<int>(geometry.height()), c.height);
    }
  }
  // The adapter's own image test decides: with a non-picture source, FitToBox returns 0 even for a
  // valid picture handed in.
  ImageAdapter notImage = MakeAdapter(Source("text.jpg"));
  Magick::Image image(Magick::Geometry(1000, 1000), Magick::Color("white"));
  int width = 100;
  int height = 100;
  Magick::Geometry geometry;
  EXPECT_EQ(notImage.FitToBox(image, width, height, 2, geometry), 0);
}

// Each case runs under control types 0 and 2, both box mode, so the dynamic flag and the 20480
// limit passed here have no effect. Where one frame is expected from an animation or multi-page
// source, only the first frame was written.
TEST_F(ImageAdapterTest, BoxMode) {
  struct Case {
    const char* source;
    const char* box;
    int sizeType;
    int toJpeg;
    const char* output;   // name handed in
    const char* written;  // name expected on disk, "" when nothing is written
    int columns, rows, frames;
    const char* magick;
  };
  const Case cases[] = {
      {"square1000.png", "800x600", 1, 0, "a.converted.png", "a.converted.png", 600, 600, 1, "PNG"},
      {"vga.png", "800x600", 1, 0, "a.converted.png", "", 0, 0, 0, ""},
      {"vga.png", "800x600", 1, 1, "a.converted.png", "a.converted.jpg", 640, 480, 1, "JPEG"},
      {"vga.png", "800x600", 2, 0, "a.converted.png", "a.converted.png", 800, 600, 1, "PNG"},
      {"vga.jpg", "800x600", 2, 1, "a.converted.jpg", "a.converted.jpg", 800, 600, 1, "JPEG"},
      {"photo3000.jpg", "800x600", 1, 1, "a.converted.jpg", "a.converted.jpg", 800, 533, 1, "JPEG"},
      // The copy has exactly the size of the box fit, whatever the library's own fit would round
      // to: through the JPEG decoder's size hint and through a full read.
      {"photo3000.jpg", "100x100", 2, 0, "a.converted.jpg", "a.converted.jpg", 100, 66, 1, "JPEG"},
      {"photo3000.jpg", "640x480", 1, 1, "a.converted.jpg", "a.converted.jpg", 640, 426, 1, "JPEG"},
      {"image1200.png", "640x480", 1, 0, "a.converted.png", "a.converted.png", 640, 426, 1, "PNG"},
      {"image1200.png", "640x480", 1, 1, "a.converted.png", "a.converted.jpg", 640, 426, 1, "JPEG"},
      {"picture.bmp", "800x600", 1, 1, "a.converted.bmp", "a.converted.jpg", 320, 240, 1, "JPEG"},
      {"anim-uneven.gif", "100x100", 1, 0, "a.converted.gif", "a.converted.gif", 100, 100, 1,
       "GIF"},
      {"anim-uneven.gif", "800x600", 1, 0, "a.converted.gif", "", 0, 0, 0, ""},
      {"pages.tif", "100x100", 1, 0, "a.converted.tif", "a.converted.tif", 100, 75, 1, "TIFF"},
      // A very narrow picture still ends up inside the box.
      {"tall.png", "100x100", 1, 0, "a.converted.png", "a.converted.png", 1, 100, 1, "PNG"},
      // An empty or unreadable box keeps the picture at its own size, re-encoded.
      {"vga.png", "", 1, 0, "a.converted.png", "a.converted.png", 640, 480, 1, "PNG"},
      {"anim-uneven.gif", "nonsense", 2, 0, "a.converted.gif", "a.converted.gif", 300, 300, 1,
       "GIF"},
      {"vga.png", "", 2, 1, "a.converted.png", "a.converted.jpg", 640, 480, 1, "JPEG"},
      // Only the file name's extension becomes ".jpg", never a dot of a folder.
      {"vga.png", "800x600", 1, 1, "dotted.folder/copy", "dotted.folder/copy", 640, 480, 1, "JPEG"},
  };
  // The folder holds a dot so the last case can show that an output without an extension of its
  // own keeps its name even when converted to JPEG.
  fs::create_directories(folder + "/dotted.folder");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.source << " into '" << c.box << "' type " << c.sizeType
                                      << " jpeg " << c.toJpeg);
    const std::string source = Source(c.source);
    for (short controlType : {0, 2}) {
      ImageAdapter adapter = MakeAdapter(source, controlType);
      std::string output = folder + "/" + c.output;
      // Convert reports success even when it decides no copy is needed.
      ASSERT_EQ(adapter.Convert(c.box, c.sizeType, output, FileSize(source), c.toJpeg, 1, 20480),
                1);
      // An empty expected name means the picture already fit and was not re-encoded: no file, and
      // no output path recorded.
      if (std::string(c.written).empty()) {
        EXPECT_FALSE(fs::exists(output));
        EXPECT_EQ(adapter.GetOutputPath(), "");
        continue;
      }
      // Convert rewrites the caller's output string, for example swapping ".png" for ".jpg" when
      // the JPEG flag is set.
      EXPECT_EQ(output, folder + "/" + c.written);
      EXPECT_EQ(adapter.GetOutputPath(), output);
      const Picture picture = Inspect(output);
      EXPECT_EQ(picture.columns, c.columns);
      EXPECT_EQ(picture.rows, c.rows);
      EXPECT_EQ(picture.frames, c.frames);
      EXPECT_EQ(picture.magick, c.magick);
      // Once a JPEG copy exists, the adapter reports the copy's format rather than the source's.
      if (c.toJpeg) {
        EXPECT_EQ(adapter.GetFormatName(), "jpeg");
      }
    }
  }
}

// 3001x2003 into 800x600 fits by width: 2003 * 800 / 3001 = 533.96, truncated to 533. The
// reference is a full read scaled with the same geometry, so both must come out at the same size
// and differ by less than 2% mean error.
TEST_F(ImageAdapterTest, ReducedDecodeGivesTheSamePicture) {
  // A large JPEG is decoded at about twice the box; the copy must match a full decode.
  const std::string source = testimages::WritePicture(folder, "big.jpg", 3001, 2003, false);
  ImageAdapter adapter = MakeAdapter(source);
  Magick::Image reference;
  reference.read(source);
  int width = 800;
  int height = 600;
  Magick::Geometry geometry;
  ASSERT_EQ(adapter.FitToBox(reference, width, height, 1, geometry), 1);
  reference.scale(geometry);
  std::string output = folder + "/big.converted.jpg";
  ASSERT_EQ(adapter.Convert("800x600", 1, output, FileSize(source), 1, 0, 0), 1);
  Magick::Image converted;
  converted.read(output);
  ASSERT_EQ(converted.columns(), reference.columns());
  ASSERT_EQ(converted.rows(), reference.rows());
  converted.compare(reference);
  EXPECT_LT(converted.normalizedMeanError(), 0.02);
}

// Every case runs byte-limit mode: control type 1, dynamic 1, an empty box and size type 2. A
// kept-format output is named like "b.converted.x.png", taking the source's extension.
TEST_F(ImageAdapterTest, ByteLimitMode) {
  struct Case {
    const char* source;
    int toJpeg;
    int byteLimit;
    int fileSize;  // -1: the source's real size
    int result;
    bool written;
    int maxColumns, maxRows;
    const char* magick;
  };
  const Case cases[] = {
      // Large photo: quality 50 and the 400x400 preset, then the ratio step until it fits.
      {"photo3000.jpg", 1, 20480, -1, 1, true, 400, 266, "JPEG"},
      {"photo3000.jpg", 1, 4000, -1, 1, true, 400, 266, "JPEG"},
      {"photo3000.jpg", 1, 10'000'000, -1, 1, true, 400, 266, "JPEG"},
      // Not convertible and already small enough: nothing is written.
      {"image1200.png", 0, 10'000'000, -1, 1, false, 0, 0, ""},
      {"image1200.png", 0, 20480, -1, 1, true, 400, 266, "PNG"},
      // Frames 300x300 and 200x200 differ by more than a fifth: cannot be shrunk alike.
      {"anim-uneven.gif", 0, 100, -1, 0, false, 0, 0, ""},
      {"anim-even.gif", 0, 6000, -1, 1, true, 300, 300, "GIF"},
      {"anim-large.gif", 0, 8000, -1, 1, true, 400, 400, "GIF"},
      {"anim-uneven.gif", 1, 20480, -1, 1, true, 300, 300, "JPEG"},
      // A limit of nothing cannot be met: failure, and nothing is scaled or written.
      {"photo3000.jpg", 1, 0, -1, 0, false, 0, 0, ""},
      {"image1200.png", 0, -5, -1, 0, false, 0, 0, ""},
      {"text.jpg", 1, 20480, -1, 0, false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.source << " jpeg " << c.toJpeg << " limit " << c.byteLimit);
    const std::string source = Source(c.source);
    ImageAdapter adapter = MakeAdapter(source, 1);
    const std::string requested = folder + "/b.converted." + (c.toJpeg ? "jpg" : "x");
    std::string output = requested + (c.toJpeg ? "" : fs::path(source).extension().string());
    const int fileSize = c.fileSize < 0 ? FileSize(source) : c.fileSize;
    // A written copy must meet the byte limit and stay within the preset's sides. The uneven
    // animation fails when kept as GIF but succeeds as a 300x300 JPEG.
    EXPECT_EQ(adapter.Convert("", 2, output, fileSize, c.toJpeg, 1, c.byteLimit), c.result);
    if (!c.written) {
      if (c.result == 1) {
        EXPECT_FALSE(fs::exists(output));
      }
      // A limit of zero or below must fail before anything is written.
      if (c.result == 0 && c.byteLimit <= 0) {
        EXPECT_FALSE(fs::exists(output));
      }
      continue;
    }
    ASSERT_TRUE(fs::exists(output));
    EXPECT_LE(FileSize(output), c.byteLimit);
    const Picture picture = Inspect(output);
    EXPECT_LE(picture.columns, c.maxColumns);
    EXPECT_LE(picture.rows, c.maxRows);
    EXPECT_GT(picture.columns, 0);
    EXPECT_EQ(picture.magick, c.magick);
    if (c.toJpeg) {
      EXPECT_EQ(adapter.GetFormatName(), "jpeg");
    }
  }
}

// Only the low 16 bits of the dynamic value are compared: 65537 is 65536 + 1, so it counts as 1.
// Control types 0 and 2 stay in box mode even with a dynamic value of 1.
TEST_F(ImageAdapterTest, ByteLimitModeOnlyForTheSingleImageControlWithScaleDynamic) {
  struct Case {
    short controlType;
    int scaleDynamic;
    bool byteLimitMode;
  };
  const Case cases[] = {
      {1, 1, true},  {1, 65537, true},  // only the low 16 bits count
      {1, 0, false}, {1, 2, false},    {0, 1, false}, {2, 1, false},
  };
  const std::string source = Source("image1200.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "control type " << c.controlType << " dynamic " << c.scaleDynamic);
    ImageAdapter adapter = MakeAdapter(source, c.controlType);
    std::string output = folder + "/m.converted.png";
    // Byte-limit mode leaves a file already under the limit alone; box mode shrinks it.
    ASSERT_EQ(
        adapter.Convert("100x100", 1, output, FileSize(source), 0, c.scaleDynamic, 10'000'000), 1);
    // A file is expected exactly when box mode ran, because box mode shrinks 1200x800 into 100x100
    // while byte-limit mode keeps a source that is already under 10,000,000 bytes.
    EXPECT_EQ(fs::exists(output), !c.byteLimitMode);
  }
}

// The preset turns 3000x2000 into 400x266 (2000 * 400 / 3000 = 266.7, truncated). A
// 10,000,000-byte limit is met by that first attempt. A 3000-byte limit forces the ratio step
// below 400 columns.
TEST_F(ImageAdapterTest, TheRatioStepRunsOnlyWhenThePresetIsTooLarge) {
  const std::string source = Source("photo3000.jpg");
  struct Case {
    int byteLimit;
    bool shrunk;
  };
  for (const Case& c : {Case{10'000'000, false}, Case{3000, true}}) {
    SCOPED_TRACE(c.byteLimit);
    ImageAdapter adapter = MakeAdapter(source, 1);
    std::string output = folder + "/r.converted.jpg";
    ASSERT_EQ(adapter.Convert("", 2, output, FileSize(source), 1, 1, c.byteLimit), 1);
    const Picture picture = Inspect(output);
    if (c.shrunk) {
      EXPECT_LT(picture.columns, 400);
      EXPECT_LE(FileSize(output), c.byteLimit);
    } else {
      EXPECT_EQ(picture.columns, 400);
      EXPECT_EQ(picture.rows, 266);
    }
  }
}

// ShrinkToJpeg returns the number of bytes it wrote. It brings the longer side down to 400
// (640x480 becomes 400x300) and never enlarges, so 50x40 stays 50x40. Only the 3000x2000 photo
// sets the reduced-quality flag.
TEST_F(ImageAdapterTest, PresetGivesFourHundredPixelsAndReducesQualityForLargeSources) {
  struct Case {
    const char* source;
    int columns, rows;
    int reducedQuality;
  };
  const Case cases[] = {
      {"photo3000.jpg", 400, 266, 1},
      {"image1200.png", 400, 266, 0},
      {"vga.png", 400, 300, 0},
      {"small.png", 50, 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ImageAdapter adapter = MakeAdapter(Source(c.source), 1);
    const std::string output = folder + "/p.converted.jpg";
    int reducedQuality = 0;
    const int written = adapter.ShrinkToJpeg(output, reducedQuality);
    EXPECT_EQ(written, FileSize(output));
    EXPECT_EQ(reducedQuality, c.reducedQuality);
    const Picture picture = Inspect(output);
    EXPECT_EQ(picture.columns, c.columns);
    EXPECT_EQ(picture.rows, c.rows);
    EXPECT_EQ(picture.magick, "JPEG");
  }
}

// ShrinkKeepFormat records bounds across the frames: the smallest scaled sizes and the largest
// original ones, which here come from the first frame.
TEST_F(ImageAdapterTest, FramePassFixesTheTargetOnTheFirstFrame) {
  const std::string source = Source("anim-large.gif");
  ImageAdapter adapter = MakeAdapter(source, 1);
  const std::string output = folder + "/f.converted.gif";
  int reducedQuality = 0;
  ASSERT_GT(adapter.ShrinkKeepFormat(output, reducedQuality), 0);
  // Frames 600x500 and 560x480 become 400x333 and 400x343, cropped alike to the smaller.
  EXPECT_EQ(adapter.GetMinColumns(), 400);
  EXPECT_EQ(adapter.GetMinRows(), 333);
  EXPECT_EQ(adapter.GetMaxColumns(), 600);
  EXPECT_EQ(adapter.GetMaxRows(), 500);
  // The reduction to 6000 bytes keeps both frames and meets the limit, and afterwards reports
  // frame columns below the preset's 400.
  ASSERT_EQ(adapter.ReduceToByteLimit(output, reducedQuality, 6000), 1);
  EXPECT_EQ(adapter.GetFrameCounter(), 1);
  EXPECT_GT(adapter.GetFrameColumns(), 0);
  EXPECT_LT(adapter.GetFrameColumns(), 400);
  std::list<Magick::Image> frames;
  Magick::readImages(&frames, output);
  EXPECT_EQ(frames.size(), 2u);
  EXPECT_LE(FileSize(output), 6000);
}

// The file is cut to 100 bytes after the image test has already passed and been cached. Control
// type 0 then returns 1 without a copy, while types 1 and 2 return 0, even type 2 with dynamic 0,
// which is box mode. No case leaves a file or a recorded output path.
TEST_F(ImageAdapterTest, LibraryFailureOutcomeDependsOnControlType) {
  struct Case {
    short controlType;
    int scaleDynamic;
    int result;
  };
  const Case cases[] = {{0, 1, 1}, {0, 0, 1}, {1, 1, 0}, {1, 0, 0}, {2, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "control type " << c.controlType << " dynamic " << c.scaleDynamic);
    // The image test passes, then the file breaks before the conversion reads it.
    const std::string source = Source("image1200.png");
    ImageAdapter adapter = MakeAdapter(source, c.controlType);
    ASSERT_TRUE(adapter.IsImage());
    std::string bytes = testsupport::ReadFile(source);
    testsupport::WriteFile(source, bytes.substr(0, 100));
    std::string output = folder + "/c.converted.jpg";
    EXPECT_EQ(adapter.Convert("100x100", 1, output, FileSize(source), 1, c.scaleDynamic, 500),
              c.result);
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(adapter.GetOutputPath(), "");
  }
}

// Here the image test itself meets the damaged file, so even control type 0 returns 0. Afterwards
// the adapter reports not-a-picture with no format name, whichever control type and box were used.
TEST_F(ImageAdapterTest, ATruncatedJpegFailsTheImageTestInEveryMode) {
  struct Case {
    short controlType;
    int scaleDynamic;
    const char* box;
  };
  // Box mode tests a JPEG with its own read; the outcome must be that of the image test.
  const Case cases[] = {{0, 0, "800x600"}, {0, 1, ""}, {2, 0, "100x100"}, {1, 1, ""}};
  const std::string source = Source("photo3000.jpg");
  std::string bytes = testsupport::ReadFile(source);
  testsupport::WriteFile(source, bytes.substr(0, bytes.size() / 2));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "control type " << c.controlType << " box '" << c.box << "'");
    ImageAdapter adapter = MakeAdapter(source, c.controlType);
    std::string output = folder + "/h.converted.jpg";
    EXPECT_EQ(adapter.Convert(c.box, 1, output, FileSize(source), 1, c.scaleDynamic, 20480), 0);
    EXPECT_FALSE(fs::exists(output));
    EXPECT_FALSE(adapter.IsImage());
    EXPECT_EQ(adapter.GetFormatName(), "");
  }
}

// All arguments select box mode for both control types. A missing target folder makes the write
// fail: control type 0 still returns 1 and type 1 returns 0, and neither leaves a file or a
// recorded path.
TEST_F(ImageAdapterTest, AnUnwritableOutputLeavesNoCopy) {
  for (short controlType : {0, 1}) {
    ImageAdapter adapter = MakeAdapter(Source("square1000.png"), controlType);
    std::string output = folder + "/no-such-folder/d.converted.png";
    EXPECT_EQ(adapter.Convert("100x100", 1, output, 1, 0, 0, 0), controlType == 0 ? 1 : 0);
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(adapter.GetOutputPath(), "");
  }
}

// The converted copy belongs to whichever adapter holds it last. Moving passes it on and empties
// the source adapter's path, and destroying the holder deletes the file.
TEST_F(ImageAdapterTest, TheAdapterOwnsItsConvertedCopy) {
  const std::string source = Source("square1000.png");
  std::string first = folder + "/e.converted.png";
  {
    ImageAdapter adapter = MakeAdapter(source);
    ASSERT_EQ(adapter.Convert("100x100", 1, first, 1, 0, 0, 0), 1);
    ASSERT_TRUE(fs::exists(first));
    ImageAdapter moved(std::move(adapter));
    EXPECT_EQ(adapter.GetOutputPath(), "");
    EXPECT_EQ(moved.GetOutputPath(), first);
    {
      ImageAdapter gone = std::move(moved);
      EXPECT_TRUE(fs::exists(first));
    }
    EXPECT_FALSE(fs::exists(first));
  }
  // Assigning over an adapter removes the copy it owned before.
  std::string second = folder + "/f.converted.png";
  ImageAdapter owner = MakeAdapter(source);
  ASSERT_EQ(owner.Convert("100x100", 1, second, 1, 0, 0, 0), 1);
  // Assigning a fresh adapter over the owner deletes the copy the owner held.
  owner = MakeAdapter(source);
  EXPECT_FALSE(fs::exists(second));
  // A copy of an adapter before any conversion owns nothing.
  ImageAdapter original = MakeAdapter(source);
  { ImageAdapter copy(original); }
  // Destroying a copy made before any conversion deletes nothing, and the source file survives.
  EXPECT_TRUE(fs::exists(source));
}

// The box is passed in and out: on success it becomes the thumbnail's size, and on failure it
// keeps what was passed. For example, 3000x2000 into 120x90 uses 120/3000 = 0.04, giving 120x80.
// Small pictures are enlarged to the box.
TEST_F(ImageAdapterTest, Thumbnail) {
  struct Case {
    const char* source;
    int boxWidth, boxHeight;
    bool made;
    int width, height;
  };
  const Case cases[] = {
      {"photo3000.jpg", 120, 90, true, 120, 80},
      {"photo3000.jpg", 100, 100, true, 100, 66},
      {"image1200.png", 640, 480, true, 640, 426},
      {"vga.png", 200, 200, true, 200, 150},
      {"small.png", 100, 100, true, 100, 80},  // small pictures are enlarged to the box
      {"anim-uneven.gif", 60, 60, true, 60, 60},
      {"tall.png", 100, 100, true, 1, 100},  // never wider than the box
      {"text.jpg", 100, 100, false, 100, 100},
      {"vga.png", 0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ImageAdapter adapter = MakeAdapter(Source(c.source));
    int width = c.boxWidth;
    int height = c.boxHeight;
    const std::string scratch = folder + "/t.converted_small.png";
    auto bitmap = adapter.MakeThumbnailBitmap(width, height, scratch);
    // The scratch path plus ".bmp" must never be left on disk, whether or not a thumbnail is made.
    EXPECT_FALSE(fs::exists(scratch + ".bmp"));
    ASSERT_EQ(bitmap != nullptr, c.made);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    if (!bitmap) continue;
    EXPECT_EQ(bitmap->width, c.width);
    EXPECT_EQ(bitmap->height, c.height);
    EXPECT_EQ(bitmap->bitCount, 24);
    // Rows are padded to a multiple of 4 bytes, at 3 bytes per pixel, and the buffer holds exactly
    // stride times height bytes.
    EXPECT_EQ(bitmap->stride % 4, 0);
    EXPECT_GE(bitmap->stride, c.width * 3);
    EXPECT_EQ(bitmap->bits.size(), static_cast<std::size_t>(bitmap->stride) * c.height);
  }
}

// 30 pixels * 3 bytes = 90 bytes, padded up to the next multiple of 4, gives 92.
TEST_F(ImageAdapterTest, ThumbnailRowsAreBottomUpBlueGreenRed) {
  // Top half red, bottom half blue, with a stride that needs padding (width 30 -> 92 bytes).
  Magick::Image image(Magick::Geometry(30, 20), Magick::Color("blue"));
  image.fillColor("red");
  image.draw(Magick::DrawableRectangle(0, 0, 29, 9));
  const std::string source = folder + "/halves.png";
  image.write(source);
  ImageAdapter adapter = MakeAdapter(source);
  int width = 30;
  int height = 20;
  auto bitmap = adapter.MakeThumbnailBitmap(width, height, folder + "/halves.small");
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->stride, 92);
  // PixelAt counts rows from the top, though the buffer stores the bottom row first. Bytes come in
  // blue, green, red order, so red reads as 0 at index 0 and 255 at index 2.
  const std::uint8_t* top = bitmap->PixelAt(5, 2);
  const std::uint8_t* bottom = bitmap->PixelAt(5, 17);
  EXPECT_EQ(top[0], 0);
  EXPECT_EQ(top[2], 255);
  EXPECT_EQ(bottom[0], 255);
  EXPECT_EQ(bottom[2], 0);
  // The first stored row is the picture's bottom row.
  EXPECT_EQ(bitmap->bits[0], 255);
  EXPECT_EQ(bitmap->bits[2], 0);
}

// Converting a BMP to JPEG renames the output to "g.converted.jpg". The adapter then flags the
// JPEG conversion and reports "jpeg", while the source path is left unchanged.
TEST_F(ImageAdapterTest, AfterJpegConversionTheAdapterDescribesItsOutput) {
  const std::string source = Source("picture.bmp");
  ImageAdapter adapter = MakeAdapter(source);
  ASSERT_EQ(adapter.GetFormatName(), "bmp");
  std::string output = folder + "/g.converted.bmp";
  ASSERT_EQ(adapter.Convert("800x600", 1, output, FileSize(source), 1, 0, 0), 1);
  EXPECT_TRUE(adapter.IsConvertedToJpeg());
  EXPECT_EQ(adapter.GetFormatName(), "jpeg");
  EXPECT_EQ(adapter.GetSourcePath(), source);
}

}  // namespace
