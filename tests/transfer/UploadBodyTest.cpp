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

}  // namespace
}  // namespace transfertest
