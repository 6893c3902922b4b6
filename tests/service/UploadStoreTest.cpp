/*
 * Tests UploadStore and two helpers. SplitRelativeName turns a sent name into folder levels or
 * refuses it, and SessionFolderName encodes a session id as one folder name. In the store, Begin
 * opens a file only for an allowed name and type. Write streams bytes into IncomingFolder while
 * counting them against the session's quota. Only Commit places the bytes under the session
 * folder, and destroying an uncommitted file removes its piece. Judge gives the same verdicts
 * before any upload, with pending carrying the bytes already accepted within one check.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "service/UploadStore.h"
#include "tests/support/Sandbox.h"

using namespace service;
namespace fs = std::filesystem;

TEST(UploadStoreNames, RelativeNamesBecomeFolderLevelsAndUnsafeOnesAreRefused) {
  struct Case {
    std::string name;
    std::vector<std::string> levels;  // empty: refused
  };
  // Backslash separates levels. Refused are ".", "..", empty levels, a leading separator, forward
  // slashes, drive letters, NUL and a 256-byte level. Each level is percent-decoded on its own,
  // and "%" without two hex digits after it is kept as it is.
  const Case cases[] = {
      {"a.jpg", {"a.jpg"}},
      {"B\\x.jpg", {"B", "x.jpg"}},
      {"B\\C D\\ä ö.jpg", {"B", "C D", "ä ö.jpg"}},
      {".hidden\\..x", {".hidden", "..x"}},
      {"", {}},
      {"..", {}},
      {"..\\x.jpg", {}},
      {"B\\..\\..\\x.jpg", {}},
      {"B\\.\\x.jpg", {}},
      {"\\x.jpg", {}},     // absolute on the sending machine
      {"B\\\\x.jpg", {}},  // empty level
      {"B\\", {}},
      {"/etc/passwd", {}},
      {"a/../../x", {}},
      {"C:\\x.jpg", {}},
      {std::string("a\0b.jpg", 7), {}},
      {std::string(256, 'n'), {}},
      // Levels arrive encoded: a backslash, '"', '%' or ';' inside a level is the file's own.
      {"sub%5Ca.txt", {"sub\\a.txt"}},
      {"x%22y.txt", {"x\"y.txt"}},
      {"x%2522y.txt", {"x%22y.txt"}},
      {"a%3Bb\\c%0D%0A.txt", {"a;b", "c\r\n.txt"}},
      {"100%.txt", {"100%.txt"}},
      {std::string(3 * 255, 'n').replace(0, 3, "%41"), {}},
      {"%41" + std::string(252, 'n'), {"A" + std::string(252, 'n')}},
      // An encoded level may not spell a way out, nor hide a separator or NUL.
      {"%2E%2E\\x.jpg", {}},
      {"%2e", {}},
      {"a%2Fb", {}},
      {"a%00b", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> levels;
    // Acceptance must match whether the case lists levels; the levels themselves are compared only
    // for accepted names.
    EXPECT_EQ(SplitRelativeName(c.name, levels), !c.levels.empty()) << c.name;
    if (!c.levels.empty()) {
      EXPECT_EQ(levels, c.levels) << c.name;
    }
  }
}

TEST(UploadStoreNames, SessionIdsCannotNameAPath) {
  struct Case {
    std::string sid;
    std::string folder;
  };
  // Only a leading dot is encoded: ".x" becomes "%2Ex" while "x.y-z_1" keeps its dot. "%" becomes
  // "%25", so the id "a%b" cannot be read back as an encoded byte. An empty id becomes
  // "anonymous".
  const Case cases[] = {
      {"ab12", "ab12"}, {"", "anonymous"}, {"..", "%2E."},
      {".x", "%2Ex"},   {"a/b", "a%2Fb"},  {"a\\b", "a%5Cb"},
      {"a b", "a%20b"}, {"a%b", "a%25b"},  {"x.y-z_1", "x.y-z_1"},
  };
  for (const auto& c : cases) EXPECT_EQ(SessionFolderName(c.sid), c.folder) << c.sid;
}

class UploadStoreFiles : public ::testing::Test {
 protected:
  void SetUp() override { root_ = testsupport::MakeTempFolder("store"); }
  // With the default quota of 0, the 200000-byte file below is accepted, so here 0 sets no limit.
  // Prepare must succeed before Begin is used.
  std::unique_ptr<UploadStore> MakeStore(std::uint64_t quota = 0) {
    auto store = std::make_unique<UploadStore>(root_, quota, std::vector<std::string>{"exe"});
    std::string error;
    EXPECT_TRUE(store->Prepare(error)) << error;
    return store;
  }
  std::vector<std::string> Incoming(const UploadStore& store) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(store.IncomingFolder()))
      names.push_back(entry.path().filename().string());
    return names;
  }
  std::string root_;
};

TEST_F(UploadStoreFiles, AFileAppearsUnderItsNameOnlyWhenCommitted) {
  auto store = MakeStore();
  Verdict verdict;
  auto file = store->Begin("s1", "B\\x.bin", verdict);
  ASSERT_TRUE(file) << verdict.text;
  const std::string bytes(200000, 'x');
  ASSERT_TRUE(file->Write(bytes.data(), 100000));
  ASSERT_TRUE(file->Write(bytes.data() + 100000, 100000));
  const fs::path final = fs::path(root_) / "s1" / "B" / "x.bin";
  // After both writes the final path still does not exist; the bytes sit only in the incoming
  // piece.
  EXPECT_FALSE(fs::exists(final));
  EXPECT_EQ(file->Commit().code, kVerdictOk);
  EXPECT_EQ(testsupport::ReadFile(final.string()), bytes);
  EXPECT_TRUE(Incoming(*store).empty());

  // A file that is never committed leaves nothing behind, and an older file stays as it was.
  auto broken = store->Begin("s1", "B\\x.bin", verdict);
  ASSERT_TRUE(broken);
  ASSERT_TRUE(broken->Write("half", 4));
  EXPECT_EQ(Incoming(*store).size(), 1u);
  // Destroying the uncommitted file deletes its piece from .incoming and keeps the earlier x.bin
  // unchanged.
  broken.reset();
  EXPECT_TRUE(Incoming(*store).empty());
  EXPECT_EQ(testsupport::ReadFile(final.string()), bytes);
}

TEST_F(UploadStoreFiles, RefusedNamesAndTypesNeverOpenAFile) {
  auto store = MakeStore();
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {{"..\\escape.txt", kVerdictBadName},
                        {"/tmp/escape.txt", kVerdictBadName},
                        {"tool.EXE", kVerdictDeniedType},
                        {"B\\run.exe", kVerdictDeniedType}};
  for (const auto& c : cases) {
    Verdict verdict;
    EXPECT_FALSE(store->Begin("s", c.name, verdict)) << c.name;
    EXPECT_EQ(verdict.code, c.code) << c.name;
    std::uint64_t pending = 0;
    EXPECT_EQ(store->Judge("s", c.name, 1, pending).code, c.code) << c.name;
  }
  EXPECT_TRUE(Incoming(*store).empty());
}

TEST_F(UploadStoreFiles, QuotaStopsAFileWhileItStreamsAndCountsReplacedFiles) {
  auto store = MakeStore(1000);
  Verdict verdict;
  auto first = store->Begin("q", "a.bin", verdict);
  ASSERT_TRUE(first);
  const std::string bytes(700, 'a');
  ASSERT_TRUE(first->Write(bytes.data(), bytes.size()));
  ASSERT_EQ(first->Commit().code, kVerdictOk);

  // 700 used: 400 more do not fit ...
  auto second = store->Begin("q", "b.bin", verdict);
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->Write(bytes.data(), 300));
  // 700 + 300 = 1000 reaches the quota exactly; the next 100 bytes would make 1100, so Write
  // returns false.
  EXPECT_FALSE(second->Write(bytes.data(), 100));
  EXPECT_EQ(second->Commit().code, kVerdictNoSpace);
  second.reset();
  EXPECT_FALSE(fs::exists(fs::path(root_) / "q" / "b.bin"));
  EXPECT_TRUE(Incoming(*store).empty());

  // ... but replacing a.bin by 900 bytes does.
  std::uint64_t pending = 0;
  // Replacing a.bin counts 900 in place of its 700, giving 900, which fits. A new c.bin of 400
  // would give 700 + 400 = 1100 and does not fit.
  EXPECT_EQ(store->Judge("q", "a.bin", 900, pending).code, kVerdictOk);
  EXPECT_EQ(store->Judge("q", "c.bin", 400, pending).code, kVerdictNoSpace);
  auto replacement = store->Begin("q", "a.bin", verdict);
  ASSERT_TRUE(replacement);
  const std::string larger(900, 'b');
  ASSERT_TRUE(replacement->Write(larger.data(), larger.size()));
  EXPECT_EQ(replacement->Commit().code, kVerdictOk);
  EXPECT_EQ(fs::file_size(fs::path(root_) / "q" / "a.bin"), 900u);
  // Another session has its own quota.
  pending = 0;
  // "other" has stored nothing, so 1000 bytes reach its quota exactly and are allowed.
  EXPECT_EQ(store->Judge("other", "a.bin", 1000, pending).code, kVerdictOk);
}

TEST_F(UploadStoreFiles, ASymbolicLinkInsideTheRootCannotCarryAFileOut) {
  auto store = MakeStore();
  const std::string outside = testsupport::MakeTempFolder("outside");
  fs::create_directories(fs::path(root_) / "s");
  fs::create_directory_symlink(outside, fs::path(root_) / "s" / "link");
  Verdict verdict;
  // Begin and Write succeed; the link is caught only at Commit, which returns a code other than
  // OK.
  auto file = store->Begin("s", "link\\x.txt", verdict);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Write("data", 4));
  EXPECT_NE(file->Commit().code, kVerdictOk);
  EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(UploadStoreFiles, PrepareClearsPiecesLeftByAnEarlierRun) {
  {
    auto store = MakeStore();
    // A piece written by hand into the incoming folder stands for one left by an earlier run; the
    // next Prepare must remove it.
    testsupport::WriteFile((store->IncomingFolder() / "1-1.part").string(), "half");
  }
  auto store = MakeStore();
  EXPECT_TRUE(Incoming(*store).empty());
}
