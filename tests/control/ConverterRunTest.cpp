// The upload sequence through the real converter box in each control type: the single image's
// byte-limit copy and its failure display, the drop zone's size dialog answered both ways, and
// the cancel question in the middle of a pass; against a loopback server.

#include <Magick++.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLabel>
#include <QTimer>
#include <cstdlib>
#include <string>
#include <vector>

#include "control/UploadCtrl.h"
#include "imaging/ImageLibrary.h"
#include "panels/ConverterBox.h"
#include "panels/FileCollectorBox.h"
#include "tests/control/ControlFixture.h"
#include "tests/support/Sandbox.h"
#include "tests/transfer/CaptureServer.h"
#include "uploadlist/UploadList.h"

namespace {

using control::CUploadCtrl;
using control::Variant;
using transfertest::CapturedRequest;
using transfertest::CaptureServer;
using transfertest::ServerReply;

ServerReply AcceptAll(const CapturedRequest&) { return {}; }

class ConverterRunTest : public controltest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    imaging::InitializeImageLibrary("");
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    folder = testsupport::MakeTempFolder("run");
  }

  // A photo-like JPEG: fractal areas with grain, so its size depends on its pixel count.
  std::string MakePhoto(const std::string& name, int width, int height) {
    const std::string path = folder + "/" + name;
    Magick::Image image;
    image.size(Magick::Geometry(width, height));
    image.read("plasma:fractal");
    image.addNoise(Magick::GaussianNoise);
    image.quality(90);
    image.write(path);
    return path;
  }
  std::string MakeFlat(const std::string& name, int width, int height) {
    const std::string path = folder + "/" + name;
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("orange"));
    image.write(path);
    return path;
  }

  void Set(CUploadCtrl& ctrl, const char* name, const Variant& value) {
    ASSERT_EQ(control::PutPropertyByName(ctrl, name, value), control::kSOk) << name;
  }

  // A control of the type talking to `server`, without the check exchange.
  void Prepare(CUploadCtrl& ctrl, int16_t controlType, const CaptureServer& server) {
    Set(ctrl, "ControlType", Variant::I2(controlType));
    Set(ctrl, "Server", Variant::Text(server.Url()));
    Set(ctrl, "UseCheck", Variant::Bool(false));
    Set(ctrl, "ConvertExtAllow", Variant::Text("jpg"));
    ctrl.resize(500, 300);
    ASSERT_TRUE(ctrl.Create());
  }

  // Every text the control shows in labels and item views.
  static std::string ShownTexts(const QWidget& root) {
    std::string texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
      texts += label->text().toStdString() + "\n";
    }
    for (const QAbstractItemView* view : root.findChildren<QAbstractItemView*>()) {
      const QAbstractItemModel* model = view->model();
      if (model == nullptr) continue;
      for (int row = 0; row < model->rowCount(); ++row) {
        texts += model->data(model->index(row, 0)).toString().toStdString() + "\n";
      }
    }
    return texts;
  }

  // The bytes of the file part of a request body (between its head and the closing boundary).
  static std::string FilePart(const std::string& body) {
    const size_t start = body.find("\r\n\r\n\xFF\xD8");
    if (start == std::string::npos) return {};
    const size_t end = body.find("\r\n--", start + 4);
    return body.substr(start + 4, end == std::string::npos ? std::string::npos : end - start - 4);
  }

  std::string folder;
};

// The single-image control shrinks its photo until it fits the byte limit and sends that copy.
TEST_F(ConverterRunTest, TheSingleImageSendsItsByteLimitCopy) {
  CaptureServer server(AcceptAll);
  CUploadCtrl ctrl;
  Prepare(ctrl, 1, server);
  ctrl.Add(MakePhoto("foto.jpg", 1200, 900));
  ASSERT_EQ(ctrl.FileCollectorBox()->List().GetCount(), 1u);

  ctrl.Upload();

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string sent = FilePart(requests[0].body);
  ASSERT_FALSE(sent.empty());
  EXPECT_LE(sent.size(), 20480u);
  Magick::Image copy;
  copy.ping(Magick::Blob(sent.data(), sent.size()));
  EXPECT_LE(std::max(copy.columns(), copy.rows()), 400u);
  EXPECT_EQ(ctrl.GetViewMode(), 1);
  EXPECT_TRUE(dialogs.Boxes().empty());
}

// A limit no copy can reach: the list is emptied, nothing is sent, and the file view says why.
TEST_F(ConverterRunTest, TheSingleImageShowsAConversionFailure) {
  CaptureServer server(AcceptAll);
  CUploadCtrl ctrl;
  Prepare(ctrl, 1, server);
  Set(ctrl, "ConvertSize", Variant::I4(100));
  ctrl.Add(MakePhoto("foto.jpg", 1200, 900));

  ctrl.Upload();

  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(ctrl.FileCollectorBox()->List().GetCount(), 0u);
  EXPECT_EQ(ctrl.GetViewMode(), 1);
  const std::string shown = ShownTexts(ctrl);
  EXPECT_NE(shown.find("Die Datei foto.jpg"), std::string::npos) << shown;
  EXPECT_NE(shown.find("konnte nicht konvertiert werden."), std::string::npos) << shown;
}

// The drop zone converts, then asks about the photos past MaxFileSize: "Hochladen" sends the
// rest and keeps it listed, "Abbrechen" sends nothing and empties the list.
TEST_F(ConverterRunTest, TheDropZoneSizeDialogDecidesWhatIsSent) {
  struct Case {
    const char* answer;
    std::vector<std::string> sent;
    size_t listAfter;
  };
  const Case cases[] = {{"Hochladen", {"a.jpg"}, 1}, {"Abbrechen", {}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    dialogs.ClearBoxes();
    CaptureServer server(AcceptAll);
    CUploadCtrl ctrl;
    Prepare(ctrl, 2, server);
    // The flat photo's copy is a few kilobytes, the grainy one's far more than 60000 bytes.
    Set(ctrl, "MaxFileSize", Variant::I4(60000));
    ctrl.Add(MakeFlat("a.jpg", 1600, 1200));
    const std::string large = MakePhoto("b.jpg", 1600, 1200);
    ctrl.Add(large);
    ASSERT_EQ(ctrl.FileCollectorBox()->List().GetCount(), 2u);
    dialogs.QueueAnswer(c.answer);

    ctrl.Upload();

    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    EXPECT_EQ(dialogs.Boxes()[0].kind, "size");
    EXPECT_EQ(dialogs.Boxes()[0].paths, std::vector<std::string>{large});
    EXPECT_TRUE(dialogs.Boxes()[0].uploadEnabled);
    std::vector<std::string> sent;
    for (const auto& request : server.Requests()) {
      const size_t name = request.body.find("filename=\"");
      if (name == std::string::npos) continue;
      const size_t end = request.body.find('"', name + 10);
      sent.push_back(request.body.substr(name + 10, end - name - 10));
    }
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(ctrl.FileCollectorBox()->List().GetCount(), c.listAfter);
    EXPECT_EQ(ctrl.GetViewMode(), 1);
  }
}

// Abbrechen pressed while the pass works on the first photo, answered yes: nothing is sent; the
// standard control keeps its list, the others empty theirs and the single image says why.
TEST_F(ConverterRunTest, CancellingThePassSendsNothing) {
  struct Case {
    int16_t controlType;
    size_t listAfter;
    const char* shown;  // a line the file view shows afterwards, or ""
  };
  const Case cases[] = {{0, 2, ""}, {1, 0, "wurde abgebrochen."}, {2, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controlType);
    dialogs.ClearBoxes();
    platform::SetSizeType(2);  // "Max. 640x480"
    CaptureServer server(AcceptAll);
    CUploadCtrl ctrl;
    Prepare(ctrl, c.controlType, server);
    const std::string suffix = std::to_string(c.controlType);
    ctrl.Add(MakeFlat("a" + suffix + ".jpg", 800, 600));
    if (c.controlType != 1) ctrl.Add(MakeFlat("b" + suffix + ".jpg", 800, 600));
    // The cancel button is pressed at the first pump that finds the pass at work.
    bool pressed = false;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
      if (pressed || ctrl.ConverterBox()->ProgressText().isEmpty()) return;
      pressed = true;
      dialogs.QueueAnswer("yes");
      ctrl.ConverterBox()->Cancel();
    });
    press.start(0);

    ctrl.Upload();
    press.stop();

    EXPECT_TRUE(pressed);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(ctrl.FileCollectorBox()->List().GetCount(), c.listAfter);
    EXPECT_EQ(ctrl.GetViewMode(), 1);
    ASSERT_FALSE(dialogs.Boxes().empty());
    EXPECT_EQ(dialogs.Boxes()[0].style, 0x24u);
    if (*c.shown) {
      const std::string shown = ShownTexts(ctrl);
      EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
    }
  }
}

}  // namespace
