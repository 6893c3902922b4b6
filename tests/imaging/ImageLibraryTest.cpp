#include <Magick++.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/ImageLibrary.h"
#include "tests/support/Sandbox.h"

namespace {

// Each test runs in its own process, so the first call here is the library's first start.
TEST(ImageLibraryTest, StartsFromAConfigurationFolderAndSetsTheLimits) {
  const std::string folder = testsupport::MakeTempFolder("config") + "/QUENTO/Upload";
  std::filesystem::create_directories(folder);
  imaging::ImageLibraryLimits limits;
  limits.pixels = 4'000'000;
  limits.width = 3000;
  limits.height = 3000;
  ASSERT_TRUE(imaging::InitializeImageLibrary(folder, limits));
  EXPECT_EQ(MagickLib::GetMagickResourceLimit(MagickLib::PixelsResource), 4'000'000);
  EXPECT_EQ(MagickLib::GetMagickResourceLimit(MagickLib::WidthResource), 3000);
  EXPECT_EQ(MagickLib::GetMagickResourceLimit(MagickLib::MemoryResource), limits.memoryBytes);
  EXPECT_EQ(MagickLib::GetMagickResourceLimit(MagickLib::DiskResource), limits.diskBytes);

  // The coders work without configuration files of our own in that folder.
  const std::string path = testsupport::MakeTempFolder("pictures") + "/p.png";
  Magick::Image(Magick::Geometry(200, 100), Magick::Color("red")).write(path);
  Magick::Image small;
  small.read(path);
  EXPECT_EQ(small.columns(), 200u);

  // A picture past the pixel limit fails to be made instead of taking memory.
  EXPECT_THROW(Magick::Image(Magick::Geometry(2500, 2500), Magick::Color("red")),
               Magick::Exception);

  // A second start only sets the limits again.
  ASSERT_TRUE(imaging::InitializeImageLibrary(folder));
  EXPECT_EQ(MagickLib::GetMagickResourceLimit(MagickLib::PixelsResource),
            imaging::ImageLibraryLimits().pixels);
  EXPECT_NO_THROW(Magick::Image(Magick::Geometry(2500, 2500), Magick::Color("red")));
}

}  // namespace
