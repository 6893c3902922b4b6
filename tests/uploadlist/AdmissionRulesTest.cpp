/*
 * Checks the rules that decide which files may join an upload list and what the user is told about
 * the rest: the extension allow, deny and convert lists and their text form, the shortened name
 * list used in notices, single-number formatting, and the batch size limit with its dialog. Most
 * tests are tables of cases over a fresh ExtensionLists built by MakeLists. The batch tests add
 * real files of chosen sizes through the BatchSizeTest fixture, then call SelectBatchOverflow
 * directly or run ApplyBatchSizeRule against a FakeControl and read the dialog boxes the fixture
 * recorded.
 */
#include <gtest/gtest.h>

#include "platform/ProcessValues.h"
#include "resources/StringTable.h"
#include "tests/support/FakeControl.h"
#include "tests/uploadlist/UploadListFixture.h"
#include "uploadlist/AdmissionRules.h"
#include "uploadlist/ExtensionLists.h"
#include "uploadlist/UploadList.h"

namespace {

using uploadlist::ExtensionLists;
using uploadlisttest::ListTest;
using uploadlisttest::MakeFile;

// Fills the allow, deny and convert slots from raw texts; an empty text leaves its list empty,
// which the "No lists" cases rely on.
ExtensionLists MakeLists(const char* allow, const char* deny, const char* convert) {
  ExtensionLists lists;
  lists.SetExtensionList(allow, ExtensionLists::kAllow);
  lists.SetExtensionList(deny, ExtensionLists::kDeny);
  lists.SetExtensionList(convert, ExtensionLists::kConvert);
  return lists;
}

struct RefusalCase {
  const char* allow;
  const char* deny;
  const char* convert;
  const char* fileName;
  bool refused;
};

// Read together, the cases give the order of the rules: a name with no extension, or with only a
// leading dot, is admitted; a non-empty deny list alone decides; otherwise a name is refused only
// when an allow or convert list exists and neither holds its lower-cased last extension.
TEST(AdmissionRulesTest, ExtensionRefusal) {
  const RefusalCase cases[] = {
      // Allow list with capitals and blanks: items are trimmed and lower-cased.
      {"JPG, Gif", "", "", "a.jpg", false},
      {"JPG, Gif", "", "", "b.GIF", false},
      {"JPG, Gif", "", "", "c.jpeg", true},
      {"jpg", "", "", "archive.tar.jpg", false},  // only the last dot counts
      {"jpg", "", "", "photo.jpg.exe", true},
      // A non-empty deny list alone decides.
      {"jpg", "exe", "", "a.png", false},
      {"jpg", "exe", "", "a.EXE", true},
      {"", "exe, bat", "", "a.bat", true},
      // The convert list admits too.
      {"jpg", "", "bmp", "a.bmp", false},
      {"", "", "bmp", "a.png", true},
      // No lists: everything is admitted.
      {"", "", "", "a.exe", false},
      {" , ", "", "", "a.exe", false},  // a raw text without items leaves the list empty
      // Names without an extension are admitted whatever the lists say.
      {"jpg", "", "", "README", false},
      {"jpg", "", "", ".profile", false},
      {"", "profile", "", ".profile", false},
      // A trailing dot is an empty extension, which no allow item matches.
      {"jpg", "", "", "photo.", true},
  };
  for (const auto& c : cases) {
    const ExtensionLists lists = MakeLists(c.allow, c.deny, c.convert);
    EXPECT_EQ(uploadlist::IsExtensionRefused(lists, c.fileName), c.refused)
        << c.fileName << " allow=" << c.allow << " deny=" << c.deny << " convert=" << c.convert;
  }
}

struct ConvertibleCase {
  const char* convert;
  const char* path;
  bool convertible;
};

// Only the final path component is searched for a dot, so "/home/u.bmp/readme" has no extension
// and is not convertible even though the convert list holds "bmp".
TEST(AdmissionRulesTest, Convertible) {
  const ConvertibleCase cases[] = {
      {"bmp, PNG", "/home/u/photo.PNG", true},
      {"bmp, PNG", "/home/u/photo.bmp", true},
      {"bmp, PNG", "/home/u/photo.jpg", false},
      {"", "/home/u/photo.bmp", false},
      {"bmp", "/home/u/README", false},
      // A dot in a folder name is not the file's extension.
      {"d/readme", "/home/u.d/readme", false},
      {"bmp", "/home/u.bmp/readme", false},
      {"profile", "/home/u/.profile", false},
  };
  for (const auto& c : cases) {
    const ExtensionLists lists = MakeLists("", "", c.convert);
    EXPECT_EQ(uploadlist::IsConvertible(lists, c.path), c.convertible) << c.path;
  }
}

struct ListTextCase {
  const char* raw;
  const char* text;
};

// The text form keeps empty pieces, so "jpg,,gif" reads back as "jpg, , gif" and "jpg," as "jpg,
// ", while blanks around items go and capitals are lowered.
TEST(AdmissionRulesTest, ExtensionListTextKeepsEmptyPieces) {
  const ListTextCase cases[] = {
      {"jpg,,gif", "jpg, , gif"}, {"jpg,", "jpg, "}, {" JPG , Gif ", "jpg, gif"}, {"", ""},
      {"Tiff", "tiff"},
  };
  for (const auto& c : cases) {
    ExtensionLists lists;
    lists.SetExtensionList(c.raw, ExtensionLists::kAllow);
    EXPECT_EQ(lists.GetExtensionListText(ExtensionLists::kAllow), c.text) << c.raw;
  }
}

TEST(AdmissionRulesTest, ExtensionListEditing) {
  ExtensionLists lists;
  lists.SetExtensionList("jpg, gif", ExtensionLists::kAllow);
  // A second SetExtensionList call adds to the items already there instead of replacing them.
  lists.SetExtensionList("JPG,png", ExtensionLists::kAllow);  // appends, keeps duplicates
  EXPECT_EQ(lists.Items(ExtensionLists::kAllow),
            (std::vector<std::string>{"jpg", "gif", "jpg", "png"}));
  // RawText keeps only the last text given, in its original case, while Items collected both calls
  // lowered.
  EXPECT_EQ(lists.RawText(ExtensionLists::kAllow), "JPG,png");

  lists.RemoveExtension("jpg", ExtensionLists::kAllow);  // every equal item
  EXPECT_EQ(lists.Items(ExtensionLists::kAllow), (std::vector<std::string>{"gif", "png"}));
  lists.RemoveExtension("GIF", ExtensionLists::kAllow);  // exact comparison
  // "GIF" did not match the stored "gif", so both remaining items survive.
  EXPECT_EQ(lists.Items(ExtensionLists::kAllow).size(), 2u);

  // Indexes outside 0..2 change nothing and read as empty.
  lists.SetExtensionList("exe", 3);
  lists.SetExtensionList("exe", -1);
  lists.ClearExtensionList(7);
  EXPECT_EQ(lists.GetExtensionListText(3), "");
  EXPECT_TRUE(lists.Items(3).empty());
  EXPECT_EQ(lists.Items(ExtensionLists::kAllow).size(), 2u);

  // Clearing empties the raw text as well as the items.
  lists.ClearExtensionList(ExtensionLists::kAllow);
  EXPECT_TRUE(lists.Items(ExtensionLists::kAllow).empty());
  EXPECT_EQ(lists.RawText(ExtensionLists::kAllow), "");
}

struct ShortenCase {
  std::string text;
  std::string shortened;
};

// Lines are pieces ending in "\r\n" and at most seven are kept; "..." is added only when an eighth
// complete line exists, and "<br>" comes out as "\r\n".
TEST(AdmissionRulesTest, ShortenNameList) {
  std::string seven, eight;
  // Builds "/p/1\r\n" through "/p/8\r\n", with seven holding the first seven lines and eight
  // holding all of them.
  for (int i = 1; i <= 8; ++i) {
    const std::string line = "/p/" + std::to_string(i) + "\r\n";
    if (i <= 7) seven += line;
    eight += line;
  }
  const ShortenCase cases[] = {
      {"", ""},
      {"no line end", ""},
      {"a\r\n", "a\r\n"},
      {"a\r\nb", "a\r\n"},  // a last piece without "\r\n" is dropped
      {seven, seven},
      {eight, seven + "..."},
      {eight + "tail", seven + "..."},
      {seven + "tail", seven},  // the eighth piece has no "\r\n": no "..."
      {"one<br>two\r\n", "one\r\ntwo\r\n"},
      {"a<br>\r\n<br>b\r\n", "a\r\n\r\n\r\nb\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uploadlist::ShortenNameList(c.text), c.shortened) << c.text;
  }
}

// Only the first "%d" receives the number; "%s", "%n" and any later "%d" are copied as text, and a
// format without "%d" comes back unchanged.
TEST(AdmissionRulesTest, FormatNumberTakesTheRestLiterally) {
  EXPECT_EQ(uploadlist::FormatNumber("von %d MB", 12), "von 12 MB");
  EXPECT_EQ(uploadlist::FormatNumber("%s %n %d %d", 5), "%s %n 5 %d");
  EXPECT_EQ(uploadlist::FormatNumber("none", 5), "none");
}

// Adds files of chosen sizes to one list and keeps their paths in adding order, so a test names a
// refused file as paths[i].
class BatchSizeTest : public ListTest {
 protected:
  // Adds files of the given sizes; names sort in the given order.
  void AddSized(const std::vector<uint64_t>& sizes) {
    list.SetDirectoryMode(3);
    list.SetControlType(2);
    list.SetMaxImageSize(1 << 20);
    for (size_t i = 0; i < sizes.size(); ++i) {
      const std::string path = folder + "/f" + std::to_string(i) + ".jpg";
      MakeFile(path, sizes[i]);
      paths.push_back(path);
      list.Add(0, path, true);
    }
    // Every file must be admitted, or the indexes into paths would not match the list.
    ASSERT_EQ(list.GetCount(), sizes.size());
  }

  uploadlist::UploadList list;
  std::vector<std::string> paths;
  testsupport::FakeControl control;
};

TEST_F(BatchSizeTest, LaterSmallerFileStillFits) {
  AddSized({600, 500, 300});
  std::vector<std::string> refused;
  // With a limit of 1000, 600 fits, 600 + 500 = 1100 would not, so paths[1] is refused, and 600 +
  // 300 = 900 still fits; a refused file adds nothing to the running sum.
  uploadlist::SelectBatchOverflow(list, 1000, refused);
  EXPECT_EQ(refused, (std::vector<std::string>{paths[1]}));
  EXPECT_EQ(list.GetCount(), 3u);  // the selection leaves the list alone

  refused.clear();
  uploadlist::SelectBatchOverflow(list, 0, refused);  // 0: no limit
  EXPECT_TRUE(refused.empty());

  refused.clear();
  uploadlist::SelectBatchOverflow(list, 1400, refused);  // 600 + 500 + 300 = 1400 is not below
  EXPECT_EQ(refused, (std::vector<std::string>{paths[2]}));
}

TEST_F(BatchSizeTest, FileOverTwoGigabytesNeverFits) {
  // 3 GB reads as a negative number in 32-bit signed arithmetic; it must still be refused.
  AddSized({3000000000ull, 100});
  std::vector<std::string> refused;
  // After the 3 GB file is refused, the 100-byte file fits alone, so only paths[0] comes back.
  uploadlist::SelectBatchOverflow(list, 1000, refused);
  EXPECT_EQ(refused, (std::vector<std::string>{paths[0]}));
}

// One run of ApplyBatchSizeRule: the files, the control settings, the queued dialog answer and
// what the dialog, the return value and the list must show afterwards.
struct BatchDialogCase {
  const char* name;
  std::vector<uint64_t> sizes;
  int16_t controlType;
  int32_t maxFileSize;
  int16_t korvo;
  const char* answer;  // nullptr: the dialog's default (closing it)
  bool dialogShown;
  bool uploadEnabled;
  // The number the message must contain in place of its figure.
  const char* figure;
  // What ApplyBatchSizeRule must return.
  bool goesOn;
  size_t countAfter;
};

// By these cases the dialog appears only for control type 2 with a positive limit and at least one
// refused file; "Hochladen" removes the refused files and returns true, closing or "Abbrechen"
// returns false and leaves the list whole, and when every file is refused the upload button is
// disabled.
TEST_F(BatchSizeTest, SizeDialog) {
  const BatchDialogCase cases[] = {
      {"upload without the refused",
       {600, 500, 300},
       2,
       1000,
       0,
       "Hochladen",
       true,
       true,
       "12",
       true,
       2},
      {"cancel keeps the list for the caller",
       {600, 500, 300},
       2,
       1000,
       0,
       nullptr,
       true,
       true,
       "12",
       false,
       3},
      {"korvo user reads 50", {600, 500, 300}, 2, 1000, 1, "Abbrechen", true, true, "50", false, 3},
      {"everything refused disables upload",
       {600, 700},
       2,
       100,
       0,
       "Hochladen",
       true,
       false,
       "12",
       false,
       2},
      {"nothing refused", {600, 300}, 2, 1000, 0, nullptr, false, false, "", true, 2},
      {"no limit", {600, 500}, 2, 0, 0, nullptr, false, false, "", true, 2},
      {"standard control has no batch rule",
       {600, 500},
       0,
       100,
       0,
       nullptr,
       false,
       false,
       "",
       true,
       2},
      {"single-image control has no batch rule",
       {600},
       1,
       100,
       0,
       nullptr,
       false,
       false,
       "",
       true,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty list, no paths and no recorded boxes, so no case sees files
    // or dialogs left by the one before.
    list.RemoveAll();
    paths.clear();
    dialogs.ClearBoxes();
    AddSized(c.sizes);
    control.controlType = c.controlType;
    control.maxFileSize = c.maxFileSize;
    platform::SetIsKorvoUser(c.korvo);
    if (c.answer) dialogs.QueueAnswer(c.answer);

    const bool goesOn = uploadlist::ApplyBatchSizeRule(control, list);
    // The setting is process-wide, so it goes back to 0 at once and later cases start from it.
    platform::SetIsKorvoUser(0);

    EXPECT_EQ(goesOn, c.goesOn);
    EXPECT_EQ(list.GetCount(), c.countAfter);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), c.dialogShown ? 1u : 0u);
    if (!c.dialogShown) continue;
    EXPECT_EQ(boxes[0].kind, "size");
    EXPECT_EQ(boxes[0].caption, "Fehler");
    EXPECT_EQ(boxes[0].owner, control.Window());
    EXPECT_EQ(boxes[0].text, std::string("Die ausgewählten Fotos sind größer als die maximal "
                                         "erlaubte Dateigröße von ") +
                                 c.figure +
                                 " MB.\n\nFolgende Fotos können nicht hochgeladen werden:");
    EXPECT_EQ(boxes[0].uploadEnabled, c.uploadEnabled);
    EXPECT_FALSE(boxes[0].paths.empty());
    for (const auto& refused : boxes[0].paths) {
      // The box lists full paths while the list is searched by file name; a refused file is gone
      // exactly when the rule returned true.
      EXPECT_EQ(list.Find(refused.substr(refused.rfind('/') + 1)) != nullptr, !c.goesOn);
    }
  }
}

TEST_F(BatchSizeTest, OwnMessageFormatIsUsedLiterally) {
  AddSized({600, 500});
  control.controlType = 2;
  control.maxFileSize = 700;
  uploadlist::ApplyBatchSizeRule(control, list, "Zu groß (%s): %d MB");
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // A format passed in replaces the default message: its "%s" stays as written and its "%d" takes
  // the same figure the default text shows.
  EXPECT_EQ(boxes[0].text, "Zu groß (%s): 12 MB");
}

// An empty name list shows nothing and returns true; otherwise one notice owned by the given
// window is shown and the call returns false.
TEST_F(ListTest, NotImageNotice) {
  EXPECT_TRUE(uploadlist::ShowNotImageNotice(7, {}));
  EXPECT_TRUE(Boxes().empty());

  std::vector<std::string> names;
  std::string expectedNames;
  for (int i = 0; i < 9; ++i) {
    names.push_back("/p/n" + std::to_string(i) + ".txt");
    // Nine names are passed but only the first seven are expected, followed by "...".
    if (i < 7) expectedNames += names.back() + "\r\n";
  }
  EXPECT_FALSE(uploadlist::ShowNotImageNotice(7, names));
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, 7u);
  EXPECT_EQ(boxes[0].text,
            "Bei der ausgewählten Datei handelt es sich nicht um eine Bilddatei. Bitte wählen Sie "
            "eine andere Datei.\r\n\r\nDie folgenden Dateien können daher nicht hochgeladen "
            "werden:\r\n\r\n" +
                expectedNames + "...");
  EXPECT_EQ(boxes[0].caption, "Hinweis: falscher Dateityp");
  EXPECT_EQ(boxes[0].style, 0x10040u);
}

}  // namespace
