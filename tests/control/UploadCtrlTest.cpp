/*
 * Tests the upload control through its dispatch surface and through the widgets it builds once
 * created. Each test makes its own CUploadCtrl; properties are read and written by name through
 * the Get and Put helpers, or by identifier through GetProperty and Invoke. After Create, the
 * tests check the three boxes, the view mode, the cancel key and the skin request queue. The
 * fixture's dialogs object records every message or file box that is shown and replays queued
 * answers and paths, while RunUntil spins the event loop until a condition holds. Module-wide
 * hooks and process-wide values outlive a single control, so tests that set a hook clear it again
 * before they end.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QTimer>
#include <cstdlib>

#include "control/UploadCtrl.h"
#include "panels/ConverterBox.h"
#include "panels/FileCollectorBox.h"
#include "panels/ProgressorBox.h"
#include "panels/TransferList.h"
#include "platform/CancelRegistry.h"
#include "platform/WindowMessages.h"
#include "resources/StringTable.h"
#include "tests/control/ControlFixture.h"
#include "tests/support/Sandbox.h"
#include "widgets/DesignFont.h"

namespace {

using control::CUploadCtrl;
using control::HResult;
using control::Variant;
using controltest::ControlTest;
using controltest::RecordingSink;

// Fails the current test, naming the property, when the by-name read does not return kSOk, and
// still returns whatever value was left, so later comparisons report the value too.
Variant Get(CUploadCtrl& ctrl, const char* name) {
  Variant value;
  EXPECT_EQ(control::GetPropertyByName(ctrl, name, value), control::kSOk) << name;
  return value;
}

// Returns the raw HResult rather than expecting success, because several tests check refused,
// mismatched or overflowing writes.
HResult Put(CUploadCtrl& ctrl, const char* name, const Variant& value) {
  return control::PutPropertyByName(ctrl, name, value);
}

// One row of the expected starting state: the dispatch identifier, the case-exact property name
// and the value with its variant type, so a matching number stored as I2 instead of I4 still
// fails.
struct InitialValue {
  int32_t dispId;
  const char* name;
  Variant value;
};

// Ordered by identifier from 1 to 42 with no gaps; identifiers 43 and 44 are methods, checked in
// the next test, not properties.
const InitialValue kInitialValues[] = {
    {1, "UploadSectionTitle", Variant::Text("QUENTO Übertragungsbereich")},
    {2, "WorkspaceSectionTitle", Variant::Text("Dateien auf Ihrem PC")},
    {3, "Server", Variant::Text("http://localhost:12430/")},
    {4, "Port", Variant::I2(0)},
    {5, "User", Variant::Text("")},
    {6, "Password", Variant::Text("")},
    {7, "DropDirectUpload", Variant::Bool(false)},
    {8, "BPS", Variant::I4(56600)},
    {9, "SID", Variant::Text("722625241749AF8C77F3BBBB420AFA4D084505")},
    {10, "DisplayImageAtUpload", Variant::Bool(true)},
    {11, "URICheck", Variant::Text("URI_Check")},
    {12, "URIUpload", Variant::Text("transfer/upload/380")},
    {13, "Timeout", Variant::I2(0)},
    {14, "DirectoryMode", Variant::I2(3)},
    {15, "ConversionQualityActive", Variant::Bool(false)},
    {16, "ConversionSizeType", Variant::I2(2)},
    {17, "Version", Variant::Text("1,1,2,5")},
    {18, "ProtocolVersion", Variant::Text("1.0")},
    {19, "UseCheck", Variant::Bool(true)},
    {20, "ExtAllow", Variant::Text("")},
    {21, "ExtDeny", Variant::Text("")},
    {22, "RecursiveUpload", Variant::I2(0)},
    {23, "ControlType", Variant::I2(0)},
    {24, "ContentLine1", Variant::Text("Ziehen Sie mit der Maus...")},
    {25, "ContentLine2", Variant::Text("Bild in diesen Bereich.")},
    {26, "DisplayFont", Variant::Text("Verdana")},
    {27, "DisplayFontSize", Variant::I4(-11)},
    {28, "ConvertExtAllow", Variant::Text("")},
    {29, "ConvertSize", Variant::I4(20480)},
    {30, "ScaleDynamic", Variant::I2(1)},
    {31, "msgid", Variant::Text("")},
    {32, "SI", Variant::Text("")},
    {33, "ShowPreview", Variant::I2(0)},
    {34, "IsKorvoUser", Variant::I2(0)},
    {35, "BkColor", Variant::Text("")},
    {36, "BitmapPath", Variant::Text("")},
    {37, "PropRefresh", Variant::Text("")},
    {38, "IsLoad", Variant::I2(1)},
    {39, "MaxFileSize", Variant::I4(0)},
    {40, "MaxImageSize", Variant::I4(4)},
    // The standard control asks the transfer area: the saved choice 2 is "Max. 640x480".
    {41, "ConversionSize", Variant::Text("640x480")},
    {42, "PropRefreshErrorMsg", Variant::Text("")},
};

// Checks both directions for every property: the name must resolve to the listed identifier, and
// reading that identifier must give the listed value.
TEST_F(ControlTest, FreshControlHoldsTheInitialValuesUnderTheirIdentifiers) {
  CUploadCtrl ctrl;
  // Guards the table itself, so a dropped or doubled row fails here instead of silently testing
  // fewer properties.
  ASSERT_EQ(std::size(kInitialValues), 42u);
  for (const InitialValue& expected : kInitialValues) {
    SCOPED_TRACE(expected.name);
    int32_t dispId = 0;
    ASSERT_EQ(ctrl.GetIdOfName(expected.name, dispId), control::kSOk);
    EXPECT_EQ(dispId, expected.dispId);
    Variant value;
    ASSERT_EQ(ctrl.GetProperty(dispId, value), control::kSOk);
    EXPECT_EQ(value, expected.value);
  }
  // Reading properties must not count as a change; only writes, including refused ones, set the
  // modified flag.
  EXPECT_FALSE(ctrl.IsModified());
  EXPECT_EQ(ctrl.SizeLimitMessage(),
            "Die ausgewählten Fotos sind größer als die maximal erlaubte Dateigröße von %d MB.\n\n"
            "Folgende Fotos können nicht hochgeladen werden:");
}

// Lookup ignores case, so "bkcolor" and "ADD" resolve; the about box has its own negative
// identifier apart from the 1 to 44 range.
TEST_F(ControlTest, NamesLookUpWithoutCaseAndMethodsAreListed) {
  CUploadCtrl ctrl;
  int32_t dispId = 0;
  EXPECT_EQ(ctrl.GetIdOfName("bkcolor", dispId), control::kSOk);
  EXPECT_EQ(dispId, 35);
  EXPECT_EQ(ctrl.GetIdOfName("ADD", dispId), control::kSOk);
  EXPECT_EQ(dispId, 43);
  EXPECT_EQ(ctrl.GetIdOfName("Upload", dispId), control::kSOk);
  EXPECT_EQ(dispId, 44);
  EXPECT_EQ(ctrl.GetIdOfName("AboutBox", dispId), control::kSOk);
  EXPECT_EQ(dispId, -552);
  EXPECT_EQ(ctrl.GetIdOfName("NoSuchThing", dispId), control::kDispEUnknownName);
  Variant value;
  // Identifier 43 is a method, so reading it as a property is refused, and 0 is not a member at
  // all.
  EXPECT_EQ(ctrl.GetProperty(43, value), control::kDispEMemberNotFound);
  EXPECT_EQ(ctrl.GetProperty(0, value), control::kDispEMemberNotFound);
  // 42 properties, the two methods and the about box make the 45 listed members.
  EXPECT_EQ(ctrl.Members().size(), 45u);
  Variant result;
  // Add needs one argument; an empty argument list is refused before the method runs.
  EXPECT_EQ(ctrl.Invoke(43, {}, result), control::kDispEBadParamCount);
}

// Before a window exists, ControlType 2 keeps ConversionSize as plain text, so a written
// "1024x768" reads back unchanged.
TEST_F(ControlTest, ConversionSizeOfTheDropZoneIsTheStoredText) {
  CUploadCtrl ctrl;
  EXPECT_EQ(Put(ctrl, "ControlType", Variant::I2(2)), control::kSOk);
  EXPECT_EQ(Get(ctrl, "ConversionSize"), Variant::Text("800x600"));
  EXPECT_EQ(Put(ctrl, "ConversionSize", Variant::Text("1024x768")), control::kSOk);
  EXPECT_EQ(Get(ctrl, "ConversionSize"), Variant::Text("1024x768"));
  // The single-image transfer area has no size choice.
  ASSERT_TRUE(ctrl.Create());
  // With a window built as the single-image type, the property reads as empty text whatever was
  // stored before.
  EXPECT_EQ(Put(ctrl, "ControlType", Variant::I2(1)), control::kSOk);
  EXPECT_EQ(Get(ctrl, "ConversionSize"), Variant::Text(""));
}

// Version and ProtocolVersion refuse writes but still set the modified flag, and their values stay
// as in the table.
TEST_F(ControlTest, VersionWritesAreRefusedButMarkTheControlModified) {
  CUploadCtrl ctrl;
  for (const char* name : {"Version", "ProtocolVersion"}) {
    SCOPED_TRACE(name);
    // Clearing the flag before each write shows that the refused write itself sets it, and not an
    // earlier one.
    ctrl.SetModified(false);
    EXPECT_EQ(Put(ctrl, name, Variant::Text("9.9")), control::kCtlESetNotSupported);
    EXPECT_TRUE(ctrl.IsModified());
  }
  EXPECT_EQ(Get(ctrl, "Version"), Variant::Text("1,1,2,5"));
  EXPECT_EQ(Get(ctrl, "ProtocolVersion"), Variant::Text("1.0"));
  Variant result;
  // Invoke on identifier 17 with one argument is treated as a property write and refused in the
  // same way.
  EXPECT_EQ(ctrl.Invoke(17, {Variant::Text("2")}, result), control::kCtlESetNotSupported);
}

// Writes are coerced to the property's stored type: text "12" becomes I2 12, text "false" becomes
// Bool false, and I4 5 becomes text "5".
TEST_F(ControlTest, WritesConvertLikeThePlatformDispatch) {
  CUploadCtrl ctrl;
  EXPECT_EQ(Put(ctrl, "Port", Variant::Text("12")), control::kSOk);
  EXPECT_EQ(Get(ctrl, "Port"), Variant::I2(12));
  EXPECT_TRUE(ctrl.IsModified());

  ctrl.SetModified(false);
  // Text that does not parse as a number is a type mismatch; the old value stays and the modified
  // flag is left clear.
  EXPECT_EQ(Put(ctrl, "Port", Variant::Text("zwölf")), control::kDispETypeMismatch);
  EXPECT_EQ(Get(ctrl, "Port"), Variant::I2(12));
  EXPECT_FALSE(ctrl.IsModified());

  // 70000 does not fit the 16-bit Timeout, so the write overflows and Timeout stays at 0.
  EXPECT_EQ(Put(ctrl, "Timeout", Variant::I4(70000)), control::kDispEOverflow);
  EXPECT_EQ(Get(ctrl, "Timeout"), Variant::I2(0));

  EXPECT_EQ(Put(ctrl, "UseCheck", Variant::Text("false")), control::kSOk);
  EXPECT_EQ(Get(ctrl, "UseCheck"), Variant::Bool(false));
  EXPECT_EQ(Put(ctrl, "Server", Variant::I4(5)), control::kSOk);
  EXPECT_EQ(Get(ctrl, "Server"), Variant::Text("5"));
}

// DisplayFontSize is typed I4, but the write keeps only the low 16 bits, read back as signed.
TEST_F(ControlTest, DisplayFontSizeKeepsTheLowSixteenBits) {
  CUploadCtrl ctrl;
  struct Case {
    int32_t written;
    int32_t read;
  };
  // For example, 70000 is 65536 + 4464, so 4464 is read back; 40000 minus 65536 gives -25536;
  // -65547 is -65536 - 11, giving -11; and 32767 is the largest value that passes unchanged.
  for (const Case& c : {Case{-11, -11}, Case{70000, 4464}, Case{40000, -25536}, Case{-65547, -11},
                        Case{32767, 32767}}) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(Put(ctrl, "DisplayFontSize", Variant::I4(c.written)), control::kSOk);
    EXPECT_EQ(Get(ctrl, "DisplayFontSize"), Variant::I4(c.read));
  }
}

// Writing DisplayFontSize after creation resizes the single-image list's font at once, with no
// rebuild needed.
TEST_F(ControlTest, TheSingleImageListSizesItsFontLikeTheModule) {
  CUploadCtrl ctrl;
  EXPECT_EQ(Put(ctrl, "ControlType", Variant::I2(1)), control::kSOk);
  ASSERT_TRUE(ctrl.Create());
  panels::CTransferList* list = ctrl.FileCollectorBox()->ListView();
  ASSERT_NE(list, nullptr);
  // A negative height is the pixel size; a positive one the whole line height.
  EXPECT_EQ(Put(ctrl, "DisplayFontSize", Variant::I4(-14)), control::kSOk);
  EXPECT_EQ(list->font().pixelSize(), 14);
  EXPECT_EQ(Put(ctrl, "DisplayFontSize", Variant::I4(20)), control::kSOk);
  // A positive size bounds the whole line height, so the pixel size must match what MakeDesignFont
  // derives for height 20 and weight 400.
  EXPECT_LE(QFontMetrics(list->font()).height(), 20);
  EXPECT_EQ(list->font().pixelSize(),
            widgets::MakeDesignFont(QStringLiteral("Verdana"), 20, 400).pixelSize());
  // Destroys the window before the control goes out of scope so the boxes are torn down inside the
  // test.
  ctrl.DestroyWindow();
}

// These two texts are handed out once: the first read returns the stored text and clears it, so
// the second read is empty.
TEST_F(ControlTest, PropRefreshTextsAreReadOnce) {
  CUploadCtrl ctrl;
  for (const char* name : {"PropRefresh", "PropRefreshErrorMsg"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Put(ctrl, name, Variant::Text("error=5")), control::kSOk);
    EXPECT_EQ(Get(ctrl, name), Variant::Text("error=5"));
    EXPECT_EQ(Get(ctrl, name), Variant::Text(""));
  }
}

// BPS lives outside any one control; a write on one control is read from another, and the stored
// float is truncated, so 12345.9 reads as 12345.
TEST_F(ControlTest, BpsIsSharedByEveryControlAndTruncated) {
  CUploadCtrl first;
  CUploadCtrl second;
  EXPECT_EQ(Put(first, "BPS", Variant::I4(100000)), control::kSOk);
  EXPECT_EQ(Get(second, "BPS"), Variant::I4(100000));
  platform::SetBps(12345.9f);
  EXPECT_EQ(Get(first, "BPS"), Variant::I4(12345));
}

// One BkColor input; colour is only compared when accepted is true.
struct BkColorCase {
  const char* text;
  bool accepted;
  uint32_t colour;  // when accepted
};

// Accepted text is "#" followed by three hex pairs in either case, and anything after the sixth
// digit is ignored; a missing hash, five digits, a non-hex pair or an inner space is rejected.
const BkColorCase kBkColorCases[] = {
    {"#FF0000", true, platform::Rgb(255, 0, 0)},
    {"#ff0000xyz", true, platform::Rgb(255, 0, 0)},
    {"#0a1B2c", true, platform::Rgb(0x0A, 0x1B, 0x2C)},
    {"FF0000", false, 0},
    {"#FF000", false, 0},
    {"#FFzz00", false, 0},
    {"#FF00 0", false, 0},
    {"", false, 0},
};

// A fresh control per case keeps the rebuild count and the stored colour from leaking between
// cases.
TEST_F(ControlTest, BkColorAcceptsOnlyHashAndThreeHexPairs) {
  for (const BkColorCase& c : kBkColorCases) {
    SCOPED_TRACE(c.text);
    CUploadCtrl ctrl;
    ASSERT_TRUE(ctrl.Create());
    // Sets a known accepted colour first, so a rejected case can be seen to leave it in place.
    ASSERT_EQ(Put(ctrl, "BkColor", Variant::Text("#123456")), control::kSOk);
    const int rebuilds = ctrl.RebuildCount();
    // Clears the flag so the check below shows that every write sets it, rejected or not.
    ctrl.SetModified(false);
    EXPECT_EQ(Put(ctrl, "BkColor", Variant::Text(c.text)), control::kSOk);
    EXPECT_TRUE(ctrl.IsModified());
    // An accepted colour is stored as written, becomes the platform background and rebuilds the
    // boxes once; a rejected one changes neither and does not rebuild.
    if (c.accepted) {
      EXPECT_EQ(Get(ctrl, "BkColor"), Variant::Text(c.text));
      EXPECT_EQ(platform::BackgroundColor(), c.colour);
      EXPECT_EQ(ctrl.RebuildCount(), rebuilds + 1);
    } else {
      EXPECT_EQ(Get(ctrl, "BkColor"), Variant::Text("#123456"));
      EXPECT_EQ(platform::BackgroundColor(), platform::Rgb(0x12, 0x34, 0x56));
      EXPECT_EQ(ctrl.RebuildCount(), rebuilds);
    }
  }
}

// Without a BkColor, each IsKorvoUser write swaps the platform background between two fixed
// defaults and rebuilds the boxes.
TEST_F(ControlTest, IsKorvoUserSwitchesTheDefaultColourOnlyWithoutBkColor) {
  CUploadCtrl ctrl;
  ASSERT_TRUE(ctrl.Create());
  const int rebuilds = ctrl.RebuildCount();
  EXPECT_EQ(Put(ctrl, "IsKorvoUser", Variant::I2(1)), control::kSOk);
  EXPECT_EQ(platform::BackgroundColor(), 0xDFF8FFu);
  EXPECT_EQ(Put(ctrl, "IsKorvoUser", Variant::I2(0)), control::kSOk);
  EXPECT_EQ(platform::BackgroundColor(), 0xFEF8F5u);
  // Two writes made two rebuilds, one per write.
  EXPECT_EQ(ctrl.RebuildCount(), rebuilds + 2);

  // Once BkColor holds a colour, IsKorvoUser writes leave the background at that colour.
  EXPECT_EQ(Put(ctrl, "BkColor", Variant::Text("#000000")), control::kSOk);
  EXPECT_EQ(Put(ctrl, "IsKorvoUser", Variant::I2(1)), control::kSOk);
  EXPECT_EQ(platform::BackgroundColor(), 0u);
  EXPECT_EQ(Put(ctrl, "IsKorvoUser", Variant::I2(0)), control::kSOk);
  EXPECT_EQ(platform::BackgroundColor(), 0u);
  // The flag is process-wide.
  CUploadCtrl other;
  EXPECT_EQ(Put(ctrl, "IsKorvoUser", Variant::I2(3)), control::kSOk);
  EXPECT_EQ(Get(other, "IsKorvoUser"), Variant::I2(3));
}

// BitmapPath is only kept for ControlType 0 and 2; for type 1 the write succeeds and marks the
// control modified but reads back empty.
TEST_F(ControlTest, BitmapPathIsIgnoredOutsideTheStandardAndDropZoneControls) {
  CUploadCtrl ctrl;
  // Holding downloads keeps the queue as it was filled, so its entries can be compared here.
  ctrl.HoldSkinDownloads(true);  // the queue is looked at as it was filled
  EXPECT_EQ(Put(ctrl, "ControlType", Variant::I2(1)), control::kSOk);
  EXPECT_EQ(Put(ctrl, "BitmapPath", Variant::Text("//skins.localhost/a/")), control::kSOk);
  EXPECT_EQ(Get(ctrl, "BitmapPath"), Variant::Text(""));
  EXPECT_TRUE(ctrl.IsModified());

  EXPECT_EQ(Put(ctrl, "ControlType", Variant::I2(0)), control::kSOk);
  EXPECT_EQ(Put(ctrl, "BitmapPath", Variant::Text("//skins.localhost/a/")), control::kSOk);
  EXPECT_EQ(Get(ctrl, "BitmapPath"), Variant::Text("//skins.localhost/a/"));
  // No window yet: nothing is requested until the boxes are built, and then once.
  EXPECT_TRUE(ctrl.PendingSkinRequests().empty());
  ASSERT_TRUE(ctrl.Create());
  const std::vector<CUploadCtrl::SkinRequest> expected = {
      {0, "http://skins.localhost/a/1.bmp"},
      {1, "http://skins.localhost/a/2.bmp"},
      {2, "http://skins.localhost/a/pfeil.bmp"},
  };
  EXPECT_EQ(ctrl.PendingSkinRequests(), expected);
  // Changing ControlType rebuilds the boxes, but the three requests already queued are not queued
  // again.
  EXPECT_EQ(Put(ctrl, "ControlType", Variant::I2(2)), control::kSOk);
  EXPECT_EQ(ctrl.PendingSkinRequests().size(), 3u);
  // A write with a window and a worker requests at once; the same request is not queued twice.
  EXPECT_EQ(Put(ctrl, "BitmapPath", Variant::Text("http://skins.localhost/b")), control::kSOk);
  EXPECT_EQ(Put(ctrl, "BitmapPath", Variant::Text("http://skins.localhost/b/")), control::kSOk);
  ASSERT_EQ(ctrl.PendingSkinRequests().size(), 4u);
  EXPECT_EQ(ctrl.PendingSkinRequests()[3],
            (CUploadCtrl::SkinRequest{3, "http://skins.localhost/b/arrow.bmp"}));
}

// Creation fires StartInit once through the event sink, sets view mode 1 and starts one skin
// worker.
TEST_F(ControlTest, CreationBuildsTheBoxesFiresStartInitOnceAndShowsTheFiles) {
  CUploadCtrl ctrl;
  RecordingSink sink;
  ctrl.SetEventSink(&sink);
  ctrl.resize(500, 300);
  EXPECT_FALSE(ctrl.HasWindow());
  EXPECT_EQ(ctrl.Window(), 0u);
  ASSERT_TRUE(ctrl.Create());
  // A second Create on a control that already has a window returns false and fires no second
  // StartInit.
  EXPECT_FALSE(ctrl.Create());
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].dispId, 1);
  EXPECT_EQ(sink.events[0].name, "StartInit");
  // The cancel key is derived from the window handle, so it only exists after Create.
  EXPECT_EQ(ctrl.CancelKey(), platform::FormatCancelKey(ctrl.Window()));
  EXPECT_EQ(ctrl.GetViewMode(), 1);
  EXPECT_EQ(ctrl.SkinWorkerCount(), 1u);

  QWidget* boxes[] = {ctrl.FileCollectorBox(), ctrl.ConverterBox(), ctrl.ProgressorBox()};
  const char* names[] = {"CFileCollectorBox", "CConverterBox", "CProgressorBox"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(boxes[i]->objectName(), names[i]);
    EXPECT_EQ(boxes[i]->parentWidget(), &ctrl);
    // Each box is parented to the control, carries childId 1 and fills the control's 500 by 300
    // area.
    EXPECT_EQ(boxes[i]->property("childId").toInt(), 1);
    EXPECT_EQ(boxes[i]->geometry(), QRect(0, 0, 500, 300));
  }
  // Only the file collector takes tab focus and is visible in view mode 1; the other two start
  // hidden.
  EXPECT_EQ(boxes[0]->focusPolicy(), Qt::TabFocus);
  EXPECT_FALSE(boxes[0]->isHidden());
  EXPECT_TRUE(boxes[1]->isHidden());
  EXPECT_TRUE(boxes[2]->isHidden());

  // After a resize of the shown control, all three boxes, hidden or not, follow the new size once
  // events are processed.
  ctrl.show();
  ctrl.resize(640, 480);
  QCoreApplication::processEvents();
  for (QWidget* box : boxes) EXPECT_EQ(box->geometry(), QRect(0, 0, 640, 480));
}

// A ControlType write on a live control replaces all three boxes, resets the view mode to 1 and
// leaves exactly one skin worker.
TEST_F(ControlTest, ControlTypeWriteRebuildsEveryBoxAndReplacesTheWorker) {
  CUploadCtrl ctrl;
  RecordingSink sink;
  ctrl.SetEventSink(&sink);
  ASSERT_TRUE(ctrl.Create());
  const auto collector = ctrl.FileCollectorBox()->Handle();
  const auto converter = ctrl.ConverterBox()->Handle();
  const auto progressor = ctrl.ProgressorBox()->Handle();
  // Setting view mode 3 first shows that the rebuild puts the view back to 1.
  ctrl.SetViewMode(3);
  EXPECT_EQ(Put(ctrl, "ControlType", Variant::I2(1)), control::kSOk);
  EXPECT_NE(ctrl.FileCollectorBox()->Handle(), collector);
  EXPECT_NE(ctrl.ConverterBox()->Handle(), converter);
  EXPECT_NE(ctrl.ProgressorBox()->Handle(), progressor);
  EXPECT_EQ(ctrl.FileCollectorBox()->ControlType(), 1);
  EXPECT_EQ(ctrl.GetViewMode(), 1);
  EXPECT_FALSE(ctrl.FileCollectorBox()->isHidden());
  EXPECT_TRUE(ctrl.ProgressorBox()->isHidden());
  EXPECT_EQ(ctrl.SkinWorkerCount(), 1u);
  // StartInit belongs to creation only, so the rebuild adds no event.
  EXPECT_EQ(sink.events.size(), 1u);  // no second StartInit
}

// Upload with nothing listed changes no view, fires no event and shows no box.
TEST_F(ControlTest, UploadWithAnEmptyListDoesNothing) {
  CUploadCtrl ctrl;
  RecordingSink sink;
  ctrl.SetEventSink(&sink);
  ASSERT_TRUE(ctrl.Create());
  // Drops the StartInit from creation so the check below sees only what Upload caused.
  sink.events.clear();
  ctrl.SetViewMode(1);
  Variant result;
  EXPECT_EQ(ctrl.Invoke(control::kDispIdUpload, {}, result), control::kSOk);
  EXPECT_EQ(ctrl.GetViewMode(), 1);
  EXPECT_TRUE(sink.events.empty());
  EXPECT_TRUE(dialogs.Boxes().empty());
}

// Add sets the list's DirectoryMode from RecursiveUpload when given a folder: 0 gives 3 and 1
// gives 2; a single file gives 3.
TEST_F(ControlTest, AddSetsTheDirectoryModeByRecursiveUploadForFolders) {
  const std::string folder = testsupport::MakeTempFolder("add");
  testsupport::WriteFile(folder + "/x.txt", "x");
  struct Case {
    int16_t controlType;
    int16_t recursive;
    std::string path;
    int16_t mode;
  };
  const Case cases[] = {
      {0, 0, folder, 3},
      {0, 1, folder, 2},
      {0, 1, folder + "/x.txt", 3},
      {2, 1, folder, 2},
      {2, 0, folder, 3},
      // The single-image control keeps the DirectoryMode it was built with.
      {1, 1, folder + "/x.txt", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.controlType) + " " + std::to_string(c.recursive) + " " + c.path);
    CUploadCtrl ctrl;
    // DirectoryMode 1 is written first so every case can show whether Add overrode it.
    EXPECT_EQ(Put(ctrl, "DirectoryMode", Variant::I2(1)), control::kSOk);
    EXPECT_EQ(Put(ctrl, "ControlType", Variant::I2(c.controlType)), control::kSOk);
    EXPECT_EQ(Put(ctrl, "RecursiveUpload", Variant::I2(c.recursive)), control::kSOk);
    ASSERT_TRUE(ctrl.Create());
    Variant result;
    EXPECT_EQ(ctrl.Invoke(control::kDispIdAdd, {Variant::Text(c.path)}, result), control::kSOk);
    EXPECT_EQ(ctrl.FileCollectorBox()->List().GetDirectoryMode(), c.mode);
    EXPECT_EQ(ctrl.FileCollectorBox()->List().GetCount(), 1u);
    // Each case adds one entry and leaves view mode 1, so adding never starts a transfer.
    EXPECT_EQ(ctrl.GetViewMode(), 1);  // Add never starts an upload
  }
}

// An ExtDeny match keeps the file out of the list and shows one box owned by the control's window.
TEST_F(ControlTest, AddShowsTheRefusedNoticeOwnedByTheControl) {
  const std::string folder = testsupport::MakeTempFolder("refused");
  testsupport::WriteFile(folder + "/a.exe", "x");
  CUploadCtrl ctrl;
  EXPECT_EQ(Put(ctrl, "ExtDeny", Variant::Text("exe")), control::kSOk);
  ASSERT_TRUE(ctrl.Create());
  ctrl.Add(folder + "/a.exe");
  EXPECT_EQ(ctrl.FileCollectorBox()->List().GetCount(), 0u);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].owner, ctrl.Window());
  // A write after creation reaches the list at once.
  EXPECT_EQ(Put(ctrl, "ExtDeny", Variant::Text("")), control::kSOk);
  ctrl.Add(folder + "/a.exe");
  EXPECT_EQ(ctrl.FileCollectorBox()->List().GetCount(), 1u);
  EXPECT_EQ(ctrl.FileCollectorBox()->ListView()->Model().RowCountOf(), 1);
}

// The old toolbar check is a module-wide hook run once by a timer after Create; a true result
// shows one notice.
TEST_F(ControlTest, TimerRunsTheOldToolbarCheckOnce) {
  int checks = 0;
  CUploadCtrl::SetOldToolbarCheck([&checks] {
    ++checks;
    return true;
  });
  CUploadCtrl ctrl;
  ASSERT_TRUE(ctrl.Create());
  EXPECT_TRUE(RunUntil([&] { return checks > 0; }));
  // Well past a second period: a one-shot timer stays quiet.
  QTimer::singleShot(1200, [] {});
  bool waited = false;
  QTimer::singleShot(1300, [&] { waited = true; });
  EXPECT_TRUE(RunUntil([&] { return waited; }));
  EXPECT_EQ(checks, 1);
  // The notice is owned by the window, its text comes from string 210 and its caption and style
  // are fixed values.
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].owner, ctrl.Window());
  EXPECT_EQ(dialogs.Boxes()[0].text, resources::LoadString(210));
  EXPECT_EQ(dialogs.Boxes()[0].caption, "Hinweis!");
  EXPECT_EQ(dialogs.Boxes()[0].style, 0x10040u);
  // The hook is static, so it is cleared to keep later tests from calling a lambda whose captures
  // are gone.
  CUploadCtrl::SetOldToolbarCheck(nullptr);
}

// A false result from the check means no notice is shown.
TEST_F(ControlTest, NoMessageWhenTheToolbarIsCurrent) {
  bool checked = false;
  CUploadCtrl::SetOldToolbarCheck([&checked] {
    checked = true;
    return false;
  });
  CUploadCtrl ctrl;
  ASSERT_TRUE(ctrl.Create());
  EXPECT_TRUE(RunUntil([&] { return checked; }));
  EXPECT_TRUE(dialogs.Boxes().empty());
  CUploadCtrl::SetOldToolbarCheck(nullptr);
}

// With no hook set, AboutBox succeeds and does nothing; with a hook, the hook gets the invoking
// control.
TEST_F(ControlTest, AboutBoxRunsTheModuleHook) {
  CUploadCtrl ctrl;
  Variant result;
  EXPECT_EQ(ctrl.Invoke(control::kDispIdAboutBox, {}, result), control::kSOk);  // no hook: nothing
  CUploadCtrl* shownFor = nullptr;
  CUploadCtrl::SetAboutBoxHook([&shownFor](CUploadCtrl& c) { shownFor = &c; });
  EXPECT_EQ(ctrl.Invoke(control::kDispIdAboutBox, {}, result), control::kSOk);
  EXPECT_EQ(shownFor, &ctrl);
  CUploadCtrl::SetAboutBoxHook(nullptr);
}

TEST_F(ControlTest, PrivateMessagesReachTheControlOnlyWithTheirMarker) {
  CUploadCtrl ctrl;
  ASSERT_TRUE(ctrl.Create());
  // A skin message with the wrong parameter is posted and accepted, but the control does not count
  // it.
  EXPECT_TRUE(platform::PostToWindow(ctrl.Window(), platform::kMsgSkinDownload, 7, 0));
  // A preview message with its own marker does not add to the skin count either.
  EXPECT_TRUE(platform::PostToWindow(ctrl.Window(), platform::kMsgPreviewReady,
                                     platform::kPreviewReadyParam, 0));
  EXPECT_TRUE(platform::PostToWindow(ctrl.Window(), platform::kMsgSkinDownload,
                                     platform::kSkinDownloadParam, 0));
  // Only the message with kSkinDownloadParam is counted; the extra processEvents confirms no late
  // message raises it past 1.
  EXPECT_TRUE(RunUntil([&] { return ctrl.SkinMessagesHandled() == 1; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(ctrl.SkinMessagesHandled(), 1);
  const auto window = ctrl.Window();
  // After the window is destroyed, posting to its old handle fails.
  ctrl.DestroyWindow();
  EXPECT_FALSE(
      platform::PostToWindow(window, platform::kMsgSkinDownload, platform::kSkinDownloadParam, 0));
}

// StartSkinWorker does not add a worker while one runs; after StopSkinWorkers the count is 0, and
// waking is then harmless.
TEST_F(ControlTest, SkinWorkersWakeAndStop) {
  CUploadCtrl ctrl;
  ASSERT_TRUE(ctrl.Create());
  ASSERT_EQ(ctrl.SkinWorkerCount(), 1u);
  ctrl.WakeSkinWorkers();
  EXPECT_TRUE(RunUntil([&] { return ctrl.SkinWakeUps() == 1; }));
  ctrl.StartSkinWorker();
  EXPECT_EQ(ctrl.SkinWorkerCount(), 1u);
  ctrl.WakeSkinWorkers();
  EXPECT_TRUE(RunUntil([&] { return ctrl.SkinWakeUps() == 2; }));
  ctrl.StopSkinWorkers(true);
  EXPECT_EQ(ctrl.SkinWorkerCount(), 0u);
  ctrl.WakeSkinWorkers();  // nobody left to wake
  ctrl.StartSkinWorker();
  ctrl.StopSkinWorkers(false);
  EXPECT_EQ(ctrl.SkinWorkerCount(), 0u);
}

// With a run marked as in progress, destroying the window sets the cancel entry to 1 and leaves it
// for that run to see.
TEST_F(ControlTest, WindowDestructionSetsTheEntryAndRemovesItWhenNoRunIsOnTheStack) {
  CUploadCtrl ctrl;
  ASSERT_TRUE(ctrl.Create());
  const std::string key = ctrl.CancelKey();
  EXPECT_EQ(platform::IsCancelled(key), 0);
  ctrl.SetRunInProgress(true);
  ctrl.DestroyWindow();
  EXPECT_FALSE(ctrl.HasWindow());
  EXPECT_EQ(ctrl.SkinWorkerCount(), 0u);
  // The entry stays, so the test removes the key itself at the end.
  EXPECT_EQ(platform::IsCancelled(key), 1);  // left for the run that is still going
  EXPECT_TRUE(ctrl.FileCollectorBox()->isHidden());
  EXPECT_FALSE(ctrl.FileCollectorBox()->HasWindow());
  // A second DestroyWindow on a control without a window is a no-op.
  ctrl.DestroyWindow();  // a second time does nothing
  platform::RemoveCancelKey(key);
}

// A file dialog run that sees the window close mid-run returns false and removes the cancel entry
// on the way out.
TEST_F(ControlTest, ClosingThePageDuringAFileDialogRunUnwindsAndRemovesTheEntry) {
  const std::string folder = testsupport::MakeTempFolder("browse");
  testsupport::WriteFile(folder + "/p.jpg", "not really a picture");
  CUploadCtrl ctrl;
  EXPECT_EQ(Put(ctrl, "ControlType", Variant::I2(1)), control::kSOk);
  ASSERT_TRUE(ctrl.Create());
  const std::string key = ctrl.CancelKey();
  // The queued path answers the file dialog, so the run would go on to a transfer if it were not
  // cut short.
  dialogs.QueuePaths({folder + "/p.jpg"});
  // The page closes as soon as the run lets messages through.
  QTimer::singleShot(0, &ctrl, [&ctrl] { ctrl.DestroyWindow(); });
  EXPECT_FALSE(ctrl.BrowseForFiles());
  EXPECT_EQ(platform::IsCancelled(key), 0);
  // Only the file dialog was shown: the run stopped before any transfer.
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].kind, "file");
  EXPECT_EQ(dialogs.Boxes()[0].text, "alle Dateien (*.*)|*.*||");
  EXPECT_EQ(dialogs.Boxes()[0].style, 0x1A00u);
}

// An Upload started by script unwinds the same way when the window closes, leaving no cancel
// entry, no boxes, and the listed file still in place.
TEST_F(ControlTest, ClosingThePageDuringAnUploadByScriptAlsoUnwinds) {
  const std::string folder = testsupport::MakeTempFolder("script");
  testsupport::WriteFile(folder + "/q.txt", "q");
  CUploadCtrl ctrl;
  ASSERT_TRUE(ctrl.Create());
  const std::string key = ctrl.CancelKey();
  ctrl.Add(folder + "/q.txt");
  QTimer::singleShot(0, &ctrl, [&ctrl] { ctrl.DestroyWindow(); });
  ctrl.Upload();
  // The entry stayed at 1 while the run was on the stack and went with it.
  EXPECT_EQ(platform::IsCancelled(key), 0);
  EXPECT_TRUE(dialogs.Boxes().empty());
  EXPECT_EQ(ctrl.FileCollectorBox()->List().GetCount(), 1u);
}

// Cancel on the converter or progressor box asks first; "yes" cancels and goes back to view 1,
// "no" keeps the view.
TEST_F(ControlTest, CancelButtonsAskFirstAndGoBackToTheFilesOnYes) {
  struct Case {
    int16_t controlType;
    const char* answer;
    bool cancelled;
    const char* question;
    const char* caption;
  };
  const Case cases[] = {
      {0, "yes", true, "Wollen Sie den Upload-Vorgang wirklich abbrechen?", "Frage"},
      {0, "no", false, "Wollen Sie den Upload-Vorgang wirklich abbrechen?", "Frage"},
      {2, "yes", true, "Wollen Sie den Upload Ihrer Fotos jetzt abbrechen?", "Upload abbrechen?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.controlType) + c.answer);
    // The recorded boxes belong to the fixture, so they are cleared before each case.
    dialogs.ClearBoxes();
    CUploadCtrl ctrl;
    EXPECT_EQ(Put(ctrl, "ControlType", Variant::I2(c.controlType)), control::kSOk);
    ASSERT_TRUE(ctrl.Create());
    ctrl.SetViewMode(2);
    dialogs.QueueAnswer(c.answer);
    ctrl.ConverterBox()->Cancel();
    EXPECT_EQ(ctrl.ConverterBox()->IsCancelRequested(), c.cancelled);
    EXPECT_EQ(ctrl.GetViewMode(), c.cancelled ? 1 : 2);
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    EXPECT_EQ(dialogs.Boxes()[0].text, c.question);
    EXPECT_EQ(dialogs.Boxes()[0].caption, c.caption);
    // Both control types use the same message box style; only the question and caption differ.
    EXPECT_EQ(dialogs.Boxes()[0].style, 0x24u);

    // The progressor box then asks the same question, recorded as the second box.
    ctrl.SetViewMode(3);
    dialogs.QueueAnswer(c.answer);
    ctrl.ProgressorBox()->Cancel();
    EXPECT_EQ(ctrl.GetViewMode(), c.cancelled ? 1 : 3);
    ASSERT_EQ(dialogs.Boxes().size(), 2u);
    EXPECT_EQ(dialogs.Boxes()[1].text, c.question);
  }
}

// A MaxImageSize written before Create reaches the list when the box is built, and later writes
// reach it at once.
TEST_F(ControlTest, MaxImageSizeReachesTheListOnceTheBoxExists) {
  CUploadCtrl ctrl;
  EXPECT_EQ(Put(ctrl, "MaxImageSize", Variant::I4(9)), control::kSOk);
  ASSERT_TRUE(ctrl.Create());
  EXPECT_EQ(ctrl.FileCollectorBox()->List().GetMaxImageSize(), 9);
  EXPECT_EQ(Put(ctrl, "MaxImageSize", Variant::I4(2)), control::kSOk);
  EXPECT_EQ(ctrl.FileCollectorBox()->List().GetMaxImageSize(), 2);
}

TEST_F(ControlTest, TheDropZoneProgressViewExpectsAQuarterMoreThanTheListHolds) {
  const std::string folder = testsupport::MakeTempFolder("expected");
  testsupport::WriteFile(folder + "/a.txt", std::string(1000, 'a'));
  testsupport::WriteFile(folder + "/b.txt", std::string(3, 'b'));
  CUploadCtrl ctrl;
  EXPECT_EQ(Put(ctrl, "ControlType", Variant::I2(2)), control::kSOk);
  ASSERT_TRUE(ctrl.Create());
  ctrl.Add(folder + "/a.txt");
  ctrl.Add(folder + "/b.txt");
  ctrl.SetViewMode(3);
  // 1000 + 3 bytes is 1003; times 1.25 gives 1253.75, which is truncated to 1253.
  EXPECT_EQ(ctrl.ProgressorBox()->ExpectedBytes(), 1253u);  // 1003 * 1.25, truncated
  EXPECT_FALSE(ctrl.ProgressorBox()->isHidden());
  EXPECT_TRUE(ctrl.FileCollectorBox()->isHidden());
  // An unknown view mode is stored as given and hides every box.
  ctrl.SetViewMode(7);
  EXPECT_TRUE(ctrl.ProgressorBox()->isHidden());
  EXPECT_TRUE(ctrl.FileCollectorBox()->isHidden());
  EXPECT_TRUE(ctrl.ConverterBox()->isHidden());
  EXPECT_EQ(ctrl.GetViewMode(), 7);
}

// The grab works with the control laid out at 600 by 400 and one file listed.
TEST_F(ControlTest, RendersOffscreen) {
  CUploadCtrl ctrl;
  ctrl.resize(600, 400);
  ASSERT_TRUE(ctrl.Create());
  const std::string folder = testsupport::MakeTempFolder("grab");
  testsupport::WriteFile(folder + "/bild.jpg", std::string(2048, 'x'));
  ctrl.Add(folder + "/bild.jpg");
  const QImage picture = ctrl.grab().toImage();
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(600, 400));
  // Saving the picture happens only when UPLOAD_CONTROL_GRAB names an output path.
  if (const char* out = std::getenv("UPLOAD_CONTROL_GRAB")) picture.save(out);
}

}  // namespace
