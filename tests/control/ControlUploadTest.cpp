// The control's Upload method end to end: the boxes, the conversion pass and the real transfer
// against a loopback server.

#include <Magick++.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "control/Dispatch.h"
#include "control/UploadCtrl.h"
#include "imaging/ImageLibrary.h"
#include "imaging/PreviewState.h"
#include "panels/CollectorPanel.h"
#include "panels/FileCollectorBox.h"
#include "panels/FileSelectorBox.h"
#include "panels/PreviewStrip.h"
#include "panels/ProgressStrip.h"
#include "panels/ProgressorBox.h"
#include "tests/control/ControlFixture.h"
#include "tests/support/Sandbox.h"
#include "tests/transfer/CaptureServer.h"
#include "uploadlist/UploadList.h"

namespace {

using control::CUploadCtrl;
using control::Variant;
using controltest::RecordingSink;
using transfertest::CapturedRequest;
using transfertest::CaptureServer;
using transfertest::ServerReply;

class ControlUploadTest : public controltest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    imaging::InitializeImageLibrary("");
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    folder = testsupport::MakeTempFolder("upload");
  }

  void MakeJpeg(const std::string& path, int width, int height, bool noisy = false) {
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("orange"));
    // Noise keeps the JPEG large, whatever its quality.
    if (noisy) image.addNoise(Magick::GaussianNoise);
    image.magick("JPEG");
    image.write(path);
  }

  // Sets the control type and the server, with the check before the upload switched on.
  static void SetUpCheckedControl(CUploadCtrl& ctrl, int16_t controlType, const std::string& url) {
    ASSERT_EQ(control::PutPropertyByName(ctrl, "ControlType", Variant::I2(controlType)),
              control::kSOk);
    ASSERT_EQ(control::PutPropertyByName(ctrl, "Server", Variant::Text(url)), control::kSOk);
    ASSERT_EQ(control::PutPropertyByName(ctrl, "UseCheck", Variant::Bool(true)), control::kSOk);
  }

  std::string folder;
};

ServerReply AcceptAll(const CapturedRequest&) { return {}; }

// Lets every file through the check and accepts every upload.
ServerReply CheckAndAccept(const CapturedRequest& request) {
  if (request.requestLine.find("URI_Check") != std::string::npos)
    return {200, "CHECK_RESULT 0;ok\r\n"};
  return {};
}

TEST_F(ControlUploadTest, UploadSendsTheListAndTellsThePage) {
  CaptureServer server(AcceptAll);
  platform::SetSizeType(0);  // "[nicht anpassen]": no conversion stage
  CUploadCtrl ctrl;
  RecordingSink sink;
  ctrl.SetEventSink(&sink);
  ASSERT_EQ(control::PutPropertyByName(ctrl, "Server", Variant::Text(server.Url())), control::kSOk);
  ASSERT_EQ(control::PutPropertyByName(ctrl, "UseCheck", Variant::Bool(false)), control::kSOk);
  ctrl.resize(500, 300);
  ASSERT_TRUE(ctrl.Create());
  testsupport::WriteFile(folder + "/notiz.txt", "0123456789");
  ctrl.Add(folder + "/notiz.txt");
  sink.events.clear();

  ctrl.Upload();

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].requestLine, "POST /transfer/upload/380 HTTP/1.1");
  EXPECT_TRUE(requests[0].complete);
  EXPECT_NE(requests[0].body.find("filename=\"notiz.txt\""), std::string::npos);
  EXPECT_NE(requests[0].body.find("\r\n\r\n0123456789\r\n"), std::string::npos);
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].name, "Refresh");
  EXPECT_EQ(sink.events[0].args.at(0), Variant::I2(0));
  Variant refresh;
  ASSERT_EQ(control::GetPropertyByName(ctrl, "PropRefresh", refresh), control::kSOk);
  EXPECT_EQ(refresh, Variant::Text("error=0"));
  EXPECT_EQ(ctrl.GetViewMode(), 1);
  EXPECT_TRUE(dialogs.Boxes().empty());
}

TEST_F(ControlUploadTest, TheStandardControlConvertsToTheChosenSizeBeforeSending) {
  CaptureServer server(AcceptAll);
  platform::SetSizeType(2);  // "Max. 640x480"
  CUploadCtrl ctrl;
  ASSERT_EQ(control::PutPropertyByName(ctrl, "Server", Variant::Text(server.Url())), control::kSOk);
  ASSERT_EQ(control::PutPropertyByName(ctrl, "UseCheck", Variant::Bool(false)), control::kSOk);
  ASSERT_EQ(control::PutPropertyByName(ctrl, "ConvertExtAllow", Variant::Text("jpg")),
            control::kSOk);
  ctrl.resize(500, 300);
  ASSERT_TRUE(ctrl.Create());
  MakeJpeg(folder + "/gross.jpg", 1600, 1200);
  ctrl.Add(folder + "/gross.jpg");
  ASSERT_EQ(ctrl.FileCollectorBox()->List().GetCount(), 1u);

  ctrl.Upload();

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& body = requests[0].body;
  const size_t start = body.find("\r\n\r\n\xFF\xD8");
  ASSERT_NE(start, std::string::npos);
  const std::string sentFile = folder + "/sent.jpg";
  testsupport::WriteFile(sentFile, body.substr(start + 4));
  Magick::Image sent;
  sent.ping(sentFile);
  EXPECT_LE(sent.columns(), 640u);
  EXPECT_LE(sent.rows(), 480u);
  EXPECT_GT(sent.columns(), 0u);
  EXPECT_EQ(ctrl.GetViewMode(), 1);
}

TEST_F(ControlUploadTest, AnUnreachableServerEndsTheRunWithTheConnectionNotice) {
  platform::SetSizeType(0);
  CUploadCtrl ctrl;
  ASSERT_EQ(
      control::PutPropertyByName(
          ctrl, "Server",
          Variant::Text("http://127.0.0.1:" + std::to_string(transfertest::ClosedPort()) + "/")),
      control::kSOk);
  ASSERT_EQ(control::PutPropertyByName(ctrl, "UseCheck", Variant::Bool(false)), control::kSOk);
  ASSERT_TRUE(ctrl.Create());
  testsupport::WriteFile(folder + "/a.txt", "a");
  ctrl.Add(folder + "/a.txt");
  ctrl.Upload();
  EXPECT_EQ(ctrl.GetViewMode(), 1);
  // The list is kept in the standard control.
  EXPECT_EQ(ctrl.FileCollectorBox()->List().GetCount(), 1u);
  // The transfer's failure text reaches the user through the run's own notice: no owner.
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text,
            "Es konnte keine Verbindung mit dem Server hergestellt werden.");
  EXPECT_EQ(dialogs.Boxes()[0].caption, "Hinweis!");
  EXPECT_EQ(dialogs.Boxes()[0].owner, 0u);
  EXPECT_EQ(dialogs.Boxes()[0].style, 0x10040u);
}

// A page that corrects Server after a failed run: the progress panel keeps its transfer object,
// and with it the address, for as long as the panel lives; the next rebuild of the panels (here
// a write of ControlType) makes a new one that connects to the corrected address.
TEST_F(ControlUploadTest, ACorrectedServerTakesEffectOnceThePanelsAreRebuilt) {
  CaptureServer server(AcceptAll);
  platform::SetSizeType(0);
  CUploadCtrl ctrl;
  RecordingSink sink;
  ctrl.SetEventSink(&sink);
  const std::string closed = "http://127.0.0.1:" + std::to_string(transfertest::ClosedPort()) + "/";
  ASSERT_EQ(control::PutPropertyByName(ctrl, "Server", Variant::Text(closed)), control::kSOk);
  ASSERT_EQ(control::PutPropertyByName(ctrl, "UseCheck", Variant::Bool(false)), control::kSOk);
  ctrl.resize(500, 300);
  ASSERT_TRUE(ctrl.Create());
  testsupport::WriteFile(folder + "/a.txt", "abc");
  ctrl.Add(folder + "/a.txt");

  ctrl.Upload();
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text,
            "Es konnte keine Verbindung mit dem Server hergestellt werden.");

  // The same panel keeps the address it connected to.
  ASSERT_EQ(control::PutPropertyByName(ctrl, "Server", Variant::Text(server.Url())), control::kSOk);
  ctrl.Upload();
  EXPECT_EQ(dialogs.Boxes().size(), 2u);
  EXPECT_TRUE(server.Requests().empty());

  ASSERT_EQ(control::PutPropertyByName(ctrl, "ControlType", Variant::I2(0)), control::kSOk);
  sink.events.clear();
  ctrl.Upload();
  EXPECT_EQ(dialogs.Boxes().size(), 2u);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].complete);
  EXPECT_NE(requests[0].body.find("\r\n\r\nabc\r\n"), std::string::npos);
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].name, "Refresh");
  EXPECT_EQ(sink.events[0].args.at(0), Variant::I2(0));
}

// The page starts another upload from its Refresh handler: the second run runs inside the first,
// sends the list as it stands then (with the file the handler added) in requests of its own and
// fires its own Refresh; the first run then ends as it would have.
TEST_F(ControlUploadTest, AnUploadStartedFromTheRefreshHandlerRunsNested) {
  struct Case {
    const char* name;
    int16_t controlType;
  };
  for (const Case& c : {Case{"standard control", 0}, Case{"drop zone", 2}}) {
    SCOPED_TRACE(c.name);
    CaptureServer server(CheckAndAccept);
    platform::SetSizeType(0);
    dialogs.ClearBoxes();
    CUploadCtrl ctrl;
    RecordingSink sink;
    ctrl.SetEventSink(&sink);
    ASSERT_NO_FATAL_FAILURE(SetUpCheckedControl(ctrl, c.controlType, server.Url()));
    ctrl.resize(500, 300);
    ASSERT_TRUE(ctrl.Create());
    const std::string first = folder + "/erstes-" + std::to_string(c.controlType) + ".jpg";
    const std::string second = folder + "/zweites-" + std::to_string(c.controlType) + ".jpg";
    MakeJpeg(first, 40, 30);
    MakeJpeg(second, 30, 40);
    ctrl.Add(first);
    ASSERT_EQ(ctrl.FileCollectorBox()->List().GetCount(), 1u);
    sink.events.clear();
    int refreshes = 0;
    int viewModeInside = 0;
    sink.onEvent = [&] {
      if (sink.events.back().name != "Refresh" || ++refreshes != 1) return;
      ctrl.Add(second);
      ctrl.Upload();
      viewModeInside = ctrl.GetViewMode();
    };

    ctrl.Upload();

    EXPECT_EQ(refreshes, 2);
    for (const auto& event : sink.events) {
      EXPECT_EQ(event.name, "Refresh");
      EXPECT_EQ(event.args.at(0), Variant::I2(0));
    }
    EXPECT_TRUE(dialogs.Boxes().empty()) << dialogs.Boxes().front().text;
    // The outer run's request, then the inner run's, each complete; the inner one carries the
    // file the handler added.
    std::vector<CapturedRequest> uploads;
    for (const auto& request : server.Requests()) {
      if (request.requestLine.find("upload") != std::string::npos) uploads.push_back(request);
    }
    // (A delivered list stays as it is, so the inner run sends the first file again; the drop
    // zone sends each file in a request of its own.)
    ASSERT_EQ(uploads.size(), c.controlType == 2 ? 3u : 2u);
    for (const auto& upload : uploads) EXPECT_TRUE(upload.complete);
    const std::string secondName = std::filesystem::path(second).filename().string();
    EXPECT_EQ(uploads.front().body.find(secondName), std::string::npos);
    EXPECT_NE(uploads.back().body.find("filename=\"" + secondName + "\""), std::string::npos);
    // Back inside the outer run, its progress box is shown again until it ends.
    EXPECT_EQ(viewModeInside, 3);
    EXPECT_EQ(ctrl.GetViewMode(), 1);
  }
}

// The page corrects Server and rebuilds the panels while a run is sending: that run ends on the
// transfer object it started with (and its address); the next run uses the new panel's object.
TEST_F(ControlUploadTest, ARebuildDuringARunLetsItEndOnItsOwnTransfer) {
  CaptureServer before(AcceptAll);
  CaptureServer after(AcceptAll);
  before.PauseAfterBodyBytes(64 * 1024);
  platform::SetSizeType(0);
  CUploadCtrl ctrl;
  RecordingSink sink;
  ctrl.SetEventSink(&sink);
  ASSERT_EQ(control::PutPropertyByName(ctrl, "Server", Variant::Text(before.Url())), control::kSOk);
  ASSERT_EQ(control::PutPropertyByName(ctrl, "UseCheck", Variant::Bool(false)), control::kSOk);
  ctrl.resize(500, 300);
  ASSERT_TRUE(ctrl.Create());
  // More than the connection's and the system's buffers hold, so the run is still sending while
  // the server waits.
  const std::string bytes(size_t{16} * 1024 * 1024, 'x');
  testsupport::WriteFile(folder + "/gross.bin", bytes);
  ctrl.Add(folder + "/gross.bin");
  const int rebuildsBefore = ctrl.RebuildCount();
  sink.events.clear();

  bool rebuilt = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (rebuilt || !before.Paused()) return;
    rebuilt = true;
    ASSERT_EQ(control::PutPropertyByName(ctrl, "Server", Variant::Text(after.Url())),
              control::kSOk);
    ASSERT_EQ(control::PutPropertyByName(ctrl, "ControlType", Variant::I2(0)), control::kSOk);
    before.Resume();
  });
  poll.start(5);
  ctrl.Upload();
  poll.stop();

  EXPECT_TRUE(rebuilt);
  EXPECT_EQ(ctrl.RebuildCount(), rebuildsBefore + 1);
  auto requests = before.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].complete);
  EXPECT_NE(requests[0].body.find(bytes), std::string::npos);
  EXPECT_TRUE(after.Requests().empty());
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].args.at(0), Variant::I2(0));
  EXPECT_TRUE(dialogs.Boxes().empty());

  ctrl.Upload();
  EXPECT_EQ(before.Requests().size(), 1u);
  requests = after.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].complete);
  EXPECT_EQ(sink.events.size(), 2u);
}

// The preview worker's message goes to the control, which has the standard panel's preview strip
// load the finished picture.
TEST_F(ControlUploadTest, APreviewMadeForTheStandardControlIsShownInItsStrip) {
  const std::string path = folder + "/bild.jpg";
  MakeJpeg(path, 120, 80);
  CUploadCtrl ctrl;
  ctrl.resize(680, 480);
  ASSERT_TRUE(ctrl.Create());
  ASSERT_EQ(control::PutPropertyByName(ctrl, "ExtAllow", Variant::Text("jpg")), control::kSOk);
  ASSERT_EQ(control::PutPropertyByName(ctrl, "ShowPreview", Variant::I2(1)), control::kSOk);
  ctrl.show();
  auto* panel = dynamic_cast<panels::CCollectorPanel*>(ctrl.FileCollectorBox()->Panel());
  ASSERT_NE(panel, nullptr);
  panels::CPreviewStrip* strip = panel->FileSelector()->PreviewStrip();
  ASSERT_NE(strip, nullptr);

  strip->ShowFilePreview(path);
  ASSERT_TRUE(imaging::PreviewState::Module().WaitUntilIdle(std::chrono::seconds(30)));
  QCoreApplication::processEvents();
  EXPECT_TRUE(strip->PreviewLoaded());
  EXPECT_EQ(strip->Picture().GetWidth(), 60);
}

// A run through the real boxes for each control type: the progress box is shown while the files
// go out, its batch strip follows the files, the drop zone asks about files over MaxFileSize,
// and the control returns to its files afterwards.
TEST_F(ControlUploadTest, EachControlTypeRunsThroughItsProgressBox) {
  struct Case {
    const char* name;
    int16_t controlType;
    int32_t maxFileSize;     // drop zone only; 0 for no limit
    const char* sizeAnswer;  // the size dialog's answer, "" when none is expected
    size_t requests;         // upload requests the server receives
    const char* lineShown;   // a piece of the batch strip's file line while a reply is awaited
    size_t listAfter;
  };
  const Case cases[] = {
      {"standard", 0, 0, "", 1, "Datei 2 von 2...", 2},
      {"single image", 1, 0, "", 1, "(Datei 1 von 1)", 1},
      {"drop zone", 2, 0, "", 2, "Übertrage: ", 2},
      {"drop zone, size dialog accepted", 2, 20000, "Hochladen", 1, "Übertrage: ", 1},
      {"drop zone, size dialog declined", 2, 20000, "Abbrechen", 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each upload's reply waits until the test has looked at the box (at most five seconds),
    // while the control pumps its messages.
    std::atomic<bool> awaiting{false};
    std::atomic<bool> looked{false};
    CaptureServer server([&](const CapturedRequest& request) -> ServerReply {
      if (request.requestLine.find("URI_Check") != std::string::npos) {
        return {200, "CHECK_RESULT 0;ok\r\n"};
      }
      looked = false;
      awaiting = true;
      for (int waited = 0; waited < 500 && !looked; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      awaiting = false;
      return {};
    });
    dialogs.ClearBoxes();
    CUploadCtrl ctrl;
    RecordingSink sink;
    ctrl.SetEventSink(&sink);
    ASSERT_NO_FATAL_FAILURE(SetUpCheckedControl(ctrl, c.controlType, server.Url()));
    ASSERT_EQ(control::PutPropertyByName(ctrl, "MaxFileSize", Variant::I4(c.maxFileSize)),
              control::kSOk);
    ctrl.resize(600, 300);
    ctrl.show();
    ASSERT_TRUE(ctrl.Create());
    // A small photo and a large one: in the drop zone the small one comes first, so it fits the
    // batch limit and the large one does not. The single-image control keeps one photo.
    const std::string prefix = folder + "/" + std::to_string(&c - cases);
    const std::string small = prefix + "-klein.jpg";
    const std::string large = prefix + "-gross.jpg";
    MakeJpeg(small, 40, 30);
    MakeJpeg(large, 1600, 1200, true);
    if (c.controlType != 1) ctrl.Add(small);
    ctrl.Add(large);
    sink.events.clear();
    if (*c.sizeAnswer) dialogs.QueueAnswer(c.sizeAnswer);

    std::vector<int> views;
    std::vector<QString> lines;
    std::vector<bool> pictures;
    int looks = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!awaiting || looked) return;
      panels::CProgressorBox* box = ctrl.ProgressorBox();
      box->PresentPending();
      const panels::CProgressPanel* panel = box->Panel();
      const panels::CProgressStrip* batch = panel->BatchStrip();
      const QString line = (c.controlType == 2 ? batch->SendingName() : batch->FileLine())->text();
      // The last bytes may leave the machine a moment after the server has read them: the box
      // is looked at again until it names the file (a few hundred looks at most).
      if (!line.contains(QString::fromUtf8(c.lineShown)) && ++looks < 200) return;
      looks = 0;
      views.push_back(ctrl.GetViewMode());
      lines.push_back(line);
      pictures.push_back(panel->ImageStatic() && !panel->ImageStatic()->pixmap().isNull());
      looked = true;
    });
    poll.start(2);
    ctrl.Upload();
    poll.stop();

    std::vector<CapturedRequest> uploads;
    for (const auto& request : server.Requests()) {
      if (request.requestLine.find("upload") != std::string::npos) uploads.push_back(request);
    }
    ASSERT_EQ(uploads.size(), c.requests);
    for (const auto& upload : uploads) EXPECT_TRUE(upload.complete);
    EXPECT_EQ(ctrl.GetViewMode(), 1);
    EXPECT_TRUE(ctrl.ProgressorBox()->isHidden());
    EXPECT_EQ(ctrl.FileCollectorBox()->List().GetCount(), c.listAfter);
    if (*c.sizeAnswer) {
      ASSERT_FALSE(dialogs.Boxes().empty());
      EXPECT_EQ(dialogs.Boxes()[0].kind, "size");
      ASSERT_EQ(dialogs.Boxes()[0].paths.size(), 1u);
      EXPECT_EQ(dialogs.Boxes()[0].paths[0], large);
    } else {
      EXPECT_TRUE(dialogs.Boxes().empty()) << dialogs.Boxes().front().text;
    }
    // Every request's reply was awaited with the progress box on screen, its strip naming the
    // file sent last and, with DisplayImageAtUpload on from the start, picturing it.
    ASSERT_EQ(lines.size(), c.requests);
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(views[i], 3);
      EXPECT_TRUE(lines[i].contains(QString::fromUtf8(c.lineShown))) << lines[i].toStdString();
      EXPECT_EQ(pictures[i], c.controlType != 2);
    }
    if (c.requests == 0) continue;
    ASSERT_FALSE(sink.events.empty());
    EXPECT_EQ(sink.events.back().name, "Refresh");
    EXPECT_EQ(sink.events.back().args.at(0), Variant::I2(0));
    if (c.controlType != 2) {
      const panels::CProgressStrip* batch = ctrl.ProgressorBox()->Panel()->BatchStrip();
      EXPECT_TRUE(batch->PercentLabel()->text().contains(" % von "))
          << batch->PercentLabel()->text().toStdString();
    }
  }
}

}  // namespace
