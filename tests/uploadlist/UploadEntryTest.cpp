/*
 * Tests UploadEntry on its own, starting with the names it derives from a path and a relative name
 * for display, upload, the converted copy and the thumbnail. It also covers file sizes read with a
 * 4 GB cutoff, and check results that are kept until Init resets them. Converted copies are made
 * in the shared work folder, named after the first free candidate, replaced by later passes and
 * deleted with the entry that owns them. Tests that touch files or images use the ListTest fixture
 * for its temporary folder and image library setup.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/uploadlist/UploadListFixture.h"
#include "uploadlist/UploadEntry.h"

namespace {

using uploadlist::UploadEntry;
using uploadlisttest::ListTest;
using uploadlisttest::MakeFile;
using uploadlisttest::MakeImage;

// One row per path, holding the expected value of every name getter. The last two names are given
// without the work folder, which the loop prepends.
struct NameCase {
  const char* path;
  const char* relativeName;
  bool convertible;
  const char* folder;
  const char* fileName;
  const char* baseName;
  const char* uploadExtension;
  const char* uploadFileName;
  const char* convertedRelativeName;
  const char* convertedName;  // convertedPath after the work folder
  const char* thumbnailName;  // thumbnailPath after the work folder
};

TEST(UploadEntryTest, DerivedNames) {
  // Traced rows: semicolons are dropped from the file name but kept in the relative name. Both
  // convertible rows upload as "jpg", the upper-case "PNG" included. The last dot splits base and
  // extension, so "y.tar.gz" gives base "y.tar", "README" gives an empty extension and an upload
  // name ending in ".", and ".profile" gives an empty base.
  const NameCase cases[] = {
      {"/A/a;b.png", "/A/a;b.png", false, "/A", "ab.png", "ab", "png", "ab.png", "/A/a;b.png",
       "ab.converted.png", "ab.converted_small.png"},
      {"/A/photo.PNG", "/A/photo.PNG", true, "/A", "photo.PNG", "photo", "jpg", "photo.jpg",
       "/A/photo.jpg", "photo.converted.jpg", "photo.converted_small.jpg"},
      {"/A/README", "/A/README", false, "/A", "README", "README", "", "README.", "/A/README.",
       "README.converted.", "README.converted_small."},
      {"/A/.profile", "/A/.profile", false, "/A", ".profile", "", "profile", ".profile",
       "/A/.profile", ".converted.profile", ".converted_small.profile"},
      {"/A/B/C/y.tar.gz", "B\\C\\y.tar.gz", false, "/A/B/C", "y.tar.gz", "y.tar", "gz", "y.tar.gz",
       "B\\C\\y.tar.gz", "y.tar.converted.gz", "y.tar.converted_small.gz"},
      {"/A/B/x.bmp", "B\\x.bmp", true, "/A/B", "x.bmp", "x", "jpg", "x.jpg", "B\\x.jpg",
       "x.converted.jpg", "x.converted_small.jpg"},
      // A dot in a folder name neither cuts the folder nor loses the converted name.
      {"/A/B.d/IMG", "B.d\\IMG", false, "/A/B.d", "IMG", "IMG", "", "IMG.", "B.d\\IMG.",
       "IMG.converted.", "IMG.converted_small."},
      {"/A/x;.;jpg", "/A/x;.;jpg", false, "/A", "x.jpg", "x", "jpg", "x.jpg", "/A/x;.jpg",
       "x.converted.jpg", "x.converted_small.jpg"},
      // Without any "/" nothing is derived.
      {"x.jpg", "x.jpg", false, "", "", "", "", "", "", "", ""},
  };
  // WorkFolder ends in exactly one "/", as the next test checks, so plain concatenation builds the
  // expected copy paths.
  const std::string work = uploadlist::WorkFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    UploadEntry entry(c.path, c.relativeName, 3, c.convertible, 0);
    EXPECT_EQ(entry.GetFolder(), c.folder);
    EXPECT_EQ(entry.GetFileName(), c.fileName);
    EXPECT_EQ(entry.GetBaseName(), c.baseName);
    EXPECT_EQ(entry.GetUploadExtension(), c.uploadExtension);
    EXPECT_EQ(entry.GetUploadFileName(), c.uploadFileName);
    EXPECT_EQ(entry.GetConvertedRelativeName(), c.convertedRelativeName);
    // The row without any "/" has no file name, and it must give empty converted and thumbnail
    // paths rather than the bare work folder.
    const bool derived = *c.fileName != '\0';
    EXPECT_EQ(entry.GetConvertedPath(), derived ? work + c.convertedName : "");
    EXPECT_EQ(entry.GetThumbnailPath(), derived ? work + c.thumbnailName : "");
    EXPECT_EQ(entry.GetRelativeName(), c.relativeName);
    EXPECT_EQ(entry.GetPath(), c.path);
    // A fresh entry holds check code -1, is not converted and reports kind 0.
    EXPECT_EQ(entry.GetCheckCode(), -1);
    EXPECT_FALSE(entry.IsConverted());
    EXPECT_EQ(entry.GetKind(), 0);
  }
}

TEST(UploadEntryTest, WorkFolderHasOneTrailingSlash) {
  const std::string work = uploadlist::WorkFolder();
  // At least two characters are needed to look at the one before the last, which proves the slash
  // at the end is not doubled.
  ASSERT_GE(work.size(), 2u);
  EXPECT_EQ(work.back(), '/');
  EXPECT_NE(work[work.size() - 2], '/');
}

struct DisplayCase {
  int16_t mode;
  const char* displayName;
};

TEST(UploadEntryTest, DisplayNameFollowsDirectoryMode) {
  const DisplayCase cases[] = {
      {1, "/A/B/a;b.jpg"}, {2, "B\\a;b.jpg"}, {3, "ab.jpg"}, {-1, ""}, {0, ""}, {4, ""},
  };
  UploadEntry entry("/A/B/a;b.jpg", "B\\a;b.jpg", -1, false, 0);
  for (const auto& c : cases) {
    entry.SetDirectoryMode(c.mode);
    EXPECT_EQ(entry.GetDisplayName(), c.displayName) << c.mode;
    EXPECT_EQ(entry.GetDirectoryMode(), c.mode);
  }
}

TEST_F(ListTest, SizeAndExistence) {
  // MakeFile makes sparse files, so the 4 GB ones cost no disk. A zero-byte file reports Exists as
  // false, just like a missing one.
  MakeFile(folder + "/empty.jpg", 0);
  MakeFile(folder + "/full.jpg", 1234);
  MakeFile(folder + "/huge.jpg", (1ull << 32) + 5);
  MakeFile(folder + "/edge.jpg", (1ull << 32) - 1);
  ASSERT_EQ(::mkfifo((folder + "/pipe.jpg").c_str(), 0644), 0);

  const UploadEntry empty(folder + "/empty.jpg", "", 3, false, 0);
  EXPECT_EQ(empty.GetSize(), 0u);
  EXPECT_FALSE(empty.Exists());
  const UploadEntry full(folder + "/full.jpg", "", 3, false, 0);
  EXPECT_EQ(full.GetSize(), 1234u);
  EXPECT_TRUE(full.Exists());
  const UploadEntry missing(folder + "/missing.jpg", "", 3, false, 0);
  EXPECT_EQ(missing.GetSize(), 0u);
  EXPECT_FALSE(missing.Exists());
  EXPECT_EQ(uploadlist::FileSize(folder + "/huge.jpg"), 0u);  // 4 GB and more: 0, not wrapped
  EXPECT_EQ(uploadlist::FileSize(folder + "/edge.jpg"), 4294967295u);
  EXPECT_EQ(uploadlist::FileSize(folder + "/pipe.jpg"), 0u);  // returns, does not block
  // A folder and an empty path also read as size 0.
  EXPECT_EQ(uploadlist::FileSize(folder), 0u);
  EXPECT_EQ(uploadlist::FileSize(""), 0u);
}

TEST_F(ListTest, CheckResultAndInitForgetsIt) {
  UploadEntry entry(folder + "/a.jpg", folder + "/a.jpg", 3, false, 0);
  entry.SetCheckFileResult(5, "zu groß");
  int32_t code = 0;
  std::string message;
  entry.GetCheckFileResult(code, message);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(message, "zu groß");
  // Init re-targets the same object: it must drop the stored result back to -1 and empty text
  // while deriving the names for the new path.
  entry.Init(folder + "/b.jpg", folder + "/b.jpg", 3, false, 0);
  entry.GetCheckFileResult(code, message);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(message, "");
  EXPECT_EQ(entry.GetFileName(), "b.jpg");
}

TEST_F(ListTest, ImageQuestionsGoToTheAdapter) {
  MakeImage(folder + "/pic.png", 40, 30);
  uploadlist::UploadEntry image(folder + "/pic.png", "", 3, false, 0);
  EXPECT_TRUE(image.IsImage());
  EXPECT_EQ(image.GetImageFormat(), "png");
  // Width and height go in as the box to fit and come back as the thumbnail's size. A 40x30
  // picture scaled into 20x20 keeps its shape: 20 wide and 30*20/40 = 15 high.
  int width = 20, height = 20;
  auto thumbnail = image.MakeThumbnail(width, height);
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(width, 20);
  EXPECT_EQ(height, 15);

  // The content decides, not the extension: a text file named .png is no image, has no format and
  // yields no thumbnail.
  testsupport::WriteFile(folder + "/notes.png", "just text");
  uploadlist::UploadEntry text(folder + "/notes.png", "", 3, false, 0);
  EXPECT_FALSE(text.IsImage());
  EXPECT_EQ(text.GetImageFormat(), "");
  EXPECT_EQ(text.MakeThumbnail(width, height), nullptr);
}

TEST_F(ListTest, ConvertedCopyTakesTheFirstFreeName) {
  const std::string work = uploadlist::WorkFolder();
  MakeImage(folder + "/freename.png", 300, 200);
  // These two files hold the first two candidate names, so the copy must land on "_2" and leave
  // both files untouched.
  testsupport::WriteFile(work + "freename.converted.jpg", "taken 0");
  testsupport::WriteFile(work + "freename.converted_1.jpg", "taken 1");

  {
    UploadEntry entry(folder + "/freename.png", folder + "/freename.png", 3, true, 0);
    // A return of 1 means the copy was made. The last argument is the size limit that
    // FailedSecondConversionUploadsTheOwnFile sets to one byte.
    ASSERT_EQ(entry.CreateConvertedCopy("100x100", 1, 1, 20480), 1);
    EXPECT_EQ(entry.GetConvertedPath(), work + "freename.converted_2.jpg");
    EXPECT_TRUE(entry.IsConverted());
    EXPECT_EQ(entry.GetConvertedSize(), uploadlist::FileSize(work + "freename.converted_2.jpg"));
    EXPECT_GT(entry.GetConvertedSize(), 0u);
    // The format reported after conversion is that of the copy, not of the png source.
    EXPECT_EQ(entry.GetImageFormat(), "jpeg");
    // Files of other owners are left alone.
    EXPECT_EQ(testsupport::ReadFile(work + "freename.converted.jpg"), "taken 0");
    EXPECT_EQ(testsupport::ReadFile(work + "freename.converted_1.jpg"), "taken 1");
  }
  // The converted copy goes with its entry.
  EXPECT_FALSE(std::filesystem::exists(work + "freename.converted_2.jpg"));
}

// A second conversion pass numbers its copy past the first one; the first copy is then nobody's
// and must not stay behind in the temporary folder.
TEST_F(ListTest, SecondConversionReplacesTheFirstCopy) {
  const std::string work = uploadlist::WorkFolder();
  MakeImage(folder + "/twice.png", 300, 200);
  {
    UploadEntry entry(folder + "/twice.png", folder + "/twice.png", 3, true, 0);
    ASSERT_EQ(entry.CreateConvertedCopy("100x100", 1, 1, 20480), 1);
    const std::string first = entry.GetConvertedPath();
    ASSERT_EQ(first, work + "twice.converted.jpg");
    // The first copy still exists while the new name is chosen, so the second pass takes "_1" and
    // only then deletes the first copy.
    ASSERT_EQ(entry.CreateConvertedCopy("200x200", 1, 1, 20480), 1);
    EXPECT_EQ(entry.GetConvertedPath(), work + "twice.converted_1.jpg");
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_TRUE(entry.IsConverted());
    EXPECT_EQ(entry.GetConvertedSize(), uploadlist::FileSize(entry.GetConvertedPath()));
    EXPECT_EQ(entry.GetImageFormat(), "jpeg");
    // A third pass: still exactly one copy.
    ASSERT_EQ(entry.CreateConvertedCopy("800x600", 1, 1, 20480), 1);
    EXPECT_TRUE(std::filesystem::exists(entry.GetConvertedPath()));
    EXPECT_FALSE(std::filesystem::exists(work + "twice.converted_1.jpg"));
  }
  // Nothing of the entry's is left in the work folder.
  for (const auto& item : std::filesystem::directory_iterator(work)) {
    // rfind at position 0 tests for a prefix, so no file in the work folder may start with
    // "twice.".
    EXPECT_EQ(item.path().filename().string().rfind("twice.", 0), std::string::npos) << item.path();
  }
}

// A pass that fails leaves the entry unconverted, even when an earlier pass had made a copy.
TEST_F(ListTest, FailedSecondConversionUploadsTheOwnFile) {
  MakeImage(folder + "/again.png", 600, 400);
  UploadEntry entry(folder + "/again.png", folder + "/again.png", 3, true, 1);
  // An empty geometry with limit 20480 still produces a copy, so the failing pass below starts
  // from an entry that is converted.
  ASSERT_EQ(entry.CreateConvertedCopy("", 1, 1, 20480), 1);
  ASSERT_TRUE(entry.IsConverted());
  // A limit of one byte cannot be met.
  EXPECT_EQ(entry.CreateConvertedCopy("", 1, 1, 1), 0);
  // After the failed pass the earlier copy no longer counts: the entry is unconverted with
  // converted size 0, so its own file is what gets uploaded.
  EXPECT_FALSE(entry.IsConverted());
  EXPECT_EQ(entry.GetConvertedSize(), 0u);
}

TEST_F(ListTest, ConvertedCopyNeverWritesThroughALink) {
  const std::string work = uploadlist::WorkFolder();
  MakeImage(folder + "/linked.png", 300, 200);
  const std::string target = folder + "/victim.jpg";
  // A link at the first candidate name counts as taken even though its target does not exist. The
  // copy therefore goes to "_1", and nothing is written through the link.
  std::filesystem::create_symlink(target, work + "linked.converted.jpg");

  UploadEntry entry(folder + "/linked.png", folder + "/linked.png", 3, true, 0);
  ASSERT_EQ(entry.CreateConvertedCopy("100x100", 1, 1, 20480), 1);
  EXPECT_EQ(entry.GetConvertedPath(), work + "linked.converted_1.jpg");
  EXPECT_FALSE(std::filesystem::exists(target));
  // The link belongs to no entry, so the test removes it itself.
  std::filesystem::remove(work + "linked.converted.jpg");
}

TEST_F(ListTest, ImageThatFitsIsNotConverted) {
  MakeImage(folder + "/fits.png", 50, 40);
  UploadEntry entry(folder + "/fits.png", folder + "/fits.png", 3, false, 0);
  // The call reports success (1) for a 50x40 picture under an 800x600 geometry, yet it leaves no
  // copy behind.
  ASSERT_EQ(entry.CreateConvertedCopy("800x600", 1, 1, 20480), 1);
  EXPECT_FALSE(entry.IsConverted());
  EXPECT_EQ(entry.GetConvertedSize(), 0u);
}

TEST(UploadEntryTest, MovingKeepsTheConvertedCopy) {
  // This is a plain TEST without the fixture, so it sets up the image library and its own folder
  // itself.
  imaging::InitializeImageLibrary("");
  const std::string folder = testsupport::MakeTempFolder("move");
  MakeImage(folder + "/moved.png", 300, 200);
  UploadEntry first(folder + "/moved.png", folder + "/moved.png", 3, true, 0);
  ASSERT_EQ(first.CreateConvertedCopy("100x100", 1, 1, 20480), 1);
  const std::string copy = first.GetConvertedPath();
  {
    // Move construction hands the copy over: the file survives the move and is deleted when
    // `second` leaves its scope, while `first` still exists.
    UploadEntry second(std::move(first));
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(second.GetConvertedPath(), copy);
  }
  EXPECT_FALSE(std::filesystem::exists(copy));
}

}  // namespace
