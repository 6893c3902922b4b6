/*
 * Runs control::RunUpload against a fake that stands in for the host and all three boxes, so each
 * call it makes lands as one word in a single log. A table of cases sets the control type,
 * conversion size, batch limit, dialog answer, scripted box outcomes and the step at which the
 * window disappears. Each case then compares the return value, the log and the dialogs recorded by
 * the scripted dialog service. SetUp installs that service and fills the list with two files of
 * 100 and 200 bytes, and TearDown puts the previous service back. Two further tests cover the
 * accepted size dialog and a list emptied before the transfer.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "control/UploadRun.h"
#include "platform/CancelRegistry.h"
#include "platform/ProcessValues.h"
#include "platform/ScriptedDialogService.h"
#include "tests/support/FakeControl.h"
#include "tests/support/Sandbox.h"
#include "uploadlist/UploadList.h"

namespace {

using control::IConverterBox;
using control::IFileCollectorBox;
using control::IProgressorBox;

// Boxes and host that log every step as one word, run a scripted outcome, and can mark the
// control's window as gone at a named step (as a page closing during a pump would).
class FakeRun : public control::IUploadRunHost,
                public IFileCollectorBox,
                public IConverterBox,
                public IProgressorBox {
 public:
  testsupport::FakeControl control;
  std::string log;
  std::string goneAt;  // the step after which the window is gone
  bool convertOk = true;
  int convertKind = 0;
  std::string convertText;
  bool transferOk = true;
  int transferCode = 0;
  std::string transferText;
  uploadlist::UploadList* list = nullptr;

  // Words are joined with single spaces, for example "reset view2 convert". The window closes
  // after the word is logged, so the step named in goneAt is always the last word of the expected
  // log: goneAt "view2" ends the run at "reset view2".
  void Step(const std::string& word) {
    log += (log.empty() ? "" : " ") + word;
    if (word == goneAt) control.CloseWindow();
  }

  // IUploadRunHost
  platform::IUploadControl& Control() override { return control; }
  // The "%d" is filled in by RunUpload. The checks below expect "Limit 12 MB" while IsKorvoUser is
  // 0 and "Limit 50 MB" when it is 1, whatever MaxFileSize holds.
  std::string SizeLimitMessage() const override { return "Limit %d MB"; }
  void SetViewMode(int mode) override { Step("view" + std::to_string(mode)); }
  IFileCollectorBox& FileCollector() override { return *this; }
  IConverterBox& Converter() override { return *this; }
  IProgressorBox& Progressor() override { return *this; }

  // IFileCollectorBox
  void ClearTransferList() override {
    // This empties the real list, so any later step sees the same empty list that RunUpload is
    // holding.
    if (list) list->RemoveAll();
    Step("clear");
  }
  void ShowConversionFailure(int kind, const std::string& fileName) override {
    Step("failure" + std::to_string(kind) + ":" + fileName);
  }

  // IConverterBox
  void Reset() override { Step("reset"); }
  // The scripted kind and text go into the out-parameters before Step runs, so RunUpload receives
  // them even when the window closes at this step.
  bool Convert(uploadlist::UploadList&, int& kind, std::string& text) override {
    kind = convertKind;
    text = convertText;
    Step(convertOk ? "convert" : "convertfail");
    return convertOk;
  }

  // IProgressorBox
  void SetExpectedBytes(uint32_t) override {}
  // Like Convert, it sets code and text first; a failing case with goneAt "transferfail" then
  // shows that RunUpload reports nothing once the window is gone.
  bool RunTransfer(uploadlist::UploadList&, int& code, std::string& text) override {
    code = transferCode;
    text = transferText;
    Step(transferOk ? "transfer" : "transferfail");
    return transferOk;
  }
};

struct RunCase {
  const char* name;
  int16_t controlType;
  const char* conversionSize;  // what ConversionSize reads (ControlType 0)
  bool convertOk;
  int convertKind;
  const char* convertText;
  // With files of 100 and 200 bytes, a limit of 1000 lets both through and shows no dialog. A
  // limit of 150 refuses b.txt but still allows the upload ("enabled"), and a limit of 50 refuses
  // both ("disabled"). A limit of 0 is not checked.
  int32_t maxFileSize;  // ControlType 2 batch limit; files are 100 and 200 bytes
  const char* sizeAnswer;
  bool transferOk;
  int transferCode;
  const char* transferText;
  const char* goneAt;
  int expectedResult;
  const char* expectedLog;
  const char* expectedBox;         // the message box text, "" for none
  const char* expectedSizeDialog;  // "" none, "enabled", "disabled"
};

// "reset" appears twice per run: the converter's, then the progress box's.
const RunCase kRunCases[] = {
    {"standard without conversion size uploads at once", 0, "", true, 0, "", 0, "", true, 0, "", "",
     0, "reset view3 transfer view1", "", ""},
    {"standard converts when a size is chosen", 0, "640x480", true, 0, "", 0, "", true, 0, "", "",
     0, "reset view2 convert reset view3 transfer view1", "", ""},
    {"standard conversion failure keeps the list silently", 0, "640x480", false, 2, "a.txt", 0, "",
     true, 0, "", "", 0, "reset view2 convertfail view1", "", ""},
    {"single image conversion failure empties the list and tells why", 1, "", false, 2, "a.txt", 0,
     "", true, 0, "", "", 0, "reset view2 convertfail clear view1 failure2:a.txt", "", ""},
    {"drop zone conversion failure empties the list and tells why", 2, "", false, 1, "b.txt", 0, "",
     true, 0, "", "", 0, "reset view2 convertfail clear view1 failure1:b.txt", "", ""},
    {"other control types have no conversion stage", 7, "640x480", true, 0, "", 0, "", true, 0, "",
     "", 0, "reset view3 transfer view1", "", ""},
    {"drop zone within the batch limit shows no size dialog", 2, "", true, 0, "", 1000, "", true, 0,
     "", "", 0, "reset view2 convert reset view3 transfer view1", "", ""},
    {"drop zone size dialog accepted uploads what fits", 2, "", true, 0, "", 150, "Hochladen", true,
     0, "", "", 0, "reset view2 convert reset view3 transfer view1", "", "enabled"},
    {"drop zone size dialog declined empties the list", 2, "", true, 0, "", 150, "Abbrechen", true,
     0, "", "", 1, "reset view2 convert clear view1", "", "enabled"},
    {"drop zone with every file refused cannot upload", 2, "", true, 0, "", 50, "Hochladen", true,
     0, "", "", 1, "reset view2 convert clear view1", "", "disabled"},
    {"standard ignores MaxFileSize", 0, "", true, 0, "", 50, "", true, 0, "", "", 0,
     "reset view3 transfer view1", "", ""},
    {"transfer failure with a kind shows it in the transfer area", 0, "", true, 0, "", 0, "", false,
     1, "a.txt", "", 0, "reset view3 transferfail failure1:a.txt view1", "", ""},
    {"single image transfer failure empties the list first", 1, "", true, 0, "", 0, "", false, 1,
     "a.txt", "", 0, "reset view2 convert reset view3 transferfail clear failure1:a.txt view1", "",
     ""},
    {"transfer failure with a general text shows a message box", 0, "", true, 0, "", 0, "", false,
     0, "Server sagt nein", "", 0, "reset view3 transferfail view1", "Server sagt nein", ""},
    {"transfer failure without kind or text shows nothing", 0, "", true, 0, "", 0, "", false, 0, "",
     "", 0, "reset view3 transferfail view1", "", ""},
    {"gone while the converter box is shown", 1, "", true, 0, "", 0, "", true, 0, "", "view2", 0,
     "reset view2", "", ""},
    {"gone during the conversion", 0, "640x480", true, 0, "", 0, "", true, 0, "", "convert", 0,
     "reset view2 convert", "", ""},
    {"gone during a failed conversion touches nothing", 2, "", false, 2, "a.txt", 0, "", true, 0,
     "", "convertfail", 0, "reset view2 convertfail", "", ""},
    {"gone while the progress box is shown", 0, "", true, 0, "", 0, "", true, 0, "", "view3", 0,
     "reset view3", "", ""},
    {"gone during the transfer", 0, "", true, 0, "", 0, "", false, 0, "lost", "transferfail", 0,
     "reset view3 transferfail", "", ""},
};

// gtest prints each case by its name instead of a dump of its bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class UploadRunTest : public ::testing::TestWithParam<RunCase> {
 protected:
  void SetUp() override {
    // The dialog service is process-wide, so SetUp keeps the old one and TearDown restores it.
    previous_ = platform::SetDialogService(&dialogs_);
    // The limit figure depends on this flag, so it is fixed to 0 here; that is why the cases
    // expect "Limit 12 MB".
    platform::SetIsKorvoUser(0);
    const std::string folder = testsupport::MakeTempFolder("run");
    testsupport::WriteFile(folder + "/a.txt", std::string(100, 'a'));
    testsupport::WriteFile(folder + "/b.txt", std::string(200, 'b'));
    list_.SetDirectoryMode(3);
    list_.Add(0, folder + "/a.txt", true);
    list_.Add(0, folder + "/b.txt", true);
    // If either file failed to join the list, the cases' expected logs and limits would not apply,
    // so the test stops here.
    ASSERT_EQ(list_.GetCount(), 2u);
  }
  void TearDown() override { platform::SetDialogService(previous_); }

  platform::ScriptedDialogService dialogs_;
  platform::IDialogService* previous_ = nullptr;
  uploadlist::UploadList list_;
};

TEST_P(UploadRunTest, FollowsTheSequence) {
  const RunCase& c = GetParam();
  FakeRun run;
  run.list = &list_;
  run.control.controlType = c.controlType;
  list_.SetControlType(c.controlType);
  run.control.conversionSize = c.conversionSize;
  run.control.maxFileSize = c.maxFileSize;
  run.convertOk = c.convertOk;
  run.convertKind = c.convertKind;
  run.convertText = c.convertText;
  run.transferOk = c.transferOk;
  run.transferCode = c.transferCode;
  run.transferText = c.transferText;
  run.goneAt = c.goneAt;
  // An answer is queued only for cases that expect the size dialog; an empty sizeAnswer leaves the
  // queue empty.
  if (*c.sizeAnswer) dialogs_.QueueAnswer(c.sizeAnswer);

  // The expected result is 1 only where the size dialog is declined or every file is refused;
  // every other path, including a vanished window, returns 0.
  EXPECT_EQ(control::RunUpload(run, list_), c.expectedResult);
  EXPECT_EQ(run.log, c.expectedLog);

  std::string boxText;
  std::string sizeDialog;
  // Only the last message box's text is kept. Message boxes must have owner 0 and the caption
  // "Hinweis!", while the size dialog is owned by the control's window.
  for (const auto& box : dialogs_.Boxes()) {
    if (box.kind == "message") {
      boxText = box.text;
      EXPECT_EQ(box.owner, 0u);
      EXPECT_EQ(box.caption, "Hinweis!");
      EXPECT_EQ(box.style, 0x10040u);
    } else if (box.kind == "size") {
      sizeDialog = box.uploadEnabled ? "enabled" : "disabled";
      EXPECT_EQ(box.caption, "Fehler");
      EXPECT_EQ(box.text, "Limit 12 MB");
      EXPECT_EQ(box.owner, run.control.Window());
    }
  }
  EXPECT_EQ(boxText, c.expectedBox);
  EXPECT_EQ(sizeDialog, c.expectedSizeDialog);
}

// gtest test names may hold only letters, digits and underscores, so every other character becomes
// '_'. For example, "standard converts when a size is chosen" becomes
// "standard_converts_when_a_size_is_chosen".
INSTANTIATE_TEST_SUITE_P(Cases, UploadRunTest, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

// With a limit of 150 only a.txt (100 bytes) fits, so after "Hochladen" the transfer must see one
// file and the dialog must list b.txt.
TEST_F(UploadRunTest, AcceptedSizeDialogRemovesTheRefusedFilesBeforeTheTransfer) {
  list_.SetControlType(2);
  platform::SetIsKorvoUser(1);
  dialogs_.QueueAnswer("Hochladen");
  uint32_t countAtTransfer = 0;
  // The count is taken at the moment RunTransfer is called and handed out through the pointer,
  // since the list can change after the run.
  struct Counting : FakeRun {
    uint32_t* seen = nullptr;
    bool RunTransfer(uploadlist::UploadList& l, int& code, std::string& text) override {
      *seen = l.GetCount();
      return FakeRun::RunTransfer(l, code, text);
    }
  } counting;
  counting.control.controlType = 2;
  counting.control.maxFileSize = 150;
  counting.seen = &countAtTransfer;
  EXPECT_EQ(control::RunUpload(counting, list_), 0);
  EXPECT_EQ(countAtTransfer, 1u);
  ASSERT_EQ(dialogs_.Boxes().size(), 1u);
  // The figure follows IsKorvoUser, not MaxFileSize.
  EXPECT_EQ(dialogs_.Boxes()[0].text, "Limit 50 MB");
  ASSERT_EQ(dialogs_.Boxes()[0].paths.size(), 1u);
  EXPECT_NE(dialogs_.Boxes()[0].paths[0].find("b.txt"), std::string::npos);
  // The flag is global, so it is set back to 0 for the tests that follow.
  platform::SetIsKorvoUser(0);
}

TEST_F(UploadRunTest, ListEmptiedBeforeTheTransferGoesBackToTheFiles) {
  FakeRun run;
  run.list = &list_;
  run.control.conversionSize = "";
  list_.RemoveAll();
  EXPECT_EQ(control::RunUpload(run, list_), 0);
  // With an empty list, RunUpload shows the progress box and goes straight back to view1 without
  // calling RunTransfer, and it still returns 0.
  EXPECT_EQ(run.log, "reset view3 view1");
}

}  // namespace
