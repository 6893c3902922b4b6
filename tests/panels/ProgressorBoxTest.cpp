// The progress box offscreen: the three panel families' layouts and texts, the 0.5 % rule, the
// once-per-second mean of the remaining times, the picture of the file being sent, the cancel
// question and the wait cursor during real runs against a loopback server.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "imaging/ImageLibrary.h"
#include "panels/ProgressStrip.h"
#include "panels/ProgressorBox.h"
#include "platform/ProcessValues.h"
#include "tests/panels/PanelFixture.h"
#include "tests/transfer/CaptureServer.h"
#include "uploadlist/UploadList.h"
#include "widgets/GradientProgress.h"
#include "widgets/TipButton.h"

namespace {

using panels::CProgressorBox;
using panels::CProgressPanel;
using panels::CProgressStrip;
using transfertest::CapturedRequest;
using transfertest::CaptureServer;
using transfertest::ServerReply;

constexpr uint32_t kMiB = 1024 * 1024;

class ProgressorBoxTest : public paneltest::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // The upload list asks the image library about every file it adds.
    imaging::InitializeImageLibrary("");
    platform::SetBackgroundColor(platform::kDefaultBackground);
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  }
  void TearDown() override {
    platform::SetBackgroundColor(platform::kDefaultBackground);
    PanelTest::TearDown();
  }

  // A box of the control type at the given size, its window created and shown offscreen; its
  // remaining-time mean reads `now`.
  std::unique_ptr<CProgressorBox> MakeBox(int16_t controlType, int32_t displayImage, QSize size) {
    owner.control.controlType = controlType;
    owner.control.displayImageAtUpload = displayImage;
    auto box = std::make_unique<CProgressorBox>(owner, nullptr);
    box->SetClock([this] { return now; });
    box->resize(size);
    box->CreateWindow();
    return box;
  }

  std::unique_ptr<uploadlist::UploadList> MakeList(const std::vector<std::string>& paths) {
    auto list = std::make_unique<uploadlist::UploadList>();
    list->SetControlType(owner.control.controlType);
    list->SetMaxImageSize(4096);
    list->SetDirectoryMode(3);
    for (const auto& path : paths) list->Add(owner.control.Window(), path, true);
    return list;
  }

  paneltest::FakeBoxOwner owner;
  std::time_t now = 1000;
};

QRect Geometry(const QWidget* widget) { return widget ? widget->geometry() : QRect(); }

// Where every window of a panel lies, for one control type and size.
struct LayoutCase {
  const char* name;
  int16_t controlType;
  int32_t displayImage;
  QSize size;
  QRect batchStrip, fileStrip, cancel, image;  // an empty image rectangle: no picture shown
  // Inside the batch strip.
  QRect bar, percent, timeCaption, time, fileLine;
  const char* caption;  // the time caption; "" when it is hidden
  QRect sendingCaption, sendingName;
};

const LayoutCase kLayoutCases[] = {
    {"standard, no picture",
     0,
     0,
     {500, 300},
     {0, 78, 500, 55},
     {0, 138, 500, 55},
     {200, 280, 100, 20},
     {},
     {5, 5, 95, 15},
     {105, 5, 115, 15},
     {225, 5, 115, 15},
     {345, 5, 155, 15},
     {5, 25, 495, 25},
     "verbleibende Zeit:",
     {},
     {}},
    // The strips sit at the top and the picture fills the space down to the button.
    {"standard with picture",
     0,
     1,
     {700, 450},
     {0, 0, 700, 55},
     {0, 60, 700, 55},
     {300, 430, 100, 20},
     {0, 120, 700, 305},
     {5, 5, 295, 15},
     {305, 5, 115, 15},
     {425, 5, 115, 15},
     {545, 5, 155, 15},
     {5, 25, 695, 25},
     "verbleibende Zeit:",
     {},
     {}},
    {"single image with picture",
     1,
     1,
     {500, 300},
     {0, 88, 500, 80},
     {},
     {200, 280, 100, 20},
     {0, 170, 500, 105},
     {5, 25, 490, 10},
     {5, 5, 85, 15},
     {95, 5, 35, 15},
     {135, 5, 365, 15},
     {5, 40, 495, 25},
     "Zeit:",
     {},
     {}},
    // Too low for the strip to be centred: it starts at the top.
    {"single image, low, no picture",
     1,
     0,
     {300, 100},
     {0, 0, 300, 80},
     {},
     {100, 80, 100, 20},
     {},
     {5, 25, 290, 10},
     {5, 5, 85, 15},
     {95, 5, 35, 15},
     {135, 5, 165, 15},
     {5, 40, 295, 25},
     "Zeit:",
     {},
     {}},
    {"drop zone",
     2,
     1,
     {500, 40},
     {0, 0, 390, 40},
     {},
     {395, 10, 100, 20},
     {},
     {5, 15, 385, 15},
     {},
     {},
     {310, 2, 80, 12},
     {},
     "",
     {5, 2, 198, 12},
     {203, 2, 110, 12}},
    {"drop zone, wide",
     2,
     0,
     {700, 60},
     {0, 0, 590, 60},
     {},
     {595, 10, 100, 20},
     {},
     {5, 15, 585, 15},
     {},
     {},
     {510, 2, 80, 12},
     {},
     "",
     {5, 2, 323, 12},
     {328, 2, 110, 12}},
};

TEST_F(ProgressorBoxTest, EachFamilyLaysItsWindowsOutForTheBoxSize) {
  for (const LayoutCase& c : kLayoutCases) {
    SCOPED_TRACE(c.name);
    auto box = MakeBox(c.controlType, c.displayImage, c.size);
    CProgressPanel* panel = box->Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), "CProgressorBox");
    EXPECT_EQ(Geometry(panel), QRect(QPoint(0, 0), c.size));
    CProgressStrip* batch = panel->BatchStrip();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->objectName(), "progressorPanelAll");
    EXPECT_EQ(batch->property("childId").toInt(), panels::kBatchStripId);
    EXPECT_EQ(Geometry(batch), c.batchStrip);
    if (c.fileStrip.isNull()) {
      EXPECT_EQ(panel->FileStrip(), nullptr);
    } else {
      ASSERT_NE(panel->FileStrip(), nullptr);
      EXPECT_EQ(panel->FileStrip()->objectName(), "progressorPanelSingle");
      EXPECT_EQ(Geometry(panel->FileStrip()), c.fileStrip);
    }
    EXPECT_EQ(Geometry(panel->CancelButton()), c.cancel);
    EXPECT_EQ(panel->CancelButton()->text(), "Abbrechen");
    EXPECT_EQ(panel->CancelButton()->TipText(), "Upload abbrechen");
    EXPECT_EQ(panel->CancelButton()->ChildId(), 1040);
    if (c.image.isEmpty()) {
      EXPECT_TRUE(!panel->ImageStatic() || panel->ImageStatic()->isHidden());
    } else {
      ASSERT_NE(panel->ImageStatic(), nullptr);
      EXPECT_FALSE(panel->ImageStatic()->isHidden());
      EXPECT_EQ(Geometry(panel->ImageStatic()), c.image);
    }

    EXPECT_EQ(Geometry(batch->Bar()), c.bar);
    EXPECT_EQ(Geometry(batch->TimeLabel()), c.time);
    EXPECT_FALSE(batch->TimeLabel()->isHidden());
    const bool dropZone = c.controlType == 2;
    EXPECT_EQ(batch->PercentLabel()->isHidden(), dropZone);
    EXPECT_EQ(batch->TimeCaption()->isHidden(), dropZone);
    EXPECT_EQ(batch->FileLine()->isHidden(), dropZone);
    EXPECT_TRUE(batch->CounterLabel()->isHidden());
    if (!dropZone) {
      EXPECT_EQ(Geometry(batch->PercentLabel()), c.percent);
      EXPECT_EQ(Geometry(batch->TimeCaption()), c.timeCaption);
      EXPECT_EQ(batch->TimeCaption()->text(), QString::fromUtf8(c.caption));
      EXPECT_EQ(Geometry(batch->FileLine()), c.fileLine);
      EXPECT_EQ(batch->SendingCaption(), nullptr);
    } else {
      ASSERT_NE(batch->SendingCaption(), nullptr);
      EXPECT_EQ(Geometry(batch->SendingCaption()), c.sendingCaption);
      EXPECT_EQ(Geometry(batch->SendingName()), c.sendingName);
      EXPECT_EQ(batch->SendingCaption()->text(), QString::fromUtf8("Übertrage:"));
      EXPECT_TRUE(batch->TimeLabel()->alignment().testFlag(Qt::AlignRight));
    }
  }
}

// What each family writes for the first of two files, 42 % into the batch and half-way
// through the file.
TEST_F(ProgressorBoxTest, EachFamilyWritesItsFileLineAndPercentTexts) {
  struct Case {
    const char* name;
    int16_t controlType;
    uint32_t fileSize;
    const char* batchLine;  // the file line, or the drop zone's centred label
    const char* batchPercent;
    const char* fileLine;  // the file strip's (standard control only)
    const char* filePercent;
    const char* counter;  // the hidden counter label
  };
  const Case cases[] = {
      {"standard", 0, 7 * kMiB / 2, "Datei 1 von 2...", "42 % von 7,0 MB",
       "Urlaubsfoto_am_Strand.jpg", "50 % von 3,5 MB", ""},
      {"single image", 1, 7 * kMiB / 2, "Urlaubsfoto_am_Strand.jpg...   \n(Datei 1 von 2)",
       "42 % von 7,0 MB", nullptr, nullptr, ""},
      // The drop zone cuts the name after 12 characters and writes the file's own size.
      {"drop zone", 2, 7 * kMiB / 2, "Übertrage: Urlaubsfoto_...", "42 % von 3,5 MB", nullptr,
       nullptr, "(Datei 1 von 2)"},
      {"drop zone, small file", 2, 20000, "Übertrage: Urlaubsfoto_...", "42 % von 19,5 KB", nullptr,
       nullptr, "(Datei 1 von 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto box = MakeBox(c.controlType, 0, {600, 300});
    box->SetTotals(7 * kMiB, c.fileSize);
    box->SetFile("Urlaubsfoto_am_Strand.jpg", c.fileSize, 7 * kMiB, 0, 2);
    box->SetProgress(42, 50, 42 * (7 * kMiB) / 100, c.fileSize / 2);
    CProgressStrip* batch = box->Panel()->BatchStrip();
    // Nothing reaches the windows before the next frame.
    EXPECT_EQ(batch->PercentLabel()->text(), "");
    box->PresentPending();
    const QLabel* line = c.controlType == 2 ? batch->SendingName() : batch->FileLine();
    EXPECT_EQ(line->text(), QString::fromUtf8(c.batchLine));
    EXPECT_EQ(batch->PercentLabel()->text(), QString::fromUtf8(c.batchPercent));
    EXPECT_EQ(batch->CounterLabel()->text(), QString::fromUtf8(c.counter));
    EXPECT_EQ(batch->Bar()->Pos(), static_cast<int>(42 * (7 * kMiB) / 100));
    if (c.fileLine) {
      CProgressStrip* file = box->Panel()->FileStrip();
      EXPECT_EQ(file->FileLine()->text(), QString::fromUtf8(c.fileLine));
      EXPECT_EQ(file->PercentLabel()->text(), QString::fromUtf8(c.filePercent));
      EXPECT_EQ(file->Bar()->Pos(), static_cast<int>(c.fileSize / 2));
    }

    // The second file: the counters move on. ResetProgress then empties everything.
    box->SetTotals(7 * kMiB, c.fileSize);
    box->SetFile("b.jpg", c.fileSize, 7 * kMiB, 1, 2);
    box->PresentPending();
    EXPECT_EQ(batch->Bar()->Pos(), 0);
    EXPECT_EQ(batch->PercentLabel()->text(), "");
    if (c.controlType == 0) {
      EXPECT_EQ(batch->FileLine()->text(), "Datei 2 von 2...");
    }
    if (c.controlType == 2) {
      EXPECT_EQ(batch->CounterLabel()->text(), "(Datei 2 von 2)");
    }
    box->SetProgress(100, 100, 7 * kMiB, c.fileSize);
    box->ResetProgress();
    box->PresentPending();
    EXPECT_EQ(batch->Bar()->Pos(), 0);
    EXPECT_EQ(batch->PercentLabel()->text(), "");
    EXPECT_EQ(line->text(), "");
  }
}

// A 1 MiB file reported after every 1 KiB block: the percent text is renewed only when the bar
// has advanced by more than 0.5 % of its range (every sixth block), the bar moves with it and
// on the first five small advances; even with a frame after every block, the labels change
// no more often than that.
TEST_F(ProgressorBoxTest, PercentTextsFollowOnlyHalfPercentAdvances) {
  auto box = MakeBox(0, 0, {600, 300});
  box->SetTotals(kMiB, kMiB);
  box->SetFile("a.bin", kMiB, kMiB, 0, 1);
  box->PresentPending();
  CProgressStrip* batch = box->Panel()->BatchStrip();
  CProgressStrip* file = box->Panel()->FileStrip();
  int batchTextChanges = 0;
  int fileTextChanges = 0;
  int barChanges = 0;
  for (uint32_t sent = 1024; sent <= kMiB; sent += 1024) {
    const int percent = static_cast<int>(uint64_t{sent} * 100 / kMiB);
    const QString batchBefore = batch->PercentLabel()->text();
    const QString fileBefore = file->PercentLabel()->text();
    const int barBefore = batch->Bar()->Pos();
    box->SetProgress(percent, percent, sent, sent);
    box->SetRemaining(10, 10);
    box->PresentPending();
    batchTextChanges += batch->PercentLabel()->text() != batchBefore;
    fileTextChanges += file->PercentLabel()->text() != fileBefore;
    barChanges += batch->Bar()->Pos() != barBefore;
  }
  // 0.5 % of 1 MiB is 5242.88 bytes: renewed at 6 KiB, 12 KiB, ... 1020 KiB.
  EXPECT_EQ(batch->TextRenewals(), 170);
  EXPECT_EQ(file->TextRenewals(), 170);
  EXPECT_EQ(batch->BarMoves(), 175);
  EXPECT_LE(batchTextChanges, 170);
  EXPECT_LE(fileTextChanges, 170);
  EXPECT_EQ(barChanges, 175);
  EXPECT_EQ(batch->PercentLabel()->text(), "99 % von 1,0 MB");
}

// The standard and single-image panels show, once a new second has begun, the mean of the
// estimates received since the last shown second; the drop zone shows each batch estimate.
TEST_F(ProgressorBoxTest, RemainingTimesShowTheMeanOfEachSecond) {
  for (int16_t controlType : {0, 1}) {
    SCOPED_TRACE(controlType);
    now = 1000;
    auto box = MakeBox(controlType, 0, {600, 300});
    CProgressStrip* batch = box->Panel()->BatchStrip();
    CProgressStrip* file = box->Panel()->FileStrip();
    box->SetRemaining(30, 20);
    box->SetRemaining(40, -1);
    box->PresentPending();
    EXPECT_EQ(batch->TimeLabel()->text(), "");  // still the second the panel was made in
    now = 1001;
    box->SetRemaining(80, 26);
    box->PresentPending();
    EXPECT_EQ(batch->TimeLabel()->text(), "50 sec");  // (30 + 40 + 80) / 3
    if (file) {
      EXPECT_EQ(file->TimeLabel()->text(), "23 sec");  // (20 + 26) / 2
    }
    box->SetRemaining(100, 59);
    box->SetRemaining(61, 61);
    box->PresentPending();
    EXPECT_EQ(batch->TimeLabel()->text(), "50 sec");
    now = 1002;
    box->SetRemaining(-1, -1);
    box->PresentPending();
    EXPECT_EQ(batch->TimeLabel()->text(), "1:20 min");
    if (file) {
      EXPECT_EQ(file->TimeLabel()->text(), "1:00 min");
    }
    now = 1003;
    box->SetRemaining(-1, -1);
    box->PresentPending();
    EXPECT_EQ(batch->TimeLabel()->text(), "");
  }

  now = 1000;
  auto dropZone = MakeBox(2, 0, {500, 40});
  dropZone->SetRemaining(75, 3);
  dropZone->PresentPending();
  EXPECT_EQ(dropZone->Panel()->BatchStrip()->TimeLabel()->text(), "1:15 min");
  dropZone->SetRemaining(-1, 3);
  dropZone->PresentPending();
  EXPECT_EQ(dropZone->Panel()->BatchStrip()->TimeLabel()->text(), "");
}

// With DisplayImageAtUpload the picture of the photo being sent is scaled into the image
// static; without it, or for a file that is no picture, the static stays empty.
TEST_F(ProgressorBoxTest, ThePictureOfThePhotoBeingSentFitsTheImageArea) {
  QImage photo(1600, 1200, QImage::Format_RGB32);
  photo.fill(QColor(200, 120, 40));
  ASSERT_TRUE(photo.save(QString::fromStdString(Path("foto.jpg")), "JPEG"));
  MakeFile("notiz.txt", "kein Bild");
  struct Case {
    const char* name;
    int16_t controlType;
    int32_t displayImage;
    const char* file;
    QSize picture;  // empty: no picture
  };
  const Case cases[] = {
      {"standard", 0, 1, "foto.jpg", {206, 155}},  // 4:3 into 500 x 155
      {"single image", 1, 1, "foto.jpg", {140, 105}},
      {"no picture asked for", 0, 0, "foto.jpg", {}},
      {"no image file", 0, 1, "notiz.txt", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto box = MakeBox(c.controlType, c.displayImage, {500, 300});
    box->ShowImage(Path(c.file));
    const QLabel* image = box->Panel()->ImageStatic();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->pixmap().isNull());  // it comes with the next frame
    box->PresentPending();
    if (c.picture.isValid()) {
      EXPECT_EQ(image->pixmap().size(), c.picture);
    } else {
      EXPECT_TRUE(image->pixmap().isNull());
    }
    box->ShowImage("");
    box->PresentPending();
    EXPECT_TRUE(image->pixmap().isNull());
  }
}

// A rebuild (ControlType written) makes the panel of the new type; the box holds only that one,
// even before the old one, which may still be on the stack, is deleted.
TEST_F(ProgressorBoxTest, ARebuildLeavesOnlyThePanelOfTheNewType) {
  auto box = MakeBox(0, 0, {500, 300});
  QPointer<CProgressPanel> old = box->Panel();
  box->DestroyWindow();
  owner.control.controlType = 2;
  box->CreateWindow();
  const auto panels = box->findChildren<CProgressPanel*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(panels.size(), 1);
  EXPECT_EQ(panels[0], box->Panel());
  EXPECT_EQ(panels[0]->metaObject()->className(), std::string("panels::CDropZoneProgressPanel"));
  EXPECT_FALSE(old.isNull());  // deleted by the event loop
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old.isNull());
}

// The cancel button keeps its hover look until the pointer moves over the panel beside it.
TEST_F(ProgressorBoxTest, ThePanelTakesTheHoverLookOffItsCancelButton) {
  for (int16_t controlType : {0, 1, 2}) {
    SCOPED_TRACE(controlType);
    auto box = MakeBox(controlType, 0, {500, 300});
    widgets::CTipButton* cancel = box->Panel()->CancelButton();
    auto move = [](QWidget* target, QPoint at) {
      QMouseEvent event(QEvent::MouseMove, QPointF(at), target->mapToGlobal(QPointF(at)),
                        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(target, &event);
    };
    move(cancel, {5, 5});
    EXPECT_TRUE(cancel->IsHover());
    move(box->Panel(), cancel->geometry().center());  // still over the button
    EXPECT_TRUE(cancel->IsHover());
    move(box->Panel(), {1, 1});
    EXPECT_FALSE(cancel->IsHover());
  }
}

// The cancel button asks the question of the running transfer through the dialog service: yes
// stops the upload after its current block and returns to the files, no lets it run to its end.
TEST_F(ProgressorBoxTest, CancelAsksWhetherToStopTheUpload) {
  struct Case {
    const char* name;
    int16_t controlType;
    const char* answer;
    const char* text;
    const char* caption;
    bool delivered;
  };
  const Case cases[] = {
      {"standard, yes", 0, "yes", "Wollen Sie den Upload-Vorgang wirklich abbrechen?", "Frage",
       false},
      {"standard, no", 0, "no", "Wollen Sie den Upload-Vorgang wirklich abbrechen?", "Frage", true},
      {"single image, yes", 1, "yes", "Wollen Sie den Upload-Vorgang wirklich abbrechen?", "Frage",
       false},
      {"drop zone, yes", 2, "yes", "Wollen Sie den Upload Ihrer Fotos jetzt abbrechen?",
       "Upload abbrechen?", false},
      {"drop zone, no", 2, "no", "Wollen Sie den Upload Ihrer Fotos jetzt abbrechen?",
       "Upload abbrechen?", true},
  };
  // More than the connection's and the system's buffers hold, so the run is still sending
  // while the server waits.
  const std::string bytes(size_t{16} * kMiB, 'x');
  MakeFile("gross.bin", bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureServer server([](const CapturedRequest&) { return ServerReply{}; });
    server.PauseAfterBodyBytes(64 * 1024);
    owner.control.server = server.Url();
    owner.control.useCheck = 0;
    owner.fileViews = 0;
    dialogs.ClearBoxes();
    auto box = MakeBox(c.controlType, 0, {500, 300});
    auto list = MakeList({Path("gross.bin")});
    ASSERT_EQ(list->GetCount(), 1u);
    bool asked = false;
    owner.control.onPump = [&] {
      if (asked || !server.Paused()) return;
      asked = true;
      dialogs.QueueAnswer(c.answer);
      box->Panel()->CancelButton()->click();
      server.Resume();
    };
    int code = 0;
    std::string text;

    EXPECT_EQ(box->RunTransfer(*list, code, text), c.delivered);
    owner.control.onPump = nullptr;
    EXPECT_TRUE(asked);
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    EXPECT_EQ(dialogs.Boxes()[0].text, c.text);
    EXPECT_EQ(dialogs.Boxes()[0].caption, c.caption);
    EXPECT_EQ(dialogs.Boxes()[0].style, 0x24u);
    EXPECT_EQ(dialogs.Boxes()[0].owner, owner.control.Window());
    EXPECT_EQ(owner.fileViews, c.delivered ? 0 : 1);
    // A cancelled request may still be on its way to the server's record.
    const auto requests = server.Requests();
    ASSERT_LE(requests.size(), 1u);
    if (c.delivered) {
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_TRUE(requests[0].complete);
      EXPECT_NE(requests[0].body.find(bytes), std::string::npos);
    } else if (!requests.empty()) {
      EXPECT_FALSE(requests[0].complete);
    }
  }
}

// The check shows the wait cursor while its reply is awaited, and no cursor is left behind,
// also when the box's window goes while one shows.
TEST_F(ProgressorBoxTest, TheWaitCursorShowsDuringTheCheckOnly) {
  CaptureServer server([](const CapturedRequest& request) -> ServerReply {
    if (request.requestLine.find("URI_Check") != std::string::npos) {
      return {200, "CHECK_RESULT 0;ok\r\n"};
    }
    return {};
  });
  owner.control.server = server.Url();
  owner.control.useCheck = 1;
  MakeFile("a.txt", "abc");
  auto box = MakeBox(0, 0, {500, 300});
  auto list = MakeList({Path("a.txt")});
  std::vector<bool> waitShown;
  owner.control.onPump = [&] {
    const QCursor* cursor = QApplication::overrideCursor();
    waitShown.push_back(cursor && cursor->shape() == Qt::WaitCursor);
  };
  int code = 0;
  std::string text;
  EXPECT_TRUE(box->RunTransfer(*list, code, text));
  owner.control.onPump = nullptr;
  ASSERT_FALSE(waitShown.empty());
  EXPECT_TRUE(waitShown.front());  // the check's reply is awaited first
  EXPECT_FALSE(waitShown.back());  // then the file is sent
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  box->BeginWaitCursor();
  EXPECT_NE(QApplication::overrideCursor(), nullptr);
  box->DestroyWindow();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  box->EndWaitCursor();  // the check ends after the window went: nothing more to take down
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Each family in the middle of a run, as a user sees it: the bar's gradient starts in its start
// colour and its unfilled part shows the background colour, a pure white one replaced by light
// grey. With UPLOAD_TEST_SHOTS set the pictures are written there as PNG files.
TEST_F(ProgressorBoxTest, EachFamilyMidRunAsItIsDrawn) {
  struct Case {
    const char* name;
    int16_t controlType;
    QSize size;
    uint32_t background;
    QColor unfilled;
  };
  const Case cases[] = {
      {"standard", 0, {600, 300}, platform::kDefaultBackground, QColor(0xF5, 0xF8, 0xFE)},
      {"standard-white", 0, {600, 300}, platform::Rgb(255, 255, 255), QColor(235, 235, 235)},
      {"single-image", 1, {400, 300}, platform::kDefaultBackground, QColor(0xF5, 0xF8, 0xFE)},
      {"drop-zone", 2, {500, 40}, platform::kDefaultBackground, QColor(0xF5, 0xF8, 0xFE)},
  };
  const char* shots = std::getenv("UPLOAD_TEST_SHOTS");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SetBackgroundColor(c.background);
    auto box = MakeBox(c.controlType, 0, c.size);
    box->SetTotals(10 * kMiB, 4 * kMiB);
    box->SetFile(c.controlType == 2 ? "Strand.jpg" : "/home/anna/Bilder/Strand.jpg", 4 * kMiB,
                 10 * kMiB, 1, 3);
    box->SetProgress(40, 50, 4 * kMiB, 2 * kMiB);
    now += 1;
    box->SetRemaining(125, 40);
    box->PresentPending();
    const QImage picture = box->grab().toImage();
    if (shots) picture.save(QDir(shots).filePath(QString("progress-%1.png").arg(c.name)));

    const widgets::GradientProgress* bar = box->Panel()->BatchStrip()->Bar();
    const QPoint origin = bar->mapTo(box.get(), QPoint(0, 0));
    const int middle = origin.y() + bar->height() / 2;
    EXPECT_EQ(QColor(picture.pixel(origin.x(), middle)), panels::kStripBarStart);
    EXPECT_EQ(QColor(picture.pixel(origin.x() + bar->width() - 1, middle)), c.unfilled);
    if (c.controlType != 2) {
      EXPECT_EQ(box->Panel()->BatchStrip()->TimeLabel()->text(), "2:05 min");
    }
  }
}

}  // namespace
