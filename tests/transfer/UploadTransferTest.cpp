#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/ProcessValues.h"
#include "tests/transfer/TransferFixture.h"
#include "transfer/MultipartFormat.h"
#include "uploadlist/UploadEntry.h"

namespace transfertest {
namespace {

const std::string kDelimiter = "--~~~~~~~~~~~~~~~~~~~~~~~~~~~13135263082950\r\n";
const std::string kClosing = "--~~~~~~~~~~~~~~~~~~~~~~~~~~~13135263082950--\r\n";

std::string SidPart(const std::string& sid) {
  return kDelimiter + "Content-Disposition: form-data; name=\"sid\"\r\n\r\n" + sid + "\r\n";
}

std::string FilePart(const std::string& name, const std::string& fileName, const std::string& type,
                     const std::string& bytes) {
  return kDelimiter + "Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" +
         fileName + "\"\r\nContent-Type: " + type + "\r\n\r\n" + bytes + "\r\n";
}

std::string CheckPart(const std::string& name, const std::string& lines) {
  return kDelimiter + "Content-Disposition: form-data; name=\"" + name +
         "\"\r\nContent-Type: text/plain\r\n\r\n" + lines;
}

// Answers the check address with a plain "go on" and every upload with "OK".
ServerReply AcceptAll(const CapturedRequest& request) {
  if (request.requestLine.find("URI_Check") != std::string::npos)
    return {200, "CHECK_RESULT 0;ok\r\n"};
  return {};
}

void ExpectWellFramed(const CapturedRequest& request, const std::string& target) {
  EXPECT_EQ(request.requestLine, "POST " + target + " HTTP/1.1");
  EXPECT_EQ(request.headers.at("content-type"),
            "multipart/form-data; boundary=~~~~~~~~~~~~~~~~~~~~~~~~~~~13135263082950");
  EXPECT_EQ(request.headers.at("accept"), "*/*");
  EXPECT_EQ(request.headers.at("user-agent"), "QUENTO UploadControl Version 1.0");
  EXPECT_EQ(request.headers.count("expect"), 0u);
  EXPECT_TRUE(request.complete);
  EXPECT_EQ(request.contentLength, request.body.size());
}

TEST_F(TransferTest, StandardControlSendsAllFilesInOneExactBody) {
  CaptureServer server(AcceptAll);
  owner.control.server = server.Url();
  owner.control.useCheck = 0;
  owner.control.sid = "ABCD";
  // A picture of exactly 1000 bytes: the encoded image, padded after its end marker.
  MakeJpeg(folder + "/a.jpg");
  std::string jpeg = testsupport::ReadFile(folder + "/a.jpg");
  ASSERT_LE(jpeg.size(), 1000u);
  jpeg.resize(1000, '\0');
  MakeFile(folder + "/a.jpg", jpeg);
  MakeFile(folder + "/b.txt", "0123456789");
  auto list = MakeList({folder + "/b.txt", folder + "/a.jpg"});

  EXPECT_EQ(Run(*list), 1);
  EXPECT_EQ(errorCode, 0);
  EXPECT_EQ(errorText, "");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  ExpectWellFramed(requests[0], "/transfer/upload/380");
  const std::string expected =
      kDelimiter + "Content-Disposition: form-data; name=\"sid\"\r\n\r\nABCD\r\n" + kDelimiter +
      "Content-Disposition: form-data; name=\"f0\"; filename=\"a.jpg\"\r\n" +
      "Content-Type: image/jpeg\r\n\r\n" + jpeg + "\r\n" + kDelimiter +
      "Content-Disposition: form-data; name=\"f1\"; filename=\"b.txt\"\r\n" +
      "Content-Type: application/octet-stream\r\n\r\n" + "0123456789" + "\r\n" +
      "--~~~~~~~~~~~~~~~~~~~~~~~~~~~13135263082950--\r\n";
  EXPECT_EQ(requests[0].body, expected);
  // The sid part is 45 + 46 + 4 + 2 bytes, the part headers 134 and 148, the closing 47.
  EXPECT_EQ(SidPart("ABCD").size(), 97u);
  EXPECT_EQ(kClosing.size(), 47u);
  EXPECT_EQ(requests[0].body.size(), 97u + 134 + 1000 + 2 + 148 + 10 + 2 + 47);
  EXPECT_EQ(requests[0].contentLength, 1440u);
  // Delivered: PropRefresh and Refresh(0, "") reach the page.
  EXPECT_EQ(owner.control.propRefresh, "error=0");
  ASSERT_EQ(owner.control.refreshEvents.size(), 1u);
  EXPECT_EQ(owner.control.refreshEvents[0], std::make_pair(int16_t{0}, std::string()));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(TransferTest, CheckRequestPrecedesTheUploadOnTheSameConnection) {
  CaptureServer server(AcceptAll);
  owner.control.server = server.Url();
  owner.control.sid = "S1";
  MakeFile(folder + "/a.bin", Pattern(2048));
  MakeFile(folder + "/b.bin", Pattern(10));
  auto list = MakeList({folder + "/a.bin", folder + "/b.bin"});

  EXPECT_EQ(Run(*list), 1);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  ExpectWellFramed(requests[0], "/URI_Check");
  EXPECT_EQ(requests[0].body,
            SidPart("S1") +
                CheckPart("CHECK", "CHECK_FILE a.bin;2048;0\r\nCHECK_FILE b.bin;10;0\r\n") +
                kClosing);
  ExpectWellFramed(requests[1], "/transfer/upload/380");
  EXPECT_EQ(requests[1].connection, requests[0].connection);

  // A second run of the same object reuses the connection, and keeps the server it was made
  // for even when the Server text changes in between.
  CaptureServer other(AcceptAll);
  owner.control.server = other.Url();
  auto again = MakeList({folder + "/a.bin"});
  EXPECT_EQ(Run(*again), 1);
  EXPECT_EQ(server.Requests().size(), 4u);
  EXPECT_EQ(server.Connections(), 1);
  EXPECT_TRUE(other.Requests().empty());
}

TEST_F(TransferTest, SingleImageControlSendsSiAndMsgidParts) {
  CaptureServer server(AcceptAll);
  owner.control.server = server.Url();
  owner.control.controlType = 1;
  owner.control.sid = "not sent";
  owner.control.si = "SI-77";
  owner.control.msgId = "4711";
  owner.control.uriUpload = "/single";
  MakeFile(folder + "/one.dat", Pattern(3000));
  auto list = MakeList({folder + "/one.dat"});

  EXPECT_EQ(Run(*list), 1);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  const std::string session =
      kDelimiter + "Content-Disposition: form-data; name=\"si\"\r\n\r\nSI-77\r\n" + kDelimiter +
      "Content-Disposition: form-data; name=\"msgid\"\r\n\r\n4711\r\n";
  EXPECT_EQ(requests[0].body,
            session + CheckPart("CHECK", "CHECK_FILE one.dat;3000;0\r\n") + kClosing);
  ExpectWellFramed(requests[1], "/single");
  EXPECT_EQ(
      requests[1].body,
      session + FilePart("f0", "one.dat", "application/octet-stream", Pattern(3000)) + kClosing);
}

TEST_F(TransferTest, DropZoneSendsOneRequestPerFileWithBareNames) {
  CaptureServer server(AcceptAll);
  owner.control.server = server.Url();
  owner.control.controlType = 2;
  owner.control.recursiveUpload = 1;
  owner.control.sid = "Z";
  MakeFile(folder + "/B/x.bin", Pattern(1500));
  MakeFile(folder + "/B/C/y.bin", Pattern(20, 'k'));
  auto list = MakeList({folder + "/B"}, 2);
  ASSERT_EQ(list->GetCount(), 2u);

  EXPECT_EQ(Run(*list), 1);
  EXPECT_EQ(errorCode, 0);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // The check names the files by their relative names; each upload by its bare name.
  EXPECT_EQ(
      requests[0].body,
      SidPart("Z") +
          CheckPart("checkReply", "checkFile B\\C\\y.bin;20;0\r\ncheckFile B\\x.bin;1500;0\r\n") +
          kClosing);
  ExpectWellFramed(requests[1], "/transfer/upload/380");
  EXPECT_EQ(requests[1].body,
            SidPart("Z") +
                FilePart("uploadFile", "y.bin", "application/octet-stream", Pattern(20, 'k')) +
                kClosing);
  ExpectWellFramed(requests[2], "/transfer/upload/380");
  EXPECT_EQ(requests[2].body,
            SidPart("Z") +
                FilePart("uploadFile", "x.bin", "application/octet-stream", Pattern(1500)) +
                kClosing);
  // The run ends by reporting the check's verdict (0, no records) to the page.
  EXPECT_EQ(owner.control.propRefresh, "error=0");
  EXPECT_EQ(owner.control.propRefreshErrorMsg, "errorMsg=");
  ASSERT_EQ(owner.control.refreshEvents.size(), 1u);

  // The progress box saw both files by display name, with the 1.25-fold batch range.
  ASSERT_EQ(owner.files.size(), 2u);
  EXPECT_EQ(owner.files[0].name, "B\\C\\y.bin");
  EXPECT_EQ(owner.files[1].name, "B\\x.bin");
  EXPECT_EQ(owner.files[1].position, 1);
  EXPECT_EQ(owner.files[1].count, 2);
  EXPECT_EQ(owner.totals[0], std::make_pair(uint32_t{1520 * 5 / 4}, uint32_t{20}));
}

TEST_F(TransferTest, RecursiveStandardControlSendsRelativeNames) {
  CaptureServer server(AcceptAll);
  owner.control.server = server.Url();
  owner.control.useCheck = 0;
  owner.control.recursiveUpload = 1;
  owner.control.sid = "R";
  MakeJpeg(folder + "/B/x.jpg");
  MakeFile(folder + "/B/C/y.bin", "yy");
  auto list = MakeList({folder + "/B"}, 2);

  EXPECT_EQ(Run(*list), 1);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(
      requests[0].body,
      SidPart("R") + FilePart("f0", "B\\C\\y.bin", "application/octet-stream", "yy") +
          FilePart("f1", "B\\x.jpg", "image/jpeg", testsupport::ReadFile(folder + "/B/x.jpg")) +
          kClosing);
}

TEST_F(TransferTest, FileNamesAreEscapedInPartHeaders) {
  CaptureServer server(AcceptAll);
  owner.control.server = server.Url();
  owner.control.useCheck = 0;
  owner.control.sid = "E";
  const std::string evil = "q\"x\r\nContent-Type: evil.txt";
  MakeFile(folder + "/" + evil, "hi");
  auto list = MakeList({folder + "/" + evil});
  ASSERT_EQ(list->GetCount(), 1u);

  EXPECT_EQ(Run(*list), 1);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, SidPart("E") +
                                  FilePart("f0", "q%22x%0D%0AContent-Type: evil.txt",
                                           "application/octet-stream", "hi") +
                                  kClosing);
  EXPECT_EQ(requests[0].contentLength, requests[0].body.size());
}

TEST_F(TransferTest, ConvertedEntryIsSentFromItsCopyUnderItsUploadName) {
  CaptureServer server(AcceptAll);
  owner.control.server = server.Url();
  owner.control.sid = "C";
  {
    Magick::Image image(Magick::Geometry(64, 48), Magick::Color("blue"));
    image.write(folder + "/photo.png");
  }
  auto list = std::make_unique<uploadlist::UploadList>();
  list->SetDirectoryMode(3);
  list->SetExtensionList("png", 2);
  list->Add(owner.control.Window(), folder + "/photo.png", true);
  std::string key;
  uploadlist::UploadEntry* entry = nullptr;
  list->ResetIteration();
  ASSERT_TRUE(list->GetNext(key, entry));
  ASSERT_EQ(entry->CreateConvertedCopy("32x24", 2, 0, 0), 1);
  ASSERT_TRUE(entry->IsConverted());
  const std::string copy = testsupport::ReadFile(entry->GetConvertedPath());
  ASSERT_EQ(copy.size(), entry->GetConvertedSize());

  EXPECT_EQ(Run(*list), 1);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, SidPart("C") +
                                  CheckPart("CHECK", "CHECK_FILE photo.jpg;" +
                                                         std::to_string(copy.size()) + ";0\r\n") +
                                  kClosing);
  EXPECT_EQ(requests[1].body,
            SidPart("C") + FilePart("f0", "photo.jpg", "image/jpeg", copy) + kClosing);
  ASSERT_EQ(owner.files.size(), 1u);
  EXPECT_EQ(owner.files[0].name, entry->GetConvertedPath());
}

// The panel is given the picture of every image while it is sent (the converted copy for a
// converted photo) and an empty path for any other file; the check shows the wait cursor while
// its reply is awaited and takes it down however it ends.
TEST_F(TransferTest, PanelShowsEachPictureAndTheWaitCursorDuringTheCheck) {
  struct Case {
    const char* name;
    int status;
    const char* checkReply;
    int result;
  };
  const Case cases[] = {
      {"check passes", 200, "CHECK_RESULT 0;ok\r\n", 1},
      {"check answered 404", 404, "", 0},
      {"check reply malformed", 200, "hallo\r\n", 0},
  };
  {
    Magick::Image image(Magick::Geometry(64, 48), Magick::Color("blue"));
    image.write(folder + "/photo.png");
  }
  MakeJpeg(folder + "/foto.jpg");
  MakeFile(folder + "/notiz.txt", "text");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner.Reset();
    dialogs.ClearBoxes();
    CaptureServer server([&c](const CapturedRequest& request) -> ServerReply {
      if (request.requestLine.find("URI_Check") != std::string::npos) {
        return {c.status, c.checkReply};
      }
      return {};
    });
    owner.control.server = server.Url();
    owner.control.useCheck = 1;
    auto list = MakeList({folder + "/foto.jpg", folder + "/notiz.txt"});
    list->SetExtensionList("png", 2);
    list->Add(owner.control.Window(), folder + "/photo.png", true);
    std::string key;
    uploadlist::UploadEntry* entry = nullptr;
    std::string converted;
    list->ResetIteration();
    while (list->GetNext(key, entry)) {
      if (entry->GetFileName() != "photo.png") continue;
      ASSERT_EQ(entry->CreateConvertedCopy("32x24", 2, 0, 0), 1);
      converted = entry->GetConvertedPath();
    }
    ASSERT_FALSE(converted.empty());
    std::vector<int> cursorWhilePumping;
    owner.control.onPump = [&] { cursorWhilePumping.push_back(owner.waitCursor); };
    MakeTransfer();

    EXPECT_EQ(Run(*list), c.result);
    EXPECT_EQ(owner.waitCursorsShown, 1);
    EXPECT_EQ(owner.waitCursor, 0);
    ASSERT_FALSE(cursorWhilePumping.empty());
    EXPECT_EQ(cursorWhilePumping.front(), 1);  // the check pumps while its reply is awaited
    if (c.result == 1) {
      EXPECT_EQ(owner.images, (std::vector<std::string>{folder + "/foto.jpg", "", converted}));
      EXPECT_EQ(cursorWhilePumping.back(), 0);  // the upload's pumps come after the check
    } else {
      EXPECT_TRUE(owner.images.empty());
    }
  }
}

// Each file is shown before its first progress step, in list order, and its steps climb to its
// full size; the batch ends at 100 %.
TEST_F(TransferTest, ProgressShowsEachFileInOrderUpToItsFullSize) {
  CaptureServer server(AcceptAll);
  owner.control.server = server.Url();
  owner.control.useCheck = 0;
  MakeFile(folder + "/a.bin", Pattern(1024));
  MakeFile(folder + "/b.bin", Pattern(2500, 'c'));
  MakeFile(folder + "/c.bin", "");
  auto list = MakeList({folder + "/a.bin", folder + "/b.bin", folder + "/c.bin"});
  platform::SetBps(56600.0f);

  EXPECT_EQ(Run(*list), 1);
  ASSERT_EQ(owner.totals.size(), 3u);
  EXPECT_EQ(owner.totals[1], std::make_pair(uint32_t{3524}, uint32_t{2500}));
  ASSERT_EQ(owner.files.size(), 3u);
  EXPECT_EQ(owner.files[1].name, folder + "/b.bin");
  EXPECT_EQ(owner.files[1].batchTotal, 3524u);
  EXPECT_EQ(owner.files[2].position, 2);
  const uint32_t sizes[] = {1024, 2500, 0};
  const uint32_t batchAfter[] = {1024, 3524, 3524};
  for (size_t file = 0; file < 3; ++file) {
    SCOPED_TRACE(file);
    const size_t first = owner.files[file].firstStep;
    const size_t end = file + 1 < 3 ? owner.files[file + 1].firstStep : owner.progress.size();
    ASSERT_LT(first, end);  // at least one step for every file
    for (size_t step = first + 1; step < end; ++step) {
      EXPECT_GE(owner.progress[step].fileBytes, owner.progress[step - 1].fileBytes);
      EXPECT_GE(owner.progress[step].batchBar, owner.progress[step - 1].batchBar);
    }
    EXPECT_EQ(owner.progress[end - 1].fileBytes, sizes[file]);
    EXPECT_EQ(owner.progress[end - 1].batchBar, batchAfter[file]);
  }
  EXPECT_EQ(owner.progress.back().batchPercent, 100);
  EXPECT_EQ(owner.progress.back().filePercent, -1);  // an empty file has no percentage
  EXPECT_EQ(owner.remaining.size(), owner.progress.size());
  // Every new file is followed by a pump, so the panel shows each file.
  EXPECT_GE(owner.control.pumps, 3);
  EXPECT_EQ(server.Requests().at(0).body.size(), server.Requests().at(0).contentLength);
}

}  // namespace
}  // namespace transfertest

namespace transfertest {
namespace {

// Once a second of the batch has passed, every block measures the batch's average rate, and
// that figure becomes the process-wide rate the status box estimates with.
TEST_F(TransferTest, MeasuredRateReplacesTheProcessWideRate) {
  CaptureServer server(AcceptAll);
  owner.control.server = server.Url();
  owner.control.useCheck = 0;
  MakeFile(folder + "/a.bin", Pattern(3000));
  MakeFile(folder + "/b.bin", Pattern(3000, 'd'));
  auto list = MakeList({folder + "/a.bin", folder + "/b.bin"});
  platform::SetBps(56600.0f);
  bool waited = false;
  owner.onProgress = [&] {
    if (waited) return;
    waited = true;
    // Let the wall clock pass into the batch's next second, so later blocks can measure.
    const std::time_t start = std::time(nullptr);
    while (std::time(nullptr) < start + 1) ::usleep(20 * 1000);
  };

  EXPECT_EQ(Run(*list), 1);
  // The last block saw all 6000 bytes over at least one second.
  ASSERT_FALSE(owner.remaining.empty());
  EXPECT_GE(owner.remaining.back().first, 0);
  EXPECT_GT(platform::Bps(), 0.0f);
  EXPECT_LE(platform::Bps(), 6000.0f);
  platform::SetBps(56600.0f);
}

}  // namespace
}  // namespace transfertest

namespace transfertest {
namespace {

// Progress and the measured rate count only what has left the machine. Whatever the client
// reports beyond what the server has read can only sit in the server's own receive buffer (plus
// one read the server has not counted yet), never in the client's buffers: a server that stops
// reading stops the bars.
TEST_F(TransferTest, ProgressCountsOnlyBytesThatLeftTheMachine) {
  CaptureServer server(AcceptAll);
  const int receiveBuffer = server.LimitReceiveBuffer(32 * 1024);
  server.PauseAfterBodyBytes(uint64_t{256} * 1024);
  owner.control.server = server.Url();
  owner.control.useCheck = 0;
  const size_t size = size_t{4} * 1024 * 1024;
  MakeFile(folder + "/big.bin", Pattern(size));
  auto list = MakeList({folder + "/big.bin"});
  const uint64_t slack = static_cast<uint64_t>(receiveBuffer) + 64 * 1024;
  uint64_t lead = 0;  // the largest lead of a reported count over the bytes the server read
  owner.onProgress = [&] {
    const uint64_t reported = owner.progress.back().batchBar;
    const uint64_t read = server.BytesRead();
    if (reported > read) lead = std::max(lead, reported - read);
  };
  // The client goes on pumping while the server holds; after a while the server reads on.
  int pumpsWhilePaused = 0;
  owner.control.onPump = [&] {
    if (server.Paused() && !server.Resumed() && ++pumpsWhilePaused == 20) server.Resume();
  };

  EXPECT_EQ(Run(*list), 1);
  EXPECT_LE(lead, slack);
  EXPECT_TRUE(server.Resumed());
  ASSERT_FALSE(owner.progress.empty());
  EXPECT_EQ(owner.progress.back().fileBytes, size);
  EXPECT_EQ(owner.progress.back().batchPercent, 100);
  platform::SetBps(56600.0f);
}

}  // namespace
}  // namespace transfertest
