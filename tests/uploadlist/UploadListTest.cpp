/*
 * Tests UploadList, which adds single files or walked folders under keys chosen by the directory
 * mode. Files are admitted through allow, deny and convert extension lists, a 4 GB cap, and a
 * per-file megabyte limit under control type 2. Refused and too-large names are collected for
 * notices shown through the dialog service. The list also keeps check results per entry and for
 * the whole batch. Keys iterate in byte order through a cursor that ResetIteration sets and
 * GetNext advances. The fixture's scripted dialog service records every box, so text, caption,
 * style and owner can be compared.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "resources/StringTable.h"
#include "tests/support/FakeControl.h"
#include "tests/uploadlist/UploadListFixture.h"
#include "uploadlist/AdmissionRules.h"
#include "uploadlist/UploadList.h"

namespace {

using uploadlist::UploadEntry;
using uploadlist::UploadList;
using uploadlisttest::ListTest;
using uploadlisttest::MakeFile;
using uploadlisttest::MakeImage;

// 2^32 bytes, the first size the list refuses with a notice.
constexpr uint64_t kFourGigabytes = 1ull << 32;
// Every notice gets this owner, and each recorded box must carry it back.
constexpr platform::WindowHandle kOwner = 42;

// The keys in traversal order.
std::vector<std::string> Keys(UploadList& list) {
  std::vector<std::string> keys;
  std::string key;
  UploadEntry* entry = nullptr;
  // The cursor must be reset first so the walk starts at the smallest key.
  list.ResetIteration();
  while (list.GetNext(key, entry)) keys.push_back(key);
  return keys;
}

TEST_F(ListTest, FolderWalkGivesRelativeNamesFromTheFolderItself) {
  MakeFile(folder + "/A/B/x.jpg", 10);
  MakeFile(folder + "/A/B/C/y.jpg", 20);
  MakeFile(folder + "/A/x.jpg", 30);
  // None, one or two trailing slashes must all give the same keys, so the parent "/A" is cut off
  // the same way each time.
  for (const std::string& top : {folder + "/A/B", folder + "/A/B/", folder + "/A/B//"}) {
    SCOPED_TRACE(top);
    UploadList list;
    list.SetDirectoryMode(2);
    list.Add(kOwner, top, true);
    // Keys use "\" between folders and start with the walked folder's own name "B", not with its
    // parent.
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"B\\C\\y.jpg", "B\\x.jpg"}));
    const UploadEntry* y = list.Find("B\\C\\y.jpg");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->GetPath(), folder + "/A/B/C/y.jpg");
    EXPECT_EQ(y->GetSize(), 20u);

    // After the walk a file added by itself keeps its full path as relative name.
    list.Add(kOwner, folder + "/A/x.jpg", true);
    const UploadEntry* x = list.Find(folder + "/A/x.jpg");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetRelativeName(), folder + "/A/x.jpg");
  }
  // A plain walk shows no notice at all.
  EXPECT_TRUE(Boxes().empty());
}

// A folder named without any "/" (relative to the working folder) has no parent to cut: its
// members keep the whole path, still with "\" between the folders as the server splits them.
TEST_F(ListTest, FolderGivenWithoutSlashKeepsItsNameFirst) {
  MakeFile(folder + "/Fotos/x.jpg", 10);
  MakeFile(folder + "/Fotos/C/y.jpg", 20);
  const auto previousFolder = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  UploadList list;
  list.SetDirectoryMode(2);
  list.Add(kOwner, "Fotos", true);
  // The working folder is restored right after Add, before any ASSERT below could return early and
  // leave it changed for later tests.
  std::filesystem::current_path(previousFolder);
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"Fotos\\C\\y.jpg", "Fotos\\x.jpg"}));
  const UploadEntry* y = list.Find("Fotos\\C\\y.jpg");
  ASSERT_NE(y, nullptr);
  // The path keeps its "/" separators and stays relative; only the key and the relative names use
  // "\".
  EXPECT_EQ(y->GetPath(), "Fotos/C/y.jpg");
  EXPECT_EQ(y->GetConvertedRelativeName(), "Fotos\\C\\y.jpg");
}

TEST_F(ListTest, FolderWalkSkipsLinksToFoldersAndSpecialFiles) {
  MakeFile(folder + "/T/a.jpg", 1);
  MakeFile(folder + "/T/sub/b.jpg", 2);
  MakeFile(folder + "/outside.jpg", 3);
  // "up" points back at T, so following it would walk T again inside itself. The walk skips such
  // links and the FIFO, but it follows the file link linked.jpg, which reports its target's 3
  // bytes.
  std::filesystem::create_directory_symlink(folder + "/T", folder + "/T/sub/up");
  std::filesystem::create_symlink(folder + "/outside.jpg", folder + "/T/linked.jpg");
  ASSERT_EQ(::mkfifo((folder + "/T/pipe.jpg").c_str(), 0644), 0);

  UploadList list;
  list.SetDirectoryMode(2);
  list.Add(kOwner, folder + "/T", true);
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"T\\a.jpg", "T\\linked.jpg", "T\\sub\\b.jpg"}));
  EXPECT_EQ(list.Find("T\\linked.jpg")->GetSize(), 3u);

  // A link to a folder chosen by the user is walked.
  std::filesystem::create_directory_symlink(folder + "/T/sub", folder + "/chosen");
  // A folder link given directly is walked, and its keys start with the link's own name.
  list.Add(kOwner, folder + "/chosen", true);
  EXPECT_NE(list.Find("chosen\\b.jpg"), nullptr);
}

TEST_F(ListTest, NothingHappensForMissingOrSpecialPaths) {
  ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0644), 0);
  UploadList list;
  list.SetDirectoryMode(1);
  list.Add(kOwner, folder + "/missing.jpg", true);
  list.Add(kOwner, folder + "/pipe", true);
  // A missing file, a FIFO and an empty path add nothing and show no notice. ShowRefusedNotice
  // then returns true because nothing was refused.
  list.Add(kOwner, "", true);
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(list.ShowRefusedNotice(kOwner));
}

TEST_F(ListTest, KeysAreInByteOrder) {
  for (const char* name : {"a.jpg", "B.jpg", "\xC3\xA4.jpg", "z.jpg", "A.jpg", "_.jpg"}) {
    MakeFile(folder + "/" + name, 1);
  }
  UploadList list;
  list.SetDirectoryMode(3);
  list.Add(kOwner, folder, true);
  // Byte values decide the order: 'A' 65, 'B' 66, '_' 95, 'a' 97, 'z' 122, and the name whose
  // first byte is 0xC3 comes last.
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"A.jpg", "B.jpg", "_.jpg", "a.jpg", "z.jpg",
                                                  "\xC3\xA4.jpg"}));
}

TEST_F(ListTest, DuplicateKeysKeepTheFirstEntry) {
  MakeFile(folder + "/one/x.jpg", 1);
  MakeFile(folder + "/two/x.jpg", 2);
  UploadList list;
  list.SetDirectoryMode(3);
  list.Add(kOwner, folder + "/one/x.jpg", true);
  // Mode 3 keys by file name, so both files want "x.jpg" and the second Add is dropped without a
  // notice.
  list.Add(kOwner, folder + "/two/x.jpg", true);
  ASSERT_EQ(list.GetCount(), 1u);
  EXPECT_EQ(list.Find("x.jpg")->GetPath(), folder + "/one/x.jpg");

  // A list left at directory mode -1 keys every entry by the empty text: only the first stays.
  UploadList direct;
  direct.Add(kOwner, folder + "/two/x.jpg", true);
  direct.Add(kOwner, folder + "/one/x.jpg", true);
  ASSERT_EQ(direct.GetCount(), 1u);
  EXPECT_EQ(direct.Find("")->GetPath(), folder + "/two/x.jpg");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ListTest, EmptyFileIsAddedWithoutSize) {
  MakeFile(folder + "/empty.jpg", 0);
  UploadList list;
  list.SetDirectoryMode(3);
  list.Add(kOwner, folder + "/empty.jpg", true);
  ASSERT_EQ(list.GetCount(), 1u);
  // The zero-byte file is still added, but its entry reports Exists as false.
  EXPECT_FALSE(list.Find("empty.jpg")->Exists());
}

struct FourGigabyteCase {
  uint64_t size;
  int16_t controlType;
  bool added;
  bool notice;
};

TEST_F(ListTest, FourGigabyteRule) {
  // A size of 2^32 - 1 is admitted with that exact size. Sizes of 2^32 and more are refused with
  // one notice and never counted as too large, even under control types 1 and 2.
  const FourGigabyteCase cases[] = {
      {kFourGigabytes - 1, 0, true, false},
      {kFourGigabytes, 0, false, true},
      {kFourGigabytes + 1, 0, false, true},
      {5 * kFourGigabytes, 0, false, true},
      // The 4 GB notice comes before the per-file size rule.
      {kFourGigabytes, 2, false, true},
      {kFourGigabytes, 1, false, true},
  };
  MakeFile(folder + "/big.jpg", 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " type " + std::to_string(c.controlType));
    // Boxes build up across cases, so they are cleared for each case, and MakeFile truncates
    // big.jpg to the new sparse size.
    dialogs.ClearBoxes();
    MakeFile(folder + "/big.jpg", c.size);
    UploadList list;
    list.SetDirectoryMode(3);
    list.SetControlType(c.controlType);
    list.Add(kOwner, folder + "/big.jpg", true);
    EXPECT_EQ(list.GetCount(), c.added ? 1u : 0u);
    EXPECT_TRUE(list.GetTooLargeNames().empty());
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), c.notice ? 1u : 0u);
    if (c.notice) {
      EXPECT_EQ(boxes[0].text, "Dateien größer als 4 Gigabyte können nicht verarbeitet werden.");
      EXPECT_EQ(boxes[0].caption, "Hinweis");
      EXPECT_EQ(boxes[0].style, 0x10040u);
      EXPECT_EQ(boxes[0].owner, kOwner);
    }
    if (c.added) {
      EXPECT_EQ(list.Find("big.jpg")->GetSize(), 4294967295u);
    }
  }
}

TEST_F(ListTest, FourGigabyteFileInsideAWalkIsRefusedAlone) {
  MakeFile(folder + "/W/huge.jpg", kFourGigabytes);
  MakeFile(folder + "/W/small.jpg", 5);
  UploadList list;
  list.SetDirectoryMode(3);
  list.Add(kOwner, folder + "/W", true);
  // Only the 4 GB file is refused: the walk goes on and adds small.jpg after the single notice.
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"small.jpg"}));
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(ListTest, TotalsAreThirtyTwoBitSums) {
  MakeFile(folder + "/a.jpg", kFourGigabytes - 1);
  MakeFile(folder + "/b.jpg", kFourGigabytes - 1);
  UploadList list;
  list.SetDirectoryMode(3);
  list.Add(kOwner, folder, true);
  ASSERT_EQ(list.GetCount(), 2u);
  // Two files of 2^32 - 1 bytes: the 32-bit totals wrap to 2*(2^32 - 1) - 2^32 = 4294967294, while
  // the 64-bit total keeps 8589934590.
  EXPECT_EQ(list.GetTotalSize(), 4294967294u);
  EXPECT_EQ(list.GetTotalUploadSize(), 4294967294u);
  EXPECT_EQ(list.GetTotalUploadSize64(), 2 * (kFourGigabytes - 1));
}

TEST_F(ListTest, TotalUploadSizeTakesConvertedCopies) {
  MakeImage(folder + "/totals.png", 600, 400);
  MakeFile(folder + "/plain.txt", 10);
  UploadList list;
  list.SetDirectoryMode(3);
  // With a convert list, other files need the allow list to be admitted.
  list.SetExtensionList("txt", 0);
  list.SetExtensionList("png", 2);
  list.Add(kOwner, folder + "/totals.png", true);
  list.Add(kOwner, folder + "/plain.txt", true);
  UploadEntry* image = list.Find("totals.png");
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(image->IsConvertible());
  ASSERT_EQ(image->CreateConvertedCopy("50x50", 1, 1, 20480), 1);
  ASSERT_TRUE(image->IsConverted());
  const uint32_t source = image->GetSize();
  const uint32_t converted = image->GetConvertedSize();
  ASSERT_NE(source, converted);
  // GetTotalSize counts the png source, while both upload totals count the converted copy instead;
  // the 10-byte text file counts in all three.
  EXPECT_EQ(list.GetTotalSize(), source + 10);
  EXPECT_EQ(list.GetTotalUploadSize(), converted + 10);
  EXPECT_EQ(list.GetTotalUploadSize64(), converted + 10u);
}

struct PerFileSizeCase {
  int16_t controlType;
  int32_t maxImageSizeMB;
  uint64_t size;
  bool refused;
};

TEST_F(ListTest, PerFileSizeRuleOnlyInDropZone) {
  constexpr uint64_t kMB = 1048576;
  // The limit is in units of 1048576 bytes and inclusive: 4 MB passes and one byte more fails, but
  // only under control type 2. Limit 0 admits only empty files. 4096 MB is 2^32 bytes and would be
  // 0 in 32 bits, yet a 5 MB file passes. A limit of -1 refuses even an empty file. Refused files
  // are recorded by full path.
  const PerFileSizeCase cases[] = {
      {2, 4, 4 * kMB, false},
      {2, 4, 4 * kMB + 1, true},
      {0, 4, 4 * kMB + 1, false},
      {1, 4, 4 * kMB + 1, false},
      {2, 0, 0, false},
      {2, 0, 1, true},
      // 4096 MB does not wrap to a zero limit.
      {2, 4096, 5 * kMB, false},
      {2, -1, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.controlType) + " / " + std::to_string(c.maxImageSizeMB) +
                 " MB / " + std::to_string(c.size));
    MakeFile(folder + "/p.jpg", c.size);
    UploadList list;
    list.SetDirectoryMode(3);
    list.SetControlType(c.controlType);
    list.SetMaxImageSize(c.maxImageSizeMB);
    list.Add(kOwner, folder + "/p.jpg", true);
    EXPECT_EQ(list.GetCount(), c.refused ? 0u : 1u);
    EXPECT_EQ(list.GetTooLargeNames(),
              c.refused ? std::vector<std::string>{folder + "/p.jpg"} : std::vector<std::string>{});
  }
  // Too-large files are only collected here; they get no box.
  EXPECT_TRUE(Boxes().empty());  // no notice until ShowTooLargeNotice
}

TEST_F(ListTest, TooLargeNoticeListsFifteenNames) {
  UploadList list;
  list.SetDirectoryMode(3);
  list.SetControlType(2);
  list.SetMaxImageSize(0);
  std::string expected =
      "Das ausgewählte Foto ist größer als die maximale Dateigröße von 0 MB.\r\n\r\n"
      "Folgende Fotos können daher nicht hochgeladen werden:\r\n\r\n";
  // Twenty files are refused: the notice lists the first fifteen, each ended with "\r\n", then
  // "..." for the rest. The names are cleared once shown.
  for (int i = 0; i < 20; ++i) {
    const std::string path = folder + "/big" + std::to_string(i) + ".jpg";
    MakeFile(path, 1);
    list.Add(kOwner, path, true);
    if (i < 15) expected += path + "\r\n";
  }
  expected += "...";
  list.ShowTooLargeNotice(kOwner);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, expected);
  EXPECT_EQ(boxes[0].caption, "Fehler: Datei zu groß");
  EXPECT_EQ(boxes[0].style, 0x10040u);
  EXPECT_EQ(boxes[0].owner, kOwner);
  EXPECT_TRUE(list.GetTooLargeNames().empty());

  // Exactly fifteen names: no "...". Shown once only.
  dialogs.ClearBoxes();
  for (int i = 0; i < 15; ++i) list.Add(kOwner, folder + "/big" + std::to_string(i) + ".jpg", true);
  list.ShowTooLargeNotice(kOwner);
  // The second call finds the names already cleared and shows nothing.
  list.ShowTooLargeNotice(kOwner);
  boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.find("..."), std::string::npos);
  EXPECT_EQ(boxes[0].text.substr(boxes[0].text.size() - 2), "\r\n");

  // Names left over when the list is no longer a drop zone are forgotten without a word.
  dialogs.ClearBoxes();
  // The file is refused again and recorded, but switching to control type 0 makes
  // ShowTooLargeNotice discard the name without a box.
  list.Add(kOwner, folder + "/big0.jpg", true);
  list.SetControlType(0);
  list.ShowTooLargeNotice(kOwner);
  EXPECT_TRUE(list.GetTooLargeNames().empty());
  EXPECT_TRUE(Boxes().empty());
}

struct RefusedNoticeCase {
  const char* name;
  const char* allow;
  const char* deny;
  const char* convert;
  int16_t controlType;
  std::vector<const char*> files;
  std::vector<const char*> admitted;
  // The expected list text after the intro: items are lower-cased, joined by ", " and ended with
  // ".".
  const char* firstPart;  // nullptr: no notice
};

TEST_F(ListTest, RefusedNotice) {
  const std::string allowText =
      "Sie dürfen in diesen Ordner nur Dateien\r\nmit den folgenden Endungen hochladen:\r\n\r\n";
  const std::string denyText =
      "Sie dürfen in diesen Ordner keine Dateien\r\nmit den folgenden Endungen hochladen:\r\n\r\n";
  // "c.jpeg" is refused under allow "jpg", so the two spellings are not merged. Allow and convert
  // lists are named together. A non-empty deny list decides alone, so a.png passes despite allow
  // "jpg". In the drop zone case the name is recorded but no box is shown. Files without any
  // extension are admitted under an allow list.
  const RefusedNoticeCase cases[] = {
      {"allow list",
       "JPG, Gif",
       "",
       "",
       0,
       {"a.jpg", "b.GIF", "c.jpeg"},
       {"a.jpg", "b.GIF"},
       "jpg, gif."},
      {"allow and convert", "jpg", "", "bmp", 0, {"a.bmp", "c.png"}, {"a.bmp"}, "jpg, bmp."},
      {"deny list", "", "exe", "", 0, {"a.exe", "b.png"}, {"b.png"}, "exe."},
      {"deny list decides alone", "jpg", "exe", "", 0, {"a.png", "b.exe"}, {"a.png"}, "jpg."},
      {"drop zone refuses silently", "jpg", "", "", 2, {"a.png"}, {}, nullptr},
      {"nothing refused",
       "jpg",
       "",
       "",
       0,
       {"a.jpg", "README", ".profile"},
       {".profile", "README", "a.jpg"},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.ClearBoxes();
    const std::string dir = testsupport::MakeTempFolder("refused");
    UploadList list;
    list.SetDirectoryMode(3);
    list.SetControlType(c.controlType);
    // A 100 MB limit keeps the per-file size rule out of the one-byte drop zone case.
    list.SetMaxImageSize(100);
    list.SetExtensionList(c.allow, 0);
    list.SetExtensionList(c.deny, 1);
    list.SetExtensionList(c.convert, 2);
    std::string refusedNames;
    for (const char* file : c.files) {
      MakeFile(dir + "/" + file, 1);
      list.Add(kOwner, dir + "/" + file, true);
      // Each file missing from `admitted` is expected in the refused names, in Add order, ended
      // with "\r\n".
      if (std::find_if(c.admitted.begin(), c.admitted.end(),
                       [&](const char* a) { return std::string(a) == file; }) == c.admitted.end()) {
        refusedNames += dir + "/" + file + "\r\n";
      }
    }
    std::vector<std::string> admitted(c.admitted.begin(), c.admitted.end());
    EXPECT_EQ(Keys(list), admitted);
    EXPECT_EQ(list.GetRefusedNames(), refusedNames);

    // The return value is true exactly when nothing was refused; the drop zone case returns false
    // even though it shows no box.
    EXPECT_EQ(list.ShowRefusedNotice(kOwner), refusedNames.empty());
    EXPECT_TRUE(list.GetRefusedNames().empty());
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), c.firstPart ? 1u : 0u);
    if (c.firstPart) {
      // The intro follows whether the allow list is non-empty, even in the case where the deny
      // list decided.
      const std::string intro = *c.allow ? allowText : denyText;
      EXPECT_EQ(boxes[0].text, intro + c.firstPart +
                                   "\r\n\r\nDie folgenden Dateien werden daher nicht "
                                   "übertragen:\r\n" +
                                   refusedNames);
      EXPECT_EQ(boxes[0].caption, "Hinweis");
      EXPECT_EQ(boxes[0].style, 0x10040u);
      EXPECT_EQ(boxes[0].owner, kOwner);
    }
    // Reported once: the next call has nothing to say.
    EXPECT_TRUE(list.ShowRefusedNotice(kOwner));
    EXPECT_EQ(Boxes().size(), c.firstPart ? 1u : 0u);
  }
}

TEST_F(ListTest, RefusedNoticeShortensToSevenNames) {
  UploadList list;
  list.SetDirectoryMode(3);
  list.SetExtensionList("jpg", 0);
  std::string expectedNames;
  for (int i = 0; i < 8; ++i) {
    const std::string path = folder + "/r" + std::to_string(i) + ".png";
    MakeFile(path, 1);
    list.Add(kOwner, path, true);
    if (i < 7) expectedNames += path + "\r\n";
  }
  // Eight files are refused, so the call returns false; the box lists seven names followed by
  // "...".
  EXPECT_FALSE(list.ShowRefusedNotice(kOwner));
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  const std::string& text = boxes[0].text;
  EXPECT_EQ(text.substr(text.size() - expectedNames.size() - 3), expectedNames + "...");
}

TEST_F(ListTest, SingleImageControl) {
  MakeFile(folder + "/D/a.jpg", 1);
  MakeFile(folder + "/b.jpg", 1);
  MakeFile(folder + "/c.png", 1);
  UploadList list;
  list.SetDirectoryMode(3);
  list.SetControlType(1);
  list.SetExtensionList("jpg", 0);

  // Under control type 1 a folder is refused with its own notice and nothing is added.
  list.Add(kOwner, folder + "/D", true);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Es können keine Verzeichnisse übertragen werden. Bitte wählen Sie direkt eine "
            "Bilddatei.");
  EXPECT_EQ(boxes[0].caption, "Hinweis!");
  EXPECT_EQ(boxes[0].style, 0x10040u);
  EXPECT_EQ(list.GetCount(), 0u);

  dialogs.ClearBoxes();
  list.Add(kOwner, folder + "/b.jpg", true);
  list.Add(kOwner, folder + "/c.png", true);  // refused by extension before the image rule
  EXPECT_TRUE(Boxes().empty());
  // With b.jpg already in the list, a second admissible image is refused with the one-image
  // notice.
  list.Add(kOwner, folder + "/D/a.jpg", true);
  boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Sie dürfen nur ein Bild hochladen!");
  EXPECT_EQ(boxes[0].caption, uploadlist::kApplicationTitle);
  EXPECT_EQ(boxes[0].style, platform::kMbOk | platform::kMbIconExclamation);
  EXPECT_EQ(boxes[0].owner, kOwner);
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"b.jpg"}));
}

// A list of three entries (a.jpg, b.jpg in a walked folder "S", c.png converted).
class CheckResultTest : public ListTest {
 protected:
  // Walking S in mode 2, with jpg allowed and png on the convert list, gives three entries.
  // Converting c.png gives it upload names ending in ".jpg".
  void SetUp() override {
    ListTest::SetUp();
    MakeFile(folder + "/S/a.jpg", 1);
    MakeFile(folder + "/S/sub/b.jpg", 2);
    MakeImage(folder + "/S/c.png", 300, 200);
    list.SetDirectoryMode(2);
    list.SetExtensionList("jpg", 0);
    list.SetExtensionList("png", 2);
    list.Add(kOwner, folder + "/S", true);
    ASSERT_EQ(list.GetCount(), 3u);
    ASSERT_EQ(list.Find("S\\c.png")->CreateConvertedCopy("100x100", 1, 1, 20480), 1);
    ASSERT_TRUE(list.Find("S\\c.png")->IsConverted());
  }

  // Find returns nullptr for an unknown key, so only keys known to be in the list are passed.
  int32_t CodeOf(const std::string& key) { return list.Find(key)->GetCheckCode(); }

  UploadList list;
};

struct ByNameCase {
  const char* name;
  bool found;
  const char* key;
};

TEST_F(CheckResultTest, ByName) {
  // A name matches a relative key or a file name. A converted entry answers only to its upload
  // names, not its original ones. Matching is case-sensitive, and "/" does not stand in for "\".
  const ByNameCase cases[] = {
      {"a.jpg", true, "S\\a.jpg"},
      {"S\\sub\\b.jpg", true, "S\\sub\\b.jpg"},
      {"b.jpg", true, "S\\sub\\b.jpg"},
      {"c.jpg", true, "S\\c.png"},  // a converted entry answers to its upload names
      {"S\\c.jpg", true, "S\\c.png"},
      {"c.png", false, nullptr},
      {"S\\c.png", false, nullptr},
      {"A.JPG", false, nullptr},  // case-sensitive
      {"S/a.jpg", false, nullptr},
      {"", false, nullptr},
  };
  int32_t code = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes a new code, so the check below proves which entry this call reached.
    ++code;
    EXPECT_EQ(list.SetCheckResultByName(c.name, code, "text"), c.found);
    if (c.found) {
      EXPECT_EQ(CodeOf(c.key), code);
      EXPECT_EQ(list.Find(c.key)->GetCheckMessage(), "text");
    }
  }
}

TEST_F(CheckResultTest, RemoveFilesWithErrorKeepsOnlyZero) {
  list.SetCheckResultByName("a.jpg", 0, "ok");
  list.SetCheckResultByName("c.jpg", 3, "nein");
  // b.jpg was never reported and still holds -1.
  list.RemoveFilesWithError();
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"S\\a.jpg"}));
  list.SetCheckResultByName("a.jpg", -7, "");
  list.RemoveFilesWithError();
  EXPECT_EQ(list.GetCount(), 0u);
  list.RemoveFilesWithError();  // on an empty list
  EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(CheckResultTest, RemoveFilesByExactPath) {
  // RemoveFiles compares against GetPath exactly, so another case, a trailing slash or a key given
  // in place of a path removes nothing.
  list.RemoveFiles({folder + "/S/A.JPG", folder + "/S/sub/b.jpg/", "S\\c.png"});
  EXPECT_EQ(list.GetCount(), 3u);
  // An unknown path is ignored while the other two are removed.
  list.RemoveFiles({folder + "/S/sub/b.jpg", folder + "/S/c.png", folder + "/S/nothere.jpg"});
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"S\\a.jpg"}));
  list.RemoveFiles({});
  EXPECT_EQ(list.GetCount(), 1u);
}

TEST_F(CheckResultTest, BatchAndLastFileResults) {
  int32_t code = -5;
  std::string text = "x";
  // Before any Set the batch and last-file results read 0 and empty text; the -5 and "x" prove the
  // getters overwrite their outputs.
  list.GetBatchCheckResult(code, text);
  EXPECT_EQ(code, 0);  // a new list lets the upload go on
  EXPECT_EQ(text, "");
  list.GetLastFileCheckResult(code, text);
  EXPECT_EQ(code, 0);
  list.SetBatchCheckResult(2, "gesperrt");
  list.SetLastFileCheckResult(4, "zu groß");
  // Error records are stored and returned unchanged.
  list.SetFileErrorRecords("4:a.jpg:zu groß||");
  list.GetBatchCheckResult(code, text);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(text, "gesperrt");
  list.GetLastFileCheckResult(code, text);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(text, "zu groß");
  EXPECT_EQ(list.GetFileErrorRecords(), "4:a.jpg:zu groß||");
}

TEST_F(CheckResultTest, Cursor) {
  std::string key = "stale";
  UploadEntry* entry = nullptr;
  UploadList empty;
  entry = list.Find("S\\a.jpg");
  // GetNext on a list with nothing left clears both outputs, so stale values from an earlier call
  // do not survive.
  EXPECT_FALSE(empty.GetNext(key, entry));
  EXPECT_EQ(key, "");
  EXPECT_EQ(entry, nullptr);

  // An insertion leaves the cursor at the end.
  MakeFile(folder + "/late.jpg", 1);
  list.ResetIteration();
  list.Add(kOwner, folder + "/late.jpg", true);
  // An entry inserted after the reset leaves the cursor at the end.
  EXPECT_FALSE(list.GetNext(key, entry));

  // Removing the entry under the cursor moves the cursor on instead of leaving it dangling.
  list.ResetIteration();
  ASSERT_TRUE(list.GetNext(key, entry));
  // The full-path key sorts first because '/' (47) is below 'S' (83).
  EXPECT_EQ(key, folder + "/late.jpg");
  // After returning late.jpg the cursor rests on the next key, S\a.jpg.
  list.Remove("S\\a.jpg");  // the cursor's entry
  ASSERT_TRUE(list.GetNext(key, entry));
  EXPECT_EQ(key, "S\\c.png");
  EXPECT_EQ(entry->GetPath(), folder + "/S/c.png");
  // S\sub\b.jpg was the only key after S\c.png, so removing it leaves nothing to return.
  list.RemoveFiles({folder + "/S/sub/b.jpg"});
  EXPECT_FALSE(list.GetNext(key, entry));

  list.Remove("no such key");
  // An unknown key removes nothing: late.jpg and c.png remain.
  EXPECT_EQ(list.GetCount(), 2u);
  list.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0u);
  list.ResetIteration();
  EXPECT_FALSE(list.GetNext(key, entry));
}

TEST_F(ListTest, ControlPropertiesReplaceTheLists) {
  testsupport::FakeControl control;
  control.controlType = 2;
  control.maxImageSize = 9;
  control.extAllow = "JPG, gif";
  control.convertExtAllow = "bmp";
  UploadList list;
  list.SetExtensionList("png", 0);
  list.SetExtensionList("exe", 1);
  // ApplyControlProperties replaces all three lists with the control's text: items are lower-cased
  // and the deny list ends up empty. png is now refused, and a BMP file is convertible whatever
  // its case.
  list.ApplyControlProperties(control);
  EXPECT_EQ(list.GetControlType(), 2);
  EXPECT_EQ(list.GetMaxImageSize(), 9);
  EXPECT_EQ(list.GetExtensionLists().Items(0), (std::vector<std::string>{"jpg", "gif"}));
  EXPECT_TRUE(list.GetExtensionLists().Items(1).empty());
  EXPECT_EQ(list.GetExtensionListText(2), "bmp");
  EXPECT_TRUE(list.IsExtensionRefused("a.png"));
  EXPECT_TRUE(list.IsConvertible("/x/a.BMP"));
}

TEST_F(ListTest, DirectoryModeAndExtensionTextPassThrough) {
  UploadList list;
  // The defaults are directory mode -1, control type 0 and a limit of 4 MB.
  EXPECT_EQ(list.GetDirectoryMode(), -1);
  EXPECT_EQ(list.GetControlType(), 0);
  EXPECT_EQ(list.GetMaxImageSize(), 4);
  list.SetDirectoryMode(2);
  EXPECT_EQ(list.GetDirectoryMode(), 2);
  list.SetExtensionList("Jpg,,GIF", 0);
  // The empty item between the two commas is kept, so the text is joined back as "jpg, , gif".
  EXPECT_EQ(list.GetExtensionListText(0), "jpg, , gif");
  list.RemoveExtension("jpg", 0);
  // After jpg is removed the list still holds "" and "gif", so a.jpg is refused; a cleared list
  // refuses nothing.
  EXPECT_TRUE(list.IsExtensionRefused("a.jpg"));
  list.ClearExtensionList(0);
  EXPECT_EQ(list.GetExtensionListText(0), "");
  EXPECT_FALSE(list.IsExtensionRefused("a.jpg"));
  // A list index out of range gives empty text.
  EXPECT_EQ(list.GetExtensionListText(5), "");
}

}  // namespace
