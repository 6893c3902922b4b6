// How requests are framed when a file holds the fixed boundary line: that request is stopped
// before the line leaves and sent again whole with a fresh boundary; every other request keeps
// the fixed one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/transfer/TransferFixture.h"
#include "transfer/MultipartFormat.h"

namespace transfertest {
namespace {

const std::string kContentTypePrefix = "multipart/form-data; boundary=";

ServerReply AcceptAll(const CapturedRequest&) { return {}; }

std::string Delimiter(const std::string& boundary) { return "--" + boundary + "\r\n"; }

std::string SidPart(const std::string& boundary, const std::string& sid) {
  return Delimiter(boundary) + "Content-Disposition: form-data; name=\"sid\"\r\n\r\n" + sid +
         "\r\n";
}

std::string FilePart(const std::string& boundary, const std::string& name,
                     const std::string& fileName, const std::string& bytes) {
  return Delimiter(boundary) + "Content-Disposition: form-data; name=\"" + name +
         "\"; filename=\"" + fileName + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
         bytes + "\r\n";
}

std::string Closing(const std::string& boundary) { return "--" + boundary + "--\r\n"; }

std::string BoundaryOf(const CapturedRequest& request) {
  const std::string& type = request.headers.at("content-type");
  if (type.rfind(kContentTypePrefix, 0) != 0) return {};
  return type.substr(kContentTypePrefix.size());
}

TEST_F(TransferTest, OnlyTheRequestWhoseFileHoldsTheBoundaryIsSentAgainWithAFreshOne) {
  const std::string fixed(transfer::kBoundary);
  const std::string clean1 = Pattern(3000, 'c');
  // The delimiter line straddles the first two blocks of the file.
  const std::string hostile = Pattern(1000, 'e') + "\r\n--" + fixed +
                              "\r\nContent-Disposition: form-data; name=\"f9\"\r\n\r\nx\r\n" +
                              Pattern(3000, 'f');
  const std::string clean2 = Pattern(2500, 'h');
  MakeFile(folder + "/1.txt", clean1);
  MakeFile(folder + "/2.bin", hostile);
  MakeFile(folder + "/3.txt", clean2);

  struct Case {
    const char* label;
    int16_t controlType;
  };
  for (const Case& c : {Case{"one request", 0}, Case{"one request per file", 2}}) {
    SCOPED_TRACE(c.label);
    CaptureServer server(AcceptAll);
    owner.Reset();
    owner.control.server = server.Url();
    owner.control.controlType = c.controlType;
    owner.control.useCheck = 0;
    errorText.clear();
    errorCode = 0;
    MakeTransfer();
    auto list = MakeList({folder + "/1.txt", folder + "/2.bin", folder + "/3.txt"});

    EXPECT_EQ(Run(*list), 1) << errorText;
    EXPECT_EQ(errorCode, 0);
    EXPECT_TRUE(Boxes().empty());

    // The stopped request may reach the server's log after the ones that went through, or not
    // at all when it was stopped before its head left; what of it arrived carries the fixed
    // boundary and never the delimiter line inside the file.
    std::vector<CapturedRequest> requests;
    for (const CapturedRequest& request : server.Requests()) {
      if (request.complete) {
        requests.push_back(request);
        continue;
      }
      EXPECT_EQ(BoundaryOf(request), fixed);
      EXPECT_EQ(
          request.body.find("\r\n--" + fixed + "\r\nContent-Disposition: form-data; name=\"f9\""),
          std::string::npos);
    }
    const std::string sid = owner.control.sid;
    if (c.controlType == 2) {
      // 1.txt, 2.bin again after it was stopped, 3.txt.
      ASSERT_EQ(requests.size(), 3u);
      EXPECT_EQ(BoundaryOf(requests[0]), fixed);
      const std::string fresh = BoundaryOf(requests[1]);
      EXPECT_NE(fresh, fixed);
      EXPECT_EQ(fresh.size(), fixed.size());
      EXPECT_EQ(hostile.find(fresh), std::string::npos);
      EXPECT_EQ(requests[1].contentLength, requests[1].body.size());
      EXPECT_TRUE(requests[1].body == SidPart(fresh, sid) +
                                          FilePart(fresh, "uploadFile", "2.bin", hostile) +
                                          Closing(fresh));
      EXPECT_EQ(BoundaryOf(requests[2]), fixed);
      EXPECT_TRUE(requests[2].body == SidPart(fixed, sid) +
                                          FilePart(fixed, "uploadFile", "3.txt", clean2) +
                                          Closing(fixed));
    } else {
      ASSERT_EQ(requests.size(), 1u);
      const std::string fresh = BoundaryOf(requests[0]);
      EXPECT_NE(fresh, fixed);
      EXPECT_EQ(hostile.find(fresh), std::string::npos);
      EXPECT_EQ(requests[0].contentLength, requests[0].body.size());
      EXPECT_TRUE(requests[0].body == SidPart(fresh, sid) + FilePart(fresh, "f0", "1.txt", clean1) +
                                          FilePart(fresh, "f1", "2.bin", hostile) +
                                          FilePart(fresh, "f2", "3.txt", clean2) + Closing(fresh));
    }
    // The page is told once, after the request that went through.
    ASSERT_EQ(owner.control.refreshEvents.size(), 1u);
    EXPECT_EQ(owner.control.refreshEvents[0].first, 0);
    // The batch bar counts each file once: what was sent of the stopped request is taken back.
    ASSERT_FALSE(owner.progress.empty());
    EXPECT_EQ(owner.progress.back().batchPercent, 100);
  }
}

// Bytes that come close to the delimiter line without being it leave the request alone: one
// request, the fixed boundary, the file as it is.
TEST_F(TransferTest, NearMissesOfTheBoundaryLineKeepTheFixedBoundary) {
  const std::string fixed(transfer::kBoundary);
  const std::string shorter = "--" + fixed.substr(0, fixed.size() - 1);
  struct Case {
    const char* label;
    std::string bytes;
  };
  const Case cases[] = {
      {"the boundary without its dashes", Pattern(500) + fixed + Pattern(500)},
      {"the line less its last digit", Pattern(500) + shorter + "9" + Pattern(500)},
      {"the line less its last digit at the end of a block",
       Pattern(1024 - shorter.size()) + shorter + Pattern(1024)},
      {"the line less its last digit at the end of the file", Pattern(1500) + shorter},
      {"a dash short, across two blocks", Pattern(1000) + "-" + fixed + Pattern(200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CaptureServer server(AcceptAll);
    owner.Reset();
    owner.control.server = server.Url();
    owner.control.useCheck = 0;
    MakeFile(folder + "/nah.bin", c.bytes);
    MakeTransfer();
    auto list = MakeList({folder + "/nah.bin"});
    EXPECT_EQ(Run(*list), 1) << errorText;
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(BoundaryOf(requests[0]), fixed);
    EXPECT_TRUE(requests[0].body == SidPart(fixed, owner.control.sid) +
                                        FilePart(fixed, "f0", "nah.bin", c.bytes) + Closing(fixed));
  }
}

}  // namespace
}  // namespace transfertest
