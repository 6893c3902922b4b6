// Files that hold the request's own boundary line, uploaded through the reference service
// (started in-process on a free loopback port): each arrives byte for byte under its own name,
// and nothing the file's bytes pretend to be a part of their own is stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "service/ServiceOptions.h"
#include "service/UploadService.h"
#include "service/UploadStore.h"
#include "tests/support/Sandbox.h"
#include "tests/transfer/TransferFixture.h"
#include "transfer/MultipartFormat.h"

namespace transfertest {
namespace {

namespace fs = std::filesystem;
using testsupport::FilesBelow;

// The delimiter line of the fixed boundary followed by a complete part of its own: a server that
// took it for real framing would end the file there and store "injected.txt".
std::string InjectedPart() {
  return "\r\n--" + std::string(transfer::kBoundary) +
         "\r\nContent-Disposition: form-data; name=\"f9\"; filename=\"injected.txt\"\r\n"
         "Content-Type: text/plain\r\n\r\nnot from the page\r\n";
}

// `bytes` with the injected part placed at `at`.
std::string WithInjection(std::string bytes, size_t at) { return bytes.insert(at, InjectedPart()); }

class BoundaryRoundTripTest : public TransferTest {
 protected:
  void TearDown() override {
    transfer.reset();  // its kept-alive connection would hold up the service's stop
    if (service_) service_->Stop();
    service_.reset();
    TransferTest::TearDown();
  }

  std::unique_ptr<service::UploadService> service_;
};

TEST_F(BoundaryRoundTripTest, FilesHoldingTheBoundaryLineArriveExactly) {
  struct Source {
    std::string name;
    std::string bytes;
  };
  const std::vector<Source> sources = {
      {"vorher.txt", Pattern(3000, 'c')},
      // The file's first bytes are a delimiter line.
      {"anfang.bin", InjectedPart().substr(2) + Pattern(2000, 'd')},
      // The line straddles two 1024-byte blocks.
      {"mitte.bin", WithInjection(Pattern(4000, 'e'), 1000)},
      // Deep in a file larger than the connection's upload buffer, so much of the request has
      // gone out before the line is read.
      {"tief.bin", WithInjection(Pattern(900 * 1024, 'f'), 700 * 1024 + 5)},
      // The last bytes of the file.
      {"ende.bin", Pattern(1500, 'g') + InjectedPart()},
      {"nachher.txt", Pattern(2500, 'h')},
  };
  for (const Source& source : sources) MakeFile(folder + "/src/" + source.name, source.bytes);

  struct Case {
    const char* label;
    int16_t controlType;
    int32_t useCheck;
  };
  const Case cases[] = {
      {"standard control, one request", 0, 1},
      {"drop zone, one request per file", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string root = testsupport::MakeTempFolder("boundaryroot");
    service::ServiceOptions serviceOptions;
    serviceOptions.port = 0;
    serviceOptions.root = root;
    serviceOptions.keepAliveSeconds = 1;
    service_ = std::make_unique<service::UploadService>(serviceOptions, nullptr);
    std::string error;
    ASSERT_TRUE(service_->Start(error)) << error;
    owner.Reset();
    owner.control.server = "http://127.0.0.1:" + std::to_string(service_->Port()) + "/";
    owner.control.controlType = c.controlType;
    owner.control.useCheck = c.useCheck;
    owner.control.sid = "grenze-" + std::to_string(c.controlType);
    errorText.clear();
    errorCode = 0;
    dialogs.ClearBoxes();
    MakeTransfer();
    std::vector<std::string> paths;
    for (const Source& source : sources) paths.push_back(folder + "/src/" + source.name);
    auto list = MakeList(paths);
    ASSERT_EQ(list->GetCount(), sources.size());

    EXPECT_EQ(Run(*list), 1) << errorText;
    EXPECT_EQ(errorCode, 0);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front().text;
    ASSERT_FALSE(owner.control.refreshEvents.empty());
    EXPECT_EQ(owner.control.refreshEvents.back().first, 0);

    const fs::path session = fs::path(root) / service::SessionFolderName(owner.control.sid);
    std::vector<std::string> expected;
    for (const Source& source : sources) {
      expected.push_back(source.name);
      const std::string got = testsupport::ReadFile((session / source.name).string());
      EXPECT_EQ(got.size(), source.bytes.size()) << source.name;
      EXPECT_TRUE(got == source.bytes) << source.name << " differs from its source";
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesBelow(session), expected);

    transfer.reset();
    service_->Stop();
    service_.reset();
  }
}

}  // namespace
}  // namespace transfertest
