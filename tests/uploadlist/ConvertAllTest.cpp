/*
 * Drives ConvertAll, the pass that writes converted copies of upload-list entries into the work
 * folder, against a scripted host and real image files made with Magick++. FakeHost answers the
 * settings the pass reads and writes each progress, thumbnail, hide and pump call to a log, so a
 * test compares the whole conversation. Its onPump hook lets a test act at a chosen pump: cancel,
 * close the control, damage a file or change the list. Each test swaps in a scripted dialog
 * service and restores the previous one in TearDown. The cases cover the three control types,
 * cancelling, failures, a list changed while the pass pumps, the naming of second copies and one
 * decode per source.
 */
#include <Magick++.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "uploadlist/ConvertAll.h"
#include "imaging/ImageLibrary.h"
#include "imaging/SourceReader.h"
#include "platform/CancelRegistry.h"
#include "platform/DialogService.h"
#include "platform/Paths.h"
#include "platform/PropertyValues.h"
#include "platform/ScriptedDialogService.h"
#include "resources/StringTable.h"
#include "tests/support/Sandbox.h"
#include "uploadlist/UploadList.h"

namespace {

// Registered as a global environment so gtest initializes the image library once, before any test
// makes or converts an image.
class ImageLibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { imaging::InitializeImageLibrary(""); }
};
const auto* const kImageLibrary = ::testing::AddGlobalTestEnvironment(new ImageLibraryEnvironment);

// A converter box without windows: plain properties (the property table's initial values), and
// every call it receives written to a log as one short line, so a test compares the whole
// conversation.
class FakeHost : public uploadlist::IConversionHost {
 public:
  // Each host gets its own window handle and starts with a zero cancel flag under that window's
  // key, so the control counts as open; the destructor removes the key again.
  FakeHost() : window(platform::NewWindowHandle()) { platform::SetCancelFlag(CancelKey(), 0); }
  ~FakeHost() override { platform::RemoveCancelKey(CancelKey()); }

  using P = platform::Property;
  int16_t controlType = platform::InitialShort(P::ControlType);
  std::string currentConversionSize = "800x600";
  std::string conversionSize = platform::InitialText(P::ConversionSize);
  int16_t conversionSizeType = platform::InitialShort(P::ConversionSizeType);
  int16_t scaleDynamic = platform::InitialShort(P::ScaleDynamic);
  int32_t convertSize = platform::InitialNumber(P::ConvertSize);
  bool cancelRequested = true;  // a stale flag from an earlier pass: the pass must clear it
  // Called with the number of pumps so far, counting from 1.
  std::function<void(int pump)> onPump;
  std::vector<std::string> log;
  platform::WindowHandle window;

  int16_t ControlType() const override { return controlType; }
  std::string CurrentConversionSize() const override { return currentConversionSize; }
  std::string ConversionSize() const override { return conversionSize; }
  int16_t ConversionSizeType() const override { return conversionSizeType; }
  int16_t ScaleDynamic() const override { return scaleDynamic; }
  int32_t ConvertSize() const override { return convertSize; }
  // Only the maximum is logged, e.g. "range 100".
  void SetProgressRange(int maximum) override { log.push_back("range " + std::to_string(maximum)); }
  void SetProgressText(const std::string& name, uint32_t size, uint32_t total, int index,
                       int count) override {
    (void)size;
    // The size argument is left out of the log, so lines stay the same whatever the encoder
    // writes.
    log.push_back("text " + name + " " + std::to_string(index) + "/" + std::to_string(count) +
                  " of " + std::to_string(total));
  }
  void SetProgressPosition(int filePosition, int batchPosition) override {
    // The pass is expected to send the same value for file and batch progress, so only one is
    // logged.
    EXPECT_EQ(filePosition, batchPosition);
    log.push_back("pos " + std::to_string(filePosition));
  }
  // The fixed area thumbnails are fitted into: 320x240 scales by 215/240 to 286x215, while 100x50
  // scales by 400/100 to 400x200.
  void GetPictureSize(int& width, int& height) override {
    width = 400;
    height = 215;
  }
  void ShowThumbnail(std::unique_ptr<imaging::ThumbnailBitmap> thumbnail) override {
    log.push_back(thumbnail ? "thumb " + std::to_string(thumbnail->width) + "x" +
                                  std::to_string(thumbnail->height)
                            : "thumb none");
  }
  void HideThumbnail() override { log.push_back("hide"); }
  bool IsCancelRequested() const override { return cancelRequested; }
  void ClearCancelRequest() override { cancelRequested = false; }
  // The count goes up before onPump runs, so the hook sees 1 on the first pump.
  void PumpPendingMessages() override {
    ++pumps;
    log.push_back("pump");
    if (onPump) onPump(pumps);
  }
  std::string CancelKey() const override { return platform::FormatCancelKey(window); }
  platform::WindowHandle Owner() const override { return window; }

  // Sets the cancel flag under this window's key to 1, which the pass treats as the control having
  // gone away.
  void CloseControl() { platform::SetCancelFlag(CancelKey(), 1); }
  // Collects the numbers of the "pos " lines in the order they were logged.
  std::vector<std::string> Positions() const {
    std::vector<std::string> positions;
    for (const auto& line : log) {
      if (line.rfind("pos ", 0) == 0) positions.push_back(line.substr(4));
    }
    return positions;
  }

 private:
  int pumps = 0;
};

class ConvertAllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDialogs_ = platform::SetDialogService(&dialogs_);
    folder_ = testsupport::MakeTempFolder("photos");
    list_.SetDirectoryMode(3);
  }
  void TearDown() override { platform::SetDialogService(previousDialogs_); }

  std::string MakeImage(const std::string& name, int width, int height) {
    const std::string path = folder_ + "/" + name;
    // A solid image in the format its file extension names.
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("orange"));
    image.write(path);
    return path;
  }
  std::string MakeText(const std::string& name) {
    const std::string path = folder_ + "/" + name;
    testsupport::WriteFile(path, "plain words, no picture\n");
    return path;
  }
  void AddAll(const std::vector<std::string>& paths) {
    for (const auto& path : paths) list_.Add(0, path, true);
    ASSERT_EQ(list_.GetCount(), paths.size());
  }
  // Entries are found by file name, e.g. "a.jpg".
  uploadlist::UploadEntry& Entry(const std::string& key) {
    uploadlist::UploadEntry* entry = list_.Find(key);
    EXPECT_NE(entry, nullptr) << key;
    return *entry;
  }
  // "WxH" of an image file.
  static std::string Dimensions(const std::string& path) {
    Magick::Image image;
    // ping reads only the header, enough for the dimensions.
    image.ping(path);
    return std::to_string(image.columns()) + "x" + std::to_string(image.rows());
  }

  platform::ScriptedDialogService dialogs_;
  platform::IDialogService* previousDialogs_ = nullptr;
  std::string folder_;
  uploadlist::UploadList list_;
  FakeHost host_;
  // Receives the name of the file the pass worked on last.
  std::string currentName_;
  // Starts at -1 so a test can tell whether the pass wrote it.
  int cancelled_ = -1;
};

// With size type 0, control types 0 and 2 return 1 with an empty log and no copy, yet the stale
// cancel request is still cleared.
TEST_F(ConvertAllTest, SizeTypeZeroConvertsNothing) {
  for (int16_t controlType : {0, 2}) {
    FakeHost host;
    host.controlType = controlType;
    host.conversionSizeType = 0;
    uploadlist::UploadList list;
    list.SetDirectoryMode(3);
    list.Add(0, MakeImage("a.jpg", 320, 240), true);
    EXPECT_EQ(uploadlist::ConvertAll(host, list, currentName_, cancelled_), 1);
    EXPECT_TRUE(host.log.empty()) << controlType;
    EXPECT_FALSE(list.Find("a.jpg")->IsConverted());
    EXPECT_FALSE(host.cancelRequested);
  }
}

TEST_F(ConvertAllTest, StandardPassTalksToTheBoxInOrder) {
  AddAll({MakeImage("a.jpg", 320, 240), MakeText("b.txt"), MakeImage("c.png", 100, 50)});
  const uint32_t total = list_.GetTotalSize();
  host_.currentConversionSize = "640x480";

  ASSERT_EQ(uploadlist::ConvertAll(host_, list_, currentName_, cancelled_), 1);
  const std::string of = " of " + std::to_string(total);
  // The text file gets a progress line, a hide and one pump but no positions or copy; each image
  // gets two positions, each followed by a pump.
  const std::vector<std::string> expected = {
      "range 100",     "pos 0",   "text a.jpg 1/3" + of,
      "thumb 286x215", "pos 33",  "pump",
      "pos 50",        "pump",    "text b.txt 2/3" + of,
      "hide",          "pump",    "text c.png 3/3" + of,
      "thumb 400x200", "pos 100", "pump",
      "pos 116",       "pump",
  };
  EXPECT_EQ(host_.log, expected);
  EXPECT_EQ(currentName_, "c.png");
  EXPECT_EQ(cancelled_, -1);  // untouched when nothing failed or was cancelled

  // Size type 2 enlarges the 320x240 JPEG to 640x480; the copy lives in the work folder.
  uploadlist::UploadEntry& photo = Entry("a.jpg");
  ASSERT_TRUE(photo.IsConverted());
  // The copy's path begins with the work folder.
  EXPECT_EQ(photo.GetConvertedPath().rfind(platform::TempFolder(), 0), 0u);
  EXPECT_EQ(Dimensions(photo.GetConvertedPath()), "640x480");
  // The size recorded on the entry matches the copy's size on disk.
  EXPECT_EQ(photo.GetConvertedSize(), uploadlist::FileSize(photo.GetConvertedPath()));
  EXPECT_FALSE(Entry("b.txt").IsConverted());
}

TEST_F(ConvertAllTest, CancelDuringTheFirstFileStopsBeforeTheSecond) {
  AddAll(
      {MakeImage("a.jpg", 320, 240), MakeImage("b.jpg", 320, 240), MakeImage("c.jpg", 320, 240)});
  // The cancel question is answered Yes while the pass pumps after the first file.
  host_.onPump = [this](int pump) {
    // The second pump follows the first file's copy, so a.jpg keeps its copy and b.jpg is never
    // started.
    if (pump == 2) host_.cancelRequested = true;
  };
  EXPECT_EQ(uploadlist::ConvertAll(host_, list_, currentName_, cancelled_), 0);
  // A cancel makes the pass return 0 and report 1, and the list still holds all three files.
  EXPECT_EQ(cancelled_, 1);
  EXPECT_EQ(host_.Positions(), (std::vector<std::string>{"0", "33", "50"}));
  EXPECT_EQ(currentName_, "a.jpg");
  EXPECT_TRUE(Entry("a.jpg").IsConverted());
  EXPECT_FALSE(Entry("b.jpg").IsConverted());
  EXPECT_EQ(list_.GetCount(), 3u);
}

TEST_F(ConvertAllTest, ClosedControlEndsThePassWithoutTouchingTheBox) {
  struct Case {
    const char* what;
    int closeAtPump;  // 0: closed before the pass starts
  };
  const Case cases[] = {
      {"before the pass", 0}, {"in the first pump", 1}, {"in the second pump", 2}};
  for (const Case& c : cases) {
    FakeHost host;
    uploadlist::UploadList list;
    list.SetDirectoryMode(3);
    list.Add(0, MakeImage("a.jpg", 64, 48), true);
    list.Add(0, MakeImage("b.jpg", 64, 48), true);
    if (c.closeAtPump == 0) host.CloseControl();
    // c is captured by reference; it lives for the whole loop body, which is as long as the pass
    // runs.
    host.onPump = [&host, &c](int pump) {
      if (pump == c.closeAtPump) host.CloseControl();
    };
    int cancelled = -1;
    EXPECT_EQ(uploadlist::ConvertAll(host, list, currentName_, cancelled), 0) << c.what;
    EXPECT_EQ(cancelled, -1) << c.what;
    // After the pump that saw the window go, the box is not spoken to again.
    if (c.closeAtPump > 0) {
      EXPECT_EQ(host.log.back(), "pump") << c.what;
    }
    // When closed before the pass, not a single pump happens; otherwise the pass stops at the pump
    // that saw the close.
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "pump"), c.closeAtPump) << c.what;
  }
}

// The page may run script while the pass pumps: it can take files off the list or start another
// upload on it. The pass must neither touch a removed entry nor lose its place in the list.
TEST_F(ConvertAllTest, ThePageChangingTheListWhileThePassPumpsIsSurvived) {
  struct Case {
    const char* what;
    std::function<void(FakeHost&, uploadlist::UploadList&)> duringFirstPump;
    std::vector<std::string> positions;
    std::vector<std::string> converted;
  };
  // After a.jpg and b.jpg are removed, the pass goes on with c.jpg only; when an inner pass
  // converts all three, the outer pass still finishes b.jpg and c.jpg in order.
  const Case cases[] = {
      {"the current and the next file are removed",
       [](FakeHost&, uploadlist::UploadList& list) {
         list.Remove("a.jpg");
         list.Remove("b.jpg");
       },
       {"0", "33", "50", "100", "116"},
       {"c.jpg"}},
      {"a second pass runs over the same list",
       [](FakeHost& host, uploadlist::UploadList& list) {
         // A separate host with its own window, so closing or cancelling one pass does not reach
         // the other.
         FakeHost inner;
         inner.currentConversionSize = host.currentConversionSize;
         std::string name;
         int cancelled = -1;
         EXPECT_EQ(uploadlist::ConvertAll(inner, list, name, cancelled), 1);
         EXPECT_EQ(name, "c.jpg");
       },
       {"0", "33", "50", "66", "83", "100", "116"},
       {"a.jpg", "b.jpg", "c.jpg"}},
  };
  for (const Case& c : cases) {
    FakeHost host;
    // A 320x240 source fitted into 100x100 becomes 100x75.
    host.currentConversionSize = "100x100";
    uploadlist::UploadList list;
    list.SetDirectoryMode(3);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
      list.Add(0, MakeImage(name, 320, 240), true);
    host.onPump = [&](int pump) {
      if (pump == 1) c.duringFirstPump(host, list);
    };
    int cancelled = -1;
    EXPECT_EQ(uploadlist::ConvertAll(host, list, currentName_, cancelled), 1) << c.what;
    EXPECT_EQ(currentName_, "c.jpg") << c.what;
    EXPECT_EQ(host.Positions(), c.positions) << c.what;
    std::vector<std::string> converted;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
      const uploadlist::UploadEntry* entry = list.Find(name);
      if (entry != nullptr && entry->IsConverted()) converted.push_back(name);
    }
    EXPECT_EQ(converted, c.converted) << c.what;
  }
}

// Control type 1 ignores the size settings here, logs no thumbnail or hide, and fits 320x240 into
// 100x100 as 100x75.
TEST_F(ConvertAllTest, SingleImagePassAlwaysFitsIntoHundredSquare) {
  list_.SetControlType(1);
  AddAll({MakeImage("a.png", 320, 240)});
  host_.controlType = 1;
  host_.conversionSizeType = 0;  // not consulted by this control
  host_.scaleDynamic = 0;
  host_.currentConversionSize = "";

  ASSERT_EQ(uploadlist::ConvertAll(host_, list_, currentName_, cancelled_), 1);
  const std::vector<std::string> expected = {
      "range 100", "pos 0", "text a.png 1/1 of " + std::to_string(list_.GetTotalSize()),
      "pos 100",   "pump",  "pos 150",
      "pump"};
  EXPECT_EQ(host_.log, expected);  // no thumbnail, nothing hidden
  ASSERT_TRUE(Entry("a.png").IsConverted());
  EXPECT_EQ(Dimensions(Entry("a.png").GetConvertedPath()), "100x75");
}

// The pass returns 0, reports 0 rather than 1, keeps the failed name and logs only positions 0 and
// 100 before stopping.
TEST_F(ConvertAllTest, SingleImageFailureStopsThePass) {
  // No JPEG fits into one byte, so the byte-limit mode cannot succeed.
  list_.SetControlType(1);
  AddAll({MakeImage("a.jpg", 800, 600)});
  host_.controlType = 1;
  host_.convertSize = 1;
  EXPECT_EQ(uploadlist::ConvertAll(host_, list_, currentName_, cancelled_), 0);
  EXPECT_EQ(cancelled_, 0);
  EXPECT_EQ(currentName_, "a.jpg");
  EXPECT_EQ(host_.Positions(), (std::vector<std::string>{"0", "100"}));
  EXPECT_FALSE(Entry("a.jpg").IsConverted());
}

TEST_F(ConvertAllTest, StandardAndDropZoneGoOnAfterAFailedConversion) {
  struct Case {
    int16_t controlType;
    int cancelled;  // what the pass reports: the standard control counts a failure as no copy
  };
  const Case cases[] = {{0, -1}, {2, 0}};
  for (const Case& c : cases) {
    FakeHost host;
    host.controlType = c.controlType;
    host.currentConversionSize = host.conversionSize = "100x100";
    uploadlist::UploadList list;
    list.SetDirectoryMode(3);
    list.SetControlType(c.controlType);
    const std::string broken = MakeImage("a.jpg", 320, 240);
    list.Add(0, broken, true);
    list.Add(0, MakeImage("b.jpg", 320, 240), true);
    // The photo is damaged after it passed the image test, while the pass pumps before its
    // conversion: the library then fails on it.
    host.onPump = [&broken](int pump) {
      // The first pump comes after a.jpg passed the image test and before its copy is written.
      if (pump == 1) testsupport::WriteFile(broken, "no longer a picture");
    };
    int cancelled = -1;
    EXPECT_EQ(uploadlist::ConvertAll(host, list, currentName_, cancelled), 1) << c.controlType;
    EXPECT_EQ(cancelled, c.cancelled) << c.controlType;
    EXPECT_EQ(currentName_, "b.jpg") << c.controlType;
    const uploadlist::UploadEntry& failed = *list.Find("a.jpg");
    EXPECT_FALSE(failed.IsConverted()) << c.controlType;  // uploads its own bytes
    // A failed conversion leaves no file at the entry's copy path.
    EXPECT_FALSE(std::filesystem::exists(failed.GetConvertedPath())) << c.controlType;
    ASSERT_TRUE(list.Find("b.jpg")->IsConverted()) << c.controlType;
    EXPECT_EQ(Dimensions(list.Find("b.jpg")->GetConvertedPath()), "100x75") << c.controlType;
    EXPECT_EQ(list.GetCount(), 2u) << c.controlType;
    // A failed conversion shows no dialog for either control type.
    EXPECT_TRUE(dialogs_.Boxes().empty()) << c.controlType;
  }
}

TEST_F(ConvertAllTest, DropZoneAnnouncesAndRemovesWhatIsNotAnImage) {
  const std::string text = MakeText("b.txt");
  list_.SetControlType(2);
  AddAll({MakeImage("a.jpg", 1000, 1000), text, MakeImage("c.gif", 40, 30)});
  host_.controlType = 2;
  host_.conversionSize = "800x600";
  host_.conversionSizeType = 1;

  ASSERT_EQ(uploadlist::ConvertAll(host_, list_, currentName_, cancelled_), 1);
  // The drop zone's progress range is 400, against 100 for the standard control.
  EXPECT_EQ(host_.log.front(), "range 400");
  EXPECT_EQ(host_.Positions(),
            (std::vector<std::string>{"0", "33", "50", "66", "83", "100", "116"}));
  EXPECT_EQ(std::count(host_.log.begin(), host_.log.end(), "hide"), 0);

  const auto boxes = dialogs_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, host_.window);
  // The notice joins two string-table texts and then the path of each removed file ending in
  // "\r\n"; only b.txt is listed here.
  EXPECT_EQ(boxes[0].text, resources::LoadString(222) + resources::LoadString(223) + text + "\r\n");
  EXPECT_EQ(boxes[0].caption, resources::LoadString(224));
  EXPECT_EQ(boxes[0].style, platform::kMbInfoForeground);
  EXPECT_EQ(list_.GetCount(), 2u);
  EXPECT_EQ(list_.Find("b.txt"), nullptr);

  // Box mode: the 1000x1000 photo is fitted into 800x600; the small GIF (size type 1) is left.
  ASSERT_TRUE(Entry("a.jpg").IsConverted());
  // Fitting 1000x1000 into 800x600 scales by 600/1000, giving 600x600.
  EXPECT_EQ(Dimensions(Entry("a.jpg").GetConvertedPath()), "600x600");
  EXPECT_FALSE(Entry("c.gif").IsConverted());
}

TEST_F(ConvertAllTest, DropZoneWithoutBoxReencodesAtOwnSize) {
  list_.SetExtensionList("jpg,png", 2);
  list_.SetControlType(2);
  AddAll({MakeImage("a.png", 120, 90)});
  host_.controlType = 2;
  host_.conversionSize = "";

  ASSERT_EQ(uploadlist::ConvertAll(host_, list_, currentName_, cancelled_), 1);
  uploadlist::UploadEntry& entry = Entry("a.png");
  ASSERT_TRUE(entry.IsConverted());
  // The copy is written as a JPEG even though the source is a PNG.
  EXPECT_EQ(std::filesystem::path(entry.GetConvertedPath()).extension(), ".jpg");
  // With no box given, the copy keeps the source's 120x90.
  EXPECT_EQ(Dimensions(entry.GetConvertedPath()), "120x90");
  EXPECT_TRUE(dialogs_.Boxes().empty());
}

TEST_F(ConvertAllTest, SecondPassWritesFreshCopiesUnderFreeNames) {
  AddAll({MakeImage("a.jpg", 320, 240)});
  host_.currentConversionSize = "640x480";
  ASSERT_EQ(uploadlist::ConvertAll(host_, list_, currentName_, cancelled_), 1);
  const std::string first = Entry("a.jpg").GetConvertedPath();
  // The first copy is named from the source's stem with ".converted" added before the extension.
  EXPECT_EQ(first, platform::TempFolder() + "a.converted.jpg");

  host_.currentConversionSize = "100x100";
  ASSERT_EQ(uploadlist::ConvertAll(host_, list_, currentName_, cancelled_), 1);
  const std::string second = Entry("a.jpg").GetConvertedPath();
  // "_1" is added because "a.converted.jpg" still existed when the second copy was written;
  // 320x240 fitted into 100x100 gives 100x75.
  EXPECT_EQ(second, platform::TempFolder() + "a.converted_1.jpg");
  EXPECT_EQ(Dimensions(second), "100x75");
  // The entry tracks only the new copy; the one it replaces is deleted rather than left behind
  // in the work folder with no owner.
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_EQ(Entry("a.jpg").GetConvertedSize(), uploadlist::FileSize(second));
}

// A pass reads each photo's pixels once: the image test, the thumbnail and the copy work from the
// same decode, which for a large JPEG is the decoder's reduced size that still covers both.
TEST_F(ConvertAllTest, EachSourceIsDecodedOnceInAPass) {
  struct Case {
    int16_t controlType;
    const char* box;
    const char* photoCopy;  // the 3000x2000 photo's copy
    const char* thumbnails;
  };
  // With a 640x480 box, the 3000x2000 photo becomes 640x426 for both boxed controls; only the
  // standard control logs thumbnails, one for each image.
  const Case cases[] = {
      {0, "640x480", "640x426", "thumb 322x215,thumb 400x200,thumb 286x214"},
      {1, "", "400x266", ""},
      {2, "640x480", "640x426", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controlType);
    FakeHost host;
    host.controlType = c.controlType;
    host.currentConversionSize = host.conversionSize = c.box;
    uploadlist::UploadList list;
    list.SetDirectoryMode(3);
    list.SetControlType(c.controlType);
    const std::string prefix = std::to_string(c.controlType);
    list.Add(0, MakeImage(prefix + "big.jpg", 3000, 2000), true);
    if (c.controlType != 1) {
      list.Add(0, MakeImage(prefix + "mid.jpg", 1600, 1200), true);
      list.Add(0, MakeImage(prefix + "flat.png", 100, 50), true);
    }
    const unsigned long before = imaging::SourceDecodeCount();
    ASSERT_EQ(uploadlist::ConvertAll(host, list, currentName_, cancelled_), 1);
    // Every entry's source is decoded exactly once in the pass, whatever the image test, thumbnail
    // and copy need from it.
    EXPECT_EQ(imaging::SourceDecodeCount() - before, list.GetCount());
    ASSERT_TRUE(list.Find(prefix + "big.jpg")->IsConverted());
    EXPECT_EQ(Dimensions(list.Find(prefix + "big.jpg")->GetConvertedPath()), c.photoCopy);
    std::string thumbnails;
    for (const auto& line : host.log) {
      if (line.rfind("thumb", 0) != 0) continue;
      thumbnails += (thumbnails.empty() ? "" : ",") + line;
    }
    EXPECT_EQ(thumbnails, c.thumbnails);
  }
}

}  // namespace
