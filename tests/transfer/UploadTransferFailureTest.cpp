#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/transfer/NetworkFixtures.h"
#include "tests/transfer/TransferFixture.h"

namespace transfertest {
namespace {

ServerReply AcceptAll(const CapturedRequest& request) {
  if (request.requestLine.find("URI_Check") != std::string::npos)
    return {200, "CHECK_RESULT 0;ok\r\n"};
  return {};
}

size_t CompleteUploads(const CaptureServer& server) {
  size_t count = 0;
  for (const auto& request : server.Requests()) {
    if (request.complete && request.requestLine.find("upload") != std::string::npos) ++count;
  }
  return count;
}

// Three files of `size` bytes in a fresh folder; answers their paths in list order.
std::vector<std::string> ThreeFiles(const std::string& folder, size_t size = 300000) {
  std::vector<std::string> paths;
  for (const char* name : {"1.bin", "2.bin", "3.bin"}) {
    MakeFile(folder + "/" + name, Pattern(size));
    paths.push_back(folder + "/" + name);
  }
  return paths;
}

TEST_F(TransferTest, CancelDuringTheSecondOfThreeFiles) {
  struct {
    const char* name;
    int16_t controlType;
    bool closeWindow;  // the page went away instead of the user answering Yes
    size_t completeUploads;
    std::string question, caption;
  } const cases[] = {
      {"user, one request", 0, false, 0, "Wollen Sie den Upload-Vorgang wirklich abbrechen?",
       "Frage"},
      {"user, request per file", 2, false, 1, "Wollen Sie den Upload Ihrer Fotos jetzt abbrechen?",
       "Upload abbrechen?"},
      {"window closed, one request", 0, true, 0, "", ""},
      {"window closed, request per file", 2, true, 1, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureServer server(AcceptAll);
    owner.Reset();
    owner.control.server = server.Url();
    owner.control.controlType = c.controlType;
    owner.control.useCheck = 0;
    dialogs.ClearBoxes();
    // A file is shown once its first bytes have left the machine; these files are far larger
    // than what leaves at once, so the cancel catches the second one before its end.
    const auto paths = ThreeFiles(testsupport::MakeTempFolder("cancel"), size_t{4} << 20);
    auto list = MakeList(paths);
    errorText.clear();
    errorCode = 0;
    MakeTransfer();
    bool acted = false;
    owner.control.onPump = [&] {
      if (acted || owner.files.size() != 2) return;
      acted = true;
      if (c.closeWindow) {
        owner.control.CloseWindow();
      } else {
        dialogs.QueueAnswer("yes");
        EXPECT_TRUE(transfer->AskCancel());
      }
    };

    EXPECT_EQ(Run(*list), 0);
    EXPECT_EQ(errorCode, 1);
    // The page leaving keeps the error text; the user's cancel names the file.
    EXPECT_EQ(errorText, c.closeWindow ? "" : paths[1]);
    EXPECT_EQ(owner.files.size(), 2u);  // the third file was never started
    EXPECT_EQ(CompleteUploads(server), c.completeUploads);
    const auto boxes = Boxes();
    if (c.closeWindow) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_TRUE(owner.control.refreshEvents.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.question);
      EXPECT_EQ(boxes[0].caption, c.caption);
      EXPECT_EQ(boxes[0].style, 0x24u);
      EXPECT_EQ(boxes[0].owner, owner.control.Window());
      // Per-file requests still tell the page the check's verdict (here: none, 0) after a
      // confirmed cancel; the one request for all files tells it nothing.
      if (c.controlType == 2) {
        ASSERT_EQ(owner.control.refreshEvents.size(), 1u);
        EXPECT_EQ(owner.control.refreshEvents[0], std::make_pair(int16_t{0}, std::string()));
        EXPECT_EQ(owner.control.propRefresh, "error=0");
        EXPECT_EQ(owner.control.propRefreshErrorMsg, "errorMsg=");
      } else {
        EXPECT_TRUE(owner.control.refreshEvents.empty());
        EXPECT_EQ(owner.control.propRefresh, "");
      }
    }
    transfer.reset();
  }
}

TEST_F(TransferTest, AnsweringNoKeepsTheUploadRunning) {
  CaptureServer server(AcceptAll);
  owner.control.server = server.Url();
  owner.control.useCheck = 0;
  auto list = MakeList(ThreeFiles(folder));
  MakeTransfer();
  bool asked = false;
  owner.control.onPump = [&] {
    if (asked || owner.files.size() != 2) return;
    asked = true;
    dialogs.QueueAnswer("no");
    EXPECT_FALSE(transfer->AskCancel());
  };
  EXPECT_EQ(Run(*list), 1);
  EXPECT_TRUE(asked);
  EXPECT_EQ(CompleteUploads(server), 1u);
  EXPECT_EQ(server.Requests().back().body.size(), server.Requests().back().contentLength);
}

TEST_F(TransferTest, ServerClosingMidBodyFailsTheFileBeingSent) {
  const std::pair<int16_t, int> cases[] = {{0, 0}, {0, 1}, {2, 0}, {2, 1}};
  for (const auto& [controlType, useCheck] : cases) {
    SCOPED_TRACE(std::to_string(controlType) + "/" + std::to_string(useCheck));
    CaptureServer server(AcceptAll);
    server.CloseAfterBodyBytes(uint64_t{64} * 1024);
    owner.Reset();
    owner.control.server = server.Url();
    owner.control.controlType = controlType;
    owner.control.useCheck = useCheck;
    const std::string dir = testsupport::MakeTempFolder("midbody");
    MakeFile(dir + "/big.bin", Pattern(size_t{16} * 1024 * 1024));
    auto list = MakeList({dir + "/big.bin"});
    errorText.clear();
    errorCode = 0;
    transfer.reset();

    EXPECT_EQ(Run(*list), 0);
    EXPECT_EQ(errorCode, 1);
    EXPECT_EQ(errorText, dir + "/big.bin");
    EXPECT_EQ(CompleteUploads(server), 0u);
    // With the check in use the server is asked again for its view after the failure.
    size_t checks = 0;
    for (const auto& request : server.Requests()) {
      if (request.requestLine.find("URI_Check") != std::string::npos) ++checks;
    }
    EXPECT_EQ(checks, useCheck ? 2u : 0u);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(owner.control.refreshEvents.empty());
    EXPECT_EQ(owner.control.propRefresh, "");
  }
}

// A server that answers before the body has arrived (as one refusing an oversized request does)
// has not received the files: the run fails on the file being sent instead of reporting it
// delivered.
TEST_F(TransferTest, AnswerBeforeTheBodyEndsIsNoDelivery) {
  for (int16_t controlType : {0, 2}) {
    SCOPED_TRACE(controlType);
    CaptureServer server([](const CapturedRequest& request) -> ServerReply {
      if (request.requestLine.find("URI_Check") != std::string::npos)
        return {200, "CHECK_RESULT 0;ok\r\n"};
      return {413, "zu gross\r\n"};
    });
    server.AnswerAfterBodyBytes(uint64_t{64} * 1024);
    owner.Reset();
    owner.control.server = server.Url();
    owner.control.controlType = controlType;
    owner.control.useCheck = 0;
    dialogs.ClearBoxes();
    const std::string dir = testsupport::MakeTempFolder("early");
    MakeFile(dir + "/big.bin", Pattern(size_t{16} * 1024 * 1024));
    auto list = MakeList({dir + "/big.bin"});
    errorText.clear();
    errorCode = 0;
    transfer.reset();

    EXPECT_EQ(Run(*list), 0);
    EXPECT_EQ(errorCode, 1);
    EXPECT_EQ(errorText, dir + "/big.bin");
    EXPECT_EQ(CompleteUploads(server), 0u);
    EXPECT_TRUE(owner.control.refreshEvents.empty());
    EXPECT_EQ(owner.control.propRefresh, "");
    EXPECT_TRUE(Boxes().empty());
  }
}

// An upload answered with 4xx or 5xx was not delivered: the run fails, and the page and the
// user learn the status. 2xx and 3xx answers count as delivered, and a redirection is never
// followed (the files would reach the other address, if at all, as a GET without them).
TEST_F(TransferTest, UploadStatusDecidesDelivery) {
  CaptureServer elsewhere;
  const struct {
    int status;
    bool delivered;
  } cases[] = {{500, false}, {503, false}, {404, false}, {413, false}, {400, false}, {200, true},
               {201, true},  {301, true},  {302, true},  {303, true},  {307, true},  {308, true}};
  for (const auto& c : cases) {
    for (int16_t controlType : {0, 2}) {
      SCOPED_TRACE(std::to_string(c.status) + ", control type " + std::to_string(controlType));
      CaptureServer server([&](const CapturedRequest& request) -> ServerReply {
        if (request.requestLine.find("URI_Check") != std::string::npos)
          return {200, "CHECK_RESULT 0;ok\r\n"};
        return {c.status,
                "error=42\r\n",
                true,
                ReplyPace::kWhole,
                {"Location: " + elsewhere.Url() + "stored"}};
      });
      owner.control.server = server.Url();
      owner.control.controlType = controlType;
      owner.Reset();
      dialogs.ClearBoxes();
      const std::string dir = testsupport::MakeTempFolder("status");
      MakeFile(dir + "/a.bin", "a");
      MakeFile(dir + "/b.bin", "b");
      auto list = MakeList({dir + "/a.bin", dir + "/b.bin"});
      errorText.clear();
      errorCode = 0;
      transfer.reset();

      EXPECT_EQ(Run(*list), c.delivered ? 1 : 0);
      EXPECT_EQ(errorCode, 0);
      ASSERT_EQ(owner.control.refreshEvents.size(), 1u);
      EXPECT_TRUE(Boxes().empty());  // the control shows the error text after the run
      if (c.delivered) {
        EXPECT_EQ(errorText, "ok");  // the check's verdict text
        EXPECT_EQ(owner.control.refreshEvents[0], std::make_pair(int16_t{0}, std::string()));
        EXPECT_EQ(owner.control.propRefresh, "error=0");
        EXPECT_EQ(CompleteUploads(server), controlType == 2 ? 2u : 1u);
      } else {
        const std::string text =
            "Der Server hat die hochgeladenen Dateien nicht angenommen "
            "(Status=" +
            std::to_string(c.status) + ").";
        EXPECT_EQ(errorText, text);
        EXPECT_EQ(owner.control.refreshEvents[0],
                  std::make_pair(static_cast<int16_t>(c.status), text));
        EXPECT_EQ(owner.control.propRefresh, "error=" + std::to_string(c.status));
        EXPECT_EQ(owner.control.propRefreshErrorMsg, "errorMsg=" + text);
        // The request per file stops at the first file the server refused.
        EXPECT_EQ(CompleteUploads(server), 1u);
      }
    }
  }
  EXPECT_TRUE(elsewhere.Requests().empty());
}

TEST_F(TransferTest, PlatformFailuresBecomeErrorTexts) {
  const TestCertificate certificate = MakeTestCertificate(folder);
  ASSERT_TRUE(certificate.ok) << "openssl could not make a certificate";
  NxDomainResolver resolver(certificate);
  options.dohUrl = resolver.Url();
  options.caFile = certificate.certFile;
  const std::string unresolved =
      "Der Servername oder die Serveradresse konnte nicht aufgelöst werden.";
  const std::string refused = "Es konnte keine Verbindung mit dem Server hergestellt werden.";
  const std::string closedServer = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
  struct {
    const char* name;
    std::string server;
    int16_t controlType;
    int32_t useCheck;
    std::string errorText;
    std::string box;  // the text of the one box shown, if any
    std::string boxCaption;
    unsigned boxStyle;
    bool boxOwnedByControl;
  } const cases[] = {
      // A host name that does not resolve: no box in either variant (error 12007).
      {"unresolved, one request", "http://upload.invalid:8080/", 0, 0, unresolved, "", "", 0,
       false},
      {"unresolved, request per file", "http://upload.invalid:8080/", 2, 0, unresolved, "", "", 0,
       false},
      // The check shows the platform's message itself, in the standard error box.
      {"unresolved, check", "http://upload.invalid:8080/", 0, 1, "", unresolved, "Upload", 0x30,
       false},
      {"unresolved, check, request per file", "http://upload.invalid:8080/", 2, 1, "", unresolved,
       "Upload", 0x30, false},
      {"refused, one request", closedServer, 0, 0, refused, "", "", 0, false},
      {"refused, request per file", closedServer, 2, 0, refused, refused, "Fehler!", 0x10040, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.ClearBoxes();
    owner.control.server = c.server;
    owner.control.controlType = c.controlType;
    owner.control.useCheck = c.useCheck;
    owner.control.refreshEvents.clear();
    const std::string dir = testsupport::MakeTempFolder("platform");
    MakeFile(dir + "/a.bin", "a");
    auto list = MakeList({dir + "/a.bin"});
    errorText.clear();
    errorCode = 0;
    transfer.reset();

    EXPECT_EQ(Run(*list), 0);
    EXPECT_EQ(errorCode, c.useCheck && c.controlType == 2 ? 3 : 0);
    EXPECT_EQ(errorText, c.errorText);
    EXPECT_TRUE(owner.control.refreshEvents.empty());
    const auto boxes = Boxes();
    if (c.box.empty()) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.box);
      EXPECT_EQ(boxes[0].caption, c.boxCaption);
      EXPECT_EQ(boxes[0].style, c.boxStyle);
      EXPECT_EQ(boxes[0].owner, c.boxOwnedByControl ? owner.control.Window() : 0);
    }
  }
  EXPECT_GT(resolver.Queries(), 0);  // names were asked of the loopback resolver only
}

TEST_F(TransferTest, NoConnectionForAnUnusableServerText) {
  owner.control.server = "http://user@evil.example:80/";
  MakeFile(folder + "/a.bin", "a");
  auto list = MakeList({folder + "/a.bin"});
  EXPECT_EQ(Run(*list), 0);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Verbindung zum Server 'user@evil.example' konnte nicht hergestellt werden.");
  EXPECT_EQ(boxes[0].owner, 0u);
  EXPECT_FALSE(transfer->IsConnected());
}

TEST_F(TransferTest, FileMissingAtSendTimeEndsTheRunBeforeItsPart) {
  CaptureServer server(AcceptAll);
  owner.control.server = server.Url();
  owner.control.useCheck = 0;
  MakeFile(folder + "/a.bin", "aaa");
  MakeFile(folder + "/b.bin", "bbb");
  auto list = MakeList({folder + "/a.bin", folder + "/b.bin"});
  std::filesystem::remove(folder + "/b.bin");

  EXPECT_EQ(Run(*list), 0);
  EXPECT_EQ(errorCode, 1);
  EXPECT_EQ(errorText, folder + "/b.bin");
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(
      boxes[0].text,
      "Die Datei '" + folder +
          "/b.bin' konnte nicht geöffnet werden, vermutlich trägt sie "
          "eine fehlerhafte Endung.\r\n\r\nDadurch wird der komplette Upload-Vorgang abgebrochen."
          "\r\nBitte löschen Sie die Datei aus der Liste und versuchen Sie es erneut.");
  EXPECT_EQ(boxes[0].caption, "");
  EXPECT_EQ(boxes[0].owner, 0u);
  EXPECT_EQ(CompleteUploads(server), 0u);
}

TEST_F(TransferTest, FileChangedAfterItWasChosenEndsTheRunWithAClearText) {
  struct {
    const char* name;
    std::string bytesAtSend;
  } const cases[] = {{"grown", Pattern(5000)}, {"shrunk", Pattern(10)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureServer server(AcceptAll);
    owner.control.server = server.Url();
    owner.control.useCheck = 0;
    dialogs.ClearBoxes();
    const std::string dir = testsupport::MakeTempFolder("changed");
    MakeFile(dir + "/a.bin", Pattern(3000));
    MakeFile(dir + "/b.bin", Pattern(3000));
    auto list = MakeList({dir + "/a.bin", dir + "/b.bin"});
    MakeFile(dir + "/b.bin", c.bytesAtSend);
    errorText.clear();
    errorCode = 0;
    transfer.reset();

    EXPECT_EQ(Run(*list), 0);
    EXPECT_EQ(errorCode, 0);
    EXPECT_EQ(errorText, transfer::SizeChangedText(dir + "/b.bin", 3000, c.bytesAtSend.size()));
    EXPECT_NE(errorText.find("Die Datei '" + dir + "/b.bin' wurde verändert"), std::string::npos);
    EXPECT_EQ(CompleteUploads(server), 0u);
    // The request was dropped before b.bin's part header went out.
    const auto requests = server.Requests();
    for (const auto& request : requests) {
      EXPECT_EQ(request.body.find("b.bin"), std::string::npos);
    }
    EXPECT_TRUE(Boxes().empty());  // the control shows the text
  }
}

TEST_F(TransferTest, ProxyFromTheEnvironmentCarriesTheRequest) {
  CaptureServer proxy(AcceptAll);
  ScopedEnvironment environment;
  const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.Port());
  environment.Set("http_proxy", proxyUrl.c_str());
  environment.Set("no_proxy", nullptr);
  environment.Set("NO_PROXY", nullptr);
  owner.control.server = "http://upload.invalid:8080/";
  owner.control.useCheck = 1;
  MakeFile(folder + "/a.bin", "abc");
  auto list = MakeList({folder + "/a.bin"});

  EXPECT_EQ(Run(*list), 1);
  const auto requests = proxy.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].requestLine, "POST http://upload.invalid:8080/URI_Check HTTP/1.1");
  EXPECT_EQ(requests[1].requestLine,
            "POST http://upload.invalid:8080/transfer/upload/380 HTTP/1.1");
  EXPECT_EQ(requests[1].headers.at("host"), "upload.invalid:8080");
  EXPECT_TRUE(requests[1].complete);
}

}  // namespace
}  // namespace transfertest

namespace transfertest {
namespace {

TEST_F(TransferTest, PanelDestroyedDuringThePumpUnwindsWithoutTouchingIt) {
  CaptureServer server(AcceptAll);
  owner.control.server = server.Url();
  owner.control.useCheck = 0;
  // Large enough that the second file is shown long before its end has left.
  auto list = MakeList(ThreeFiles(folder, size_t{4} << 20));
  MakeTransfer();
  owner.control.onPump = [&] {
    if (owner.files.size() != 2 || !transfer) return;
    owner.control.CloseWindow();
    transfer.reset();  // the page went away and took the panel and its transfer object along
  };
  transfer::UploadTransfer* running = transfer.get();
  EXPECT_EQ(running->Upload(*list, errorText, errorCode), 0);
  EXPECT_FALSE(transfer);
  EXPECT_EQ(CompleteUploads(server), 0u);
  EXPECT_TRUE(owner.control.refreshEvents.empty());
}

}  // namespace
}  // namespace transfertest

namespace transfertest {
namespace {

TEST_F(TransferTest, InterfaceStaysAliveWhileASlowLineDrainsTheBuffers) {
  CaptureServer server(AcceptAll);
  server.PauseAfterBodyBytes(uint64_t{64} * 1024);
  owner.control.server = server.Url();
  owner.control.useCheck = 0;
  // Far more than the connection's and the system's buffers hold, so the client has to wait.
  MakeFile(folder + "/big.bin", Pattern(size_t{48} * 1024 * 1024));
  auto list = MakeList({folder + "/big.bin"});
  size_t blocksAtLastPump = 0;
  bool pumpedWithoutBlocks = false;
  owner.control.onPump = [&] {
    // Two pumps with no block read between them: the client pumped while it could not send.
    if (server.Paused() && owner.progress.size() == blocksAtLastPump && !pumpedWithoutBlocks) {
      pumpedWithoutBlocks = true;
      server.Resume();
    }
    blocksAtLastPump = owner.progress.size();
  };

  EXPECT_EQ(Run(*list), 1);
  EXPECT_TRUE(pumpedWithoutBlocks);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].complete);
  EXPECT_EQ(requests[0].body.size(), requests[0].contentLength);
}

}  // namespace
}  // namespace transfertest
