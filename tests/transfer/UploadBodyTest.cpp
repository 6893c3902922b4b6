#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/support/Sandbox.h"
#include "transfer/UploadBody.h"

namespace transfertest {
namespace {

// Records the blocks a body reads and answers "go on".
class RecordingHooks : public transfer::IUploadBodyHooks {
 public:
  std::vector<std::tuple<size_t, uint32_t, uint32_t>> blocks;  // file, bytes read, file sent
  void BeforeFile(size_t) override {}
  void FileOpenFailed(size_t) override {}
  void FileSizeChanged(size_t, int64_t) override {}
  void FileStarted(size_t) override {}
  transfer::BodyStop AfterBlock(size_t file, uint32_t bytesRead, uint32_t fileSent) override {
    blocks.emplace_back(file, bytesRead, fileSent);
    return transfer::BodyStop::kNone;
  }
  transfer::BodyStop WhileSending(const transfer::BodyPosition&) override {
    return transfer::BodyStop::kNone;
  }
};

std::string MakeFile(const std::string& folder, const std::string& name, size_t size) {
  const std::string path = folder + "/" + name;
  EXPECT_TRUE(testsupport::WriteFile(path, std::string(size, 'x')));
  return path;
}

// The layout every case below uses: 10 bytes of leading text; a.bin with a 5-byte part header
// and 1024 bytes; b.bin with a 3-byte header and 2500 bytes; c.bin with a 4-byte header and no
// bytes; 6 bytes of trailing text. Each file part ends with "\r\n".
transfer::UploadBody MakeBody(const std::string& folder, transfer::IUploadBodyHooks* hooks) {
  return transfer::UploadBody(std::string(10, 'L'),
                              {{MakeFile(folder, "a.bin", 1024), 1024, "HHHHH"},
                               {MakeFile(folder, "b.bin", 2500), 2500, "HHH"},
                               {MakeFile(folder, "c.bin", 0), 0, "HHHH"}},
                              std::string(6, 'T'), hooks);
}

TEST(UploadBodyTest, FilesAreReadInBlocksOf1024) {
  const std::string folder = testsupport::MakeTempFolder("blocks");
  RecordingHooks hooks;
  transfer::UploadBody body = MakeBody(folder, &hooks);
  std::string produced;
  char piece[700];  // smaller than a block, so blocks straddle pieces
  for (size_t got; (got = body.Fill(piece, sizeof piece)) != 0;) {
    ASSERT_NE(got, transfer::IRequestBody::kAbort);
    produced.append(piece, got);
  }
  EXPECT_TRUE(body.Finished());
  EXPECT_EQ(produced.size(), body.AnnouncedLength());
  // a.bin: 1024 then an empty read; b.bin: 1024, 1024, 452; c.bin: one empty read.
  const std::vector<std::tuple<size_t, uint32_t, uint32_t>> expected = {
      {0, 1024, 1024}, {0, 0, 1024}, {1, 1024, 1024}, {1, 1024, 2048}, {1, 452, 2500}, {2, 0, 0}};
  EXPECT_EQ(hooks.blocks, expected);
}

TEST(UploadBodyTest, LocateTellsWhichFileDataABodyCountEndsIn) {
  const std::string folder = testsupport::MakeTempFolder("locate");
  transfer::UploadBody body = MakeBody(folder, nullptr);
  // a.bin's data starts at 15, b.bin's at 15 + 1024 + 2 + 3 = 1044, c.bin's at
  // 1044 + 2500 + 2 + 4 = 3550; the body is 3550 + 2 + 6 = 3558 bytes long.
  ASSERT_EQ(body.AnnouncedLength(), 3558u);
  const struct {
    uint64_t bodyBytes;
    long file;
    uint32_t fileBytes;
    uint64_t batchBytes;
  } cases[] = {
      {0, -1, 0, 0},         {14, -1, 0, 0},        {15, 0, 0, 0},      {16, 0, 1, 1},
      {1039, 0, 1024, 1024}, {1043, 0, 1024, 1024}, {1044, 1, 0, 1024}, {2044, 1, 1000, 2024},
      {3549, 1, 2500, 3524}, {3550, 2, 0, 3524},    {3558, 2, 0, 3524}, {99999, 2, 0, 3524},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bodyBytes);
    const transfer::BodyPosition position = body.Locate(c.bodyBytes);
    EXPECT_EQ(position.file, c.file);
    EXPECT_EQ(position.fileBytes, c.fileBytes);
    EXPECT_EQ(position.batchBytes, c.batchBytes);
  }
}

// The delimiter is found wherever it lies in a file, also across the boundary of two 1024-byte
// blocks at every split, and only a whole one stops the body: beginnings of it left at a block's
// end that the next block does not complete let the file through.
TEST(UploadBodyTest, TheDelimiterIsFoundAtEveryPlaceAndOnlyWhole) {
  const std::string folder = testsupport::MakeTempFolder("delimiter");
  const std::string delimiter = "--~~~~~~~~13135263082950";
  struct Case {
    std::string name;
    std::string bytes;
    bool holds;
  };
  std::vector<Case> cases;
  for (size_t start = 1024 - delimiter.size(); start <= 1025; ++start) {
    cases.push_back({"whole at " + std::to_string(start),
                     std::string(start, 'x') + delimiter + std::string(600, 'y'), true});
    // A beginning at the block's end that a near miss follows.
    std::string nearMiss = delimiter;
    nearMiss.back() = '1';
    cases.push_back({"near miss at " + std::to_string(start),
                     std::string(start, 'x') + nearMiss + std::string(600, 'y'), false});
  }
  // Beginnings of the delimiter just before the one that is whole: the earliest is not the one.
  cases.push_back({"dashes before a split one",
                   std::string(1000, 'x') + "-" + "--~" + delimiter + std::string(100, 'y'), true});
  cases.push_back(
      {"only dashes at the split",
       std::string(1022, 'x') + "--" + "x" + delimiter.substr(2) + std::string(100, 'y'), false});
  cases.push_back({"in the last short block", std::string(2048 + 10, 'x') + delimiter, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/f.bin";
    ASSERT_TRUE(testsupport::WriteFile(path, c.bytes));
    RecordingHooks hooks;
    transfer::UploadBody body(std::string(10, 'L'),
                              {{path, static_cast<uint32_t>(c.bytes.size()), "HHHHH"}},
                              std::string(6, 'T'), &hooks, delimiter);
    char piece[700];
    size_t got = 0;
    while ((got = body.Fill(piece, sizeof piece)) != 0 && got != transfer::IRequestBody::kAbort) {
    }
    EXPECT_EQ(got == transfer::IRequestBody::kAbort, c.holds);
    EXPECT_EQ(body.Stop() == transfer::BodyStop::kDelimiterInFile, c.holds);
  }
}

}  // namespace
}  // namespace transfertest
