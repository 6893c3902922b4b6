#include <gtest/gtest.h>

#include "service/CheckResponder.h"
#include "tests/service/CheckReplyReader.h"
#include "tests/support/Sandbox.h"

using namespace service;
using servicetest::ReadAsControl;

TEST(CheckResponder, ReadsCheckLinesOfEveryControlType) {
  struct Case {
    const char* text;
    bool wellFormed;
    std::vector<std::pair<std::string, std::uint64_t>> expected;
  };
  const Case cases[] = {
      {"CHECK_FILE a.jpg;2048;0\r\n", true, {{"a.jpg", 2048}}},
      {"checkFile x.png;1;0\r\nCHECK_FILE B\\y.jpg;0;0\r\n", true, {{"x.png", 1}, {"B\\y.jpg", 0}}},
      // The name is read up to the size field from the right, so ";" inside a name survives.
      {"CHECK_FILE a;b.jpg;5;0\r\n", true, {{"a;b.jpg", 5}}},
      // Sizes are written with "%d": a file of 3 GB arrives as a negative number.
      {"CHECK_FILE big.avi;-1073741824;0\r\n", true, {{"big.avi", 3221225472u}}},
      {"\r\n  \r\nCHECK_FILE a.jpg;1;0", true, {{"a.jpg", 1}}},
      {"", true, {}},
      {"CHECK_FILES a.jpg;1;0\r\n", false, {}},
      {"CHECK_FILE a.jpg;zwei;0\r\nCHECK_FILE b.jpg;2;0\r\n", false, {{"b.jpg", 2}}},
      {"CHECK_FILE ;5;0\r\n", false, {}},
      {"CHECK_FILE a.jpg;5\r\n", false, {}},
      {"CHECK_FILE a.jpg;-9999999999;0\r\n", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<CheckLine> lines;
    EXPECT_EQ(ParseCheckLines(c.text, lines), c.wellFormed) << c.text;
    ASSERT_EQ(lines.size(), c.expected.size()) << c.text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].name, c.expected[i].first) << c.text;
      EXPECT_EQ(lines[i].size, c.expected[i].second) << c.text;
    }
  }
}

class CheckResponderReply : public ::testing::Test {
 protected:
  void SetUp() override { root_ = testsupport::MakeTempFolder("check-root"); }
  std::string Reply(const CheckForm& form, std::uint64_t quota = 0,
                    std::vector<std::string> denied = {}) {
    UploadStore store(root_, quota, std::move(denied));
    std::string error;
    EXPECT_TRUE(store.Prepare(error)) << error;
    CheckResponder responder(store);
    return responder.Reply(form);
  }
  std::string root_;
};

TEST_F(CheckResponderReply, EveryLineIsOneTheControlRecognisesAndTheBatchLineComesLast) {
  struct Case {
    const char* what;
    CheckForm form;
    int controlType;
    const char* sessionLine;
    int batchCode;
  };
  CheckForm standard;
  standard.hasSid = true;
  standard.sid = "ab12";
  standard.hasCheckText = true;
  standard.checkText = "CHECK_FILE a.jpg;10;0\r\nCHECK_FILE b.exe;10;0\r\n";
  CheckForm single;
  single.hasSi = true;
  single.si = "s 1";
  single.hasCheckText = true;
  single.checkText = "CHECK_FILE p.jpg;10;0\r\n";
  CheckForm dropZone;
  dropZone.hasSid = true;
  dropZone.hasCheckText = true;  // an empty SID still gets a non-blank session value
  dropZone.checkText = "checkFile q.jpg;10;0\r\n";
  CheckForm broken = standard;
  broken.checkText = "hello\r\n";
  const Case cases[] = {
      {"standard", standard, 0, "SID=ab12\r\n", 1},
      {"single image", single, 1, "SI=s%201\r\n", 0},
      {"drop zone", dropZone, 2, "SID=anonymous\r\n", 0},
      {"malformed", broken, 0, "SID=ab12\r\n", 2},
  };
  for (const auto& c : cases) {
    const std::string reply = Reply(c.form, 0, {"exe"});
    EXPECT_EQ(reply.rfind(c.sessionLine, 0), 0u) << c.what << ": " << reply;
    EXPECT_NE(reply.find("\r\nVERSION=1.0\r\n"), std::string::npos) << c.what;
    const auto view = ReadAsControl(reply, c.controlType);
    EXPECT_TRUE(view.wellFormed) << c.what << ": " << reply;
    EXPECT_EQ(view.batchCode, c.batchCode) << c.what << ": " << reply;
    // Every line ends in CR LF and nothing stands after the batch line.
    EXPECT_EQ(reply.substr(reply.size() - 2), "\r\n");
    EXPECT_EQ(reply.find("CHECK_RESULT "), reply.rfind("\r\n", reply.size() - 3) + 2) << c.what;
  }
  // The single-image control would not recognise "SID=", the others not "SI=".
  EXPECT_FALSE(ReadAsControl("SID=x\r\n", 1).wellFormed);
  EXPECT_FALSE(ReadAsControl("SI=x\r\n", 0).wellFormed);
}

TEST_F(CheckResponderReply, QuotaIsCountedAcrossTheFilesOfOneCheck) {
  CheckForm form;
  form.hasSid = true;
  form.sid = "q";
  form.hasCheckText = true;
  form.checkText = "CHECK_FILE a.jpg;600;0\r\nCHECK_FILE b.jpg;600;0\r\nCHECK_FILE c.jpg;400;0\r\n";
  const auto view = ReadAsControl(Reply(form, 1000), 0);
  ASSERT_TRUE(view.wellFormed);
  EXPECT_EQ(view.files.at("a.jpg").code, 0);
  EXPECT_EQ(view.files.at("b.jpg").code, 1);
  EXPECT_EQ(view.files.at("b.jpg").text, "Nicht genügend Speicherplatz");
  EXPECT_EQ(view.files.at("c.jpg").code, 0);  // still fits after a.jpg
  EXPECT_EQ(view.batchCode, 1);
}

// Check lines carry names as the control encodes them: the verdict is judged on the decoded name
// (its real extension, its real folder levels) and answered under the name as it was sent, which
// the control matches against what it sent.
TEST_F(CheckResponderReply, EncodedNamesAreJudgedDecodedAndAnsweredAsSent) {
  CheckForm form;
  form.hasSid = true;
  form.sid = "enc";
  form.hasCheckText = true;
  form.checkText =
      "CHECK_FILE x%22y.ex%65;1;0\r\n"      // x"y.exe: a refused type, however it is spelt
      "CHECK_FILE a%3Bb\\c.txt;1;0\r\n"     // folder a;b, file c.txt
      "CHECK_FILE %2E%2E\\up.txt;1;0\r\n";  // ".." spelt encoded still names no folder
  const auto view = ReadAsControl(Reply(form, 0, {"exe"}), 0);
  ASSERT_TRUE(view.wellFormed);
  EXPECT_EQ(view.files.at("x%22y.ex%65").code, kVerdictDeniedType);
  EXPECT_EQ(view.files.at("a%3Bb\\c.txt").code, kVerdictOk);
  EXPECT_EQ(view.files.at("%2E%2E\\up.txt").code, kVerdictBadName);
}
