// A run that page script starts while another run of the same transfer object is on the stack
// (from a pump between blocks): it runs nested, with its own request, files and Refresh, and the
// outer run finishes its own files afterwards, whatever the inner run did to the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/transfer/TransferFixture.h"
#include "transfer/MultipartFormat.h"

namespace transfertest {
namespace {

ServerReply AcceptAll(const CapturedRequest& request) {
  if (request.requestLine.find("URI_Check") != std::string::npos)
    return {200, "CHECK_RESULT 0;ok\r\n"};
  return {};
}

const std::string kDelimiter = "--" + std::string(transfer::kBoundary) + "\r\n";
const std::string kClosing = "--" + std::string(transfer::kBoundary) + "--\r\n";

std::string SidPart(const std::string& sid) {
  return kDelimiter + "Content-Disposition: form-data; name=\"sid\"\r\n\r\n" + sid + "\r\n";
}

std::string FilePart(const std::string& name, const std::string& fileName,
                     const std::string& bytes) {
  return kDelimiter + "Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" +
         fileName + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n";
}

std::vector<std::string> CompleteUploadBodies(const CaptureServer& server) {
  std::vector<std::string> bodies;
  for (const auto& request : server.Requests()) {
    if (request.complete && request.requestLine.find("upload") != std::string::npos) {
      bodies.push_back(request.body);
    }
  }
  std::sort(bodies.begin(), bodies.end());
  return bodies;
}

TEST_F(TransferTest, ARunStartedInsideARunSendsItsOwnFilesAndTheOuterRunFinishesItsOwn) {
  struct Case {
    const char* name;
    int16_t controlType;
  };
  const Case cases[] = {{"one request", 0}, {"one request per file", 2}};
  const std::string a = Pattern(300000, 'a');
  const std::string b = Pattern(5000, 'k');
  const std::string c = Pattern(7000, 'p');
  MakeFile(folder + "/a.bin", a);
  MakeFile(folder + "/b.bin", b);
  MakeFile(folder + "/c.bin", c);

  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    CaptureServer server(AcceptAll);
    owner.Reset();
    owner.control.server = server.Url();
    owner.control.controlType = test.controlType;
    owner.control.useCheck = 1;
    errorText.clear();
    errorCode = 0;
    auto outer = MakeList({folder + "/a.bin", folder + "/b.bin"});
    auto inner = MakeList({folder + "/c.bin"});
    MakeTransfer();

    bool started = false;
    int innerResult = -1;
    std::string innerText;
    int innerCode = 0;
    size_t refreshesOfInner = 0;
    owner.control.onPump = [&] {
      // The first pump of the outer run's first file: its request is half sent.
      if (started || owner.files.empty()) return;
      started = true;
      innerResult = test.controlType == 2 ? transfer->UploadPerFile(*inner, innerText, innerCode)
                                          : transfer->Upload(*inner, innerText, innerCode);
      refreshesOfInner = owner.control.refreshEvents.size();
      // The page empties the list the outer run was started with: its entries are freed.
      outer->RemoveAll();
    };

    EXPECT_EQ(Run(*outer), 1) << errorText;
    EXPECT_EQ(errorCode, 0);
    EXPECT_TRUE(started);
    EXPECT_EQ(innerResult, 1) << innerText;
    EXPECT_EQ(innerCode, 0);
    EXPECT_TRUE(Boxes().empty());

    // Each run told the page once, the inner one first.
    EXPECT_EQ(refreshesOfInner, 1u);
    ASSERT_EQ(owner.control.refreshEvents.size(), 2u);
    for (const auto& refresh : owner.control.refreshEvents) {
      EXPECT_EQ(refresh.first, 0);
      EXPECT_EQ(refresh.second, "");
    }

    // Every file arrived once, exactly, in the request of the run that it belongs to.
    const std::string sid = SidPart(owner.control.sid);
    std::vector<std::string> expected;
    if (test.controlType == 2) {
      for (const auto& [name, bytes] : {std::pair{"a.bin", a}, {"b.bin", b}, {"c.bin", c}}) {
        expected.push_back(sid + FilePart("uploadFile", name, bytes) + kClosing);
      }
    } else {
      expected.push_back(sid + FilePart("f0", "a.bin", a) + FilePart("f1", "b.bin", b) + kClosing);
      expected.push_back(sid + FilePart("f0", "c.bin", c) + kClosing);
    }
    std::sort(expected.begin(), expected.end());
    const auto bodies = CompleteUploadBodies(server);
    ASSERT_EQ(bodies.size(), expected.size());
    for (size_t i = 0; i < bodies.size(); ++i) {
      EXPECT_TRUE(bodies[i] == expected[i]) << "request " << i << " differs";
    }

    // The outer run's figures went on from where they stood: its second file is file 2 of 2
    // of its own batch.
    ASSERT_FALSE(owner.files.empty());
    const FakeOwner::FileShown& last = owner.files.back();
    EXPECT_EQ(last.size, b.size());
    EXPECT_EQ(last.batchTotal, a.size() + b.size());
    EXPECT_EQ(last.position, 1);
    EXPECT_EQ(last.count, 2);
  }
}

}  // namespace
}  // namespace transfertest
