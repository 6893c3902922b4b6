/*
 * Tests the registry store, which keeps keys and values in an SQLite file under the user's config
 * folder and finds them by case-insensitive paths under separate roots. The fixture points
 * XDG_CONFIG_HOME at a fresh folder for each test, so each test starts without a store. Forked
 * children and threads write at once to show that nothing is lost and no call fails. One child
 * holds a write lock to show that writers wait. Damaged or foreign files are moved aside under a
 * "registry.db.damaged-" name while a fresh store takes over. A config folder that cannot be made
 * makes every call fail softly.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/Paths.h"
#include "platform/Registry.h"
#include "tests/support/Sandbox.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;
constexpr RegistryRoot kClasses = RegistryRoot::ClassesRoot;
// Backslashes separate the components of a key path, as in every path below.
const std::string kSettings = "Software\\QUENTO\\Upload\\Settings";

// Points XDG_CONFIG_HOME at a fresh folder for one test and back afterwards, so every test starts
// from an empty store.
class RegistryTest : public ::testing::Test {
 protected:
  // An unset variable is remembered as an empty string, and TearDown sets it to that.
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    oldConfig_ = old ? old : "";
    config_ = testsupport::MakeTempFolder("config");
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override { setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1); }

  // Lists the set-aside copies of the store, meaning the files in the store folder whose names
  // begin with "registry.db.damaged-". The error_code overload makes a missing folder give an
  // empty list instead of throwing.
  std::vector<std::string> DamagedFiles() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& item : fs::directory_iterator(config_ + "/QUENTO", ignored)) {
      const std::string name = item.path().filename().string();
      if (name.rfind("registry.db.damaged-", 0) == 0) names.push_back(item.path().string());
    }
    return names;
  }

  std::string config_;
  std::string oldConfig_;
};

// Runs `body` in a forked child that exits with its answer (0 for success).
pid_t InChild(const std::function<int()>& body) {
  // In the child, _exit ends the process without running atexit handlers or static destructors, so
  // nothing the parent's test framework set up is torn down in the child.
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

int WaitExit(pid_t pid) {
  int status = 0;
  // -1 stands for a failed wait or a child that ended without a normal exit, such as by a signal.
  // It never equals a success code of 0.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

TEST_F(RegistryTest, StoreLivesUnderTheConfigFolder) {
  // After the first write, the store file exists at exactly that path.
  EXPECT_EQ(Registry::StorePath(), UserConfigFolder() + "/QUENTO/registry.db");
  ASSERT_TRUE(Registry::SetDword(kUser, kSettings, "pbs", 1));
  EXPECT_TRUE(fs::is_regular_file(config_ + "/QUENTO/registry.db"));
}

TEST_F(RegistryTest, KeyPathsCompareWithoutCaseAndKeepTheirSpelling) {
  ASSERT_TRUE(Registry::CreateKey(kUser, kSettings));
  struct Case {
    const char* spelling;
  };
  // A key matches in any case, and a trailing, leading or doubled backslash changes nothing.
  const Case cases[] = {{"Software\\QUENTO\\Upload\\Settings"},
                        {"software\\quento\\upload\\settings"},
                        {"SOFTWARE\\Quento\\UPLOAD\\sETTINGS\\"},
                        {"\\Software\\\\QUENTO\\Upload\\Settings"}};
  for (const Case& c : cases) EXPECT_TRUE(Registry::KeyExists(kUser, c.spelling)) << c.spelling;

  // The keys above were made on the way, each spelled as first given.
  EXPECT_EQ(Registry::SubKeys(kUser, ""), std::vector<std::string>{"Software"});
  EXPECT_EQ(Registry::SubKeys(kUser, "software\\quento"), std::vector<std::string>{"Upload"});
  // A later spelling does not rename the key.
  ASSERT_TRUE(Registry::CreateKey(kUser, "SOFTWARE\\quento\\upload\\settings\\Extra"));
  EXPECT_EQ(Registry::SubKeys(kUser, "Software\\QUENTO\\Upload\\Settings"),
            std::vector<std::string>{"Extra"});
  EXPECT_EQ(Registry::SubKeys(kUser, "Software"), std::vector<std::string>{"QUENTO"});

  // "Setting" is a prefix of "Settings" yet does not match, because whole components are compared.
  EXPECT_FALSE(Registry::KeyExists(kUser, "Software\\QUENTO\\Upload\\Setting"));
  EXPECT_FALSE(Registry::KeyExists(kClasses, kSettings)) << "the roots are separate";
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndBytes) {
  struct Case {
    const char* name;
    bool isText;
    std::string text;
    uint32_t number;
  };
  // The dwords reach the top value 0xFFFFFFFF. The texts include the key's default value,
  // non-ASCII letters, quotes, an empty string, and five bytes holding a NUL and CR LF, all of
  // which must come back intact.
  const Case cases[] = {
      {"pbs", false, "", 56600},
      {"sizeType", false, "", 0},
      {"big", false, "", 0xFFFFFFFFu},
      {"", true, "1,1,2,5", 0},  // the key's default value
      {"path", true, "/home/jörg/Bilder/Ä \"x\".jpg", 0},
      {"empty", true, "", 0},
      {"binary", true, std::string("a\0b\r\n", 5), 0},
  };
  for (const Case& c : cases) {
    if (c.isText)
      ASSERT_TRUE(Registry::SetString(kUser, kSettings, c.name, c.text)) << c.name;
    else
      ASSERT_TRUE(Registry::SetDword(kUser, kSettings, c.name, c.number)) << c.name;
  }
  for (const Case& c : cases) {
    if (c.isText) {
      EXPECT_EQ(Registry::GetString(kUser, kSettings, c.name), c.text) << c.name;
      // Reading a value as the other type answers nullopt rather than converting it.
      EXPECT_EQ(Registry::GetDword(kUser, kSettings, c.name), std::nullopt) << c.name;
    } else {
      EXPECT_EQ(Registry::GetDword(kUser, kSettings, c.name), c.number) << c.name;
      EXPECT_EQ(Registry::GetString(kUser, kSettings, c.name), std::nullopt) << c.name;
    }
  }
  // Names compare without case, keep the first spelling, and a write may change the type.
  EXPECT_EQ(Registry::GetDword(kUser, "software\\quento\\upload\\settings", "PBS"), 56600u);
  // Writing a string under another spelling replaces the dword. Afterwards only the string reads,
  // and ValueNames keeps the first spelling, "sizeType".
  ASSERT_TRUE(Registry::SetString(kUser, kSettings, "SIZETYPE", "2"));
  EXPECT_EQ(Registry::GetString(kUser, kSettings, "sizetype"), "2");
  EXPECT_EQ(Registry::GetDword(kUser, kSettings, "sizeType"), std::nullopt);
  const std::vector<std::string> expected = {"", "big", "binary", "empty", "path", "pbs", "sizeType"};
  // The names come back in ascending order, with the default value's empty name first.
  EXPECT_EQ(Registry::ValueNames(kUser, kSettings), expected);

  EXPECT_EQ(Registry::GetDword(kUser, kSettings, "missing"), std::nullopt);
  EXPECT_EQ(Registry::GetString(kUser, "Software\\Nowhere", "pbs"), std::nullopt);
  // The same path under ClassesRoot is another root, so nothing is found there.
  EXPECT_EQ(Registry::GetString(kClasses, kSettings, "path"), std::nullopt);

  EXPECT_TRUE(Registry::DeleteValue(kUser, kSettings, "PATH"));
  // Deleting a value that is already gone answers false.
  EXPECT_FALSE(Registry::DeleteValue(kUser, kSettings, "path"));
  EXPECT_EQ(Registry::GetString(kUser, kSettings, "path"), std::nullopt);
}

TEST_F(RegistryTest, DeletingAKeyTakesItsSubtreeAndNothingBeside) {
  const std::string bitmaps = kSettings + "\\PixwerkNg\\Bitmaps";
  ASSERT_TRUE(Registry::SetString(kUser, bitmaps + "\\Top", "file", "a.bmp"));
  ASSERT_TRUE(Registry::SetString(kUser, bitmaps, "count", "1"));
  // This sibling's name begins with the deleted key's name. It must survive, which shows that
  // deletion stops at component boundaries.
  ASSERT_TRUE(Registry::SetDword(kUser, kSettings + "\\PixwerkNgOld", "keep", 1));  // same prefix
  ASSERT_TRUE(Registry::SetDword(kUser, kSettings, "pbs", 2));
  ASSERT_TRUE(Registry::SetString(kClasses, "CLSID\\{X}\\InstalledVersion", "", "1,1,2,5"));

  // Deletion matches the key path without case, as lookups do.
  EXPECT_TRUE(Registry::DeleteKey(kUser, "software\\quento\\upload\\settings\\PIXWERKNG"));
  EXPECT_FALSE(Registry::KeyExists(kUser, kSettings + "\\PixwerkNg"));
  EXPECT_FALSE(Registry::KeyExists(kUser, bitmaps + "\\Top"));
  EXPECT_EQ(Registry::GetString(kUser, bitmaps + "\\Top", "file"), std::nullopt);
  EXPECT_EQ(Registry::GetString(kUser, bitmaps, "count"), std::nullopt);

  EXPECT_EQ(Registry::GetDword(kUser, kSettings + "\\PixwerkNgOld", "keep"), 1u);
  EXPECT_EQ(Registry::GetDword(kUser, kSettings, "pbs"), 2u);
  EXPECT_EQ(Registry::SubKeys(kUser, kSettings), std::vector<std::string>{"PixwerkNgOld"});
  // The other root's value is untouched, and it still reads back with a differently cased path.
  EXPECT_EQ(Registry::GetString(kClasses, "clsid\\{x}\\installedversion", ""), "1,1,2,5");

  EXPECT_FALSE(Registry::DeleteKey(kUser, kSettings + "\\PixwerkNg")) << "already gone";
  // An empty path names the root itself, which DeleteKey refuses.
  EXPECT_FALSE(Registry::DeleteKey(kUser, "")) << "a root is never deleted";
  // A top-level key can be deleted, which leaves the root empty.
  EXPECT_TRUE(Registry::DeleteKey(kClasses, "CLSID"));
  EXPECT_TRUE(Registry::SubKeys(kClasses, "").empty());
}

TEST_F(RegistryTest, ValuesOutliveTheProcessThatWroteThem) {
  const pid_t writer = InChild([] {
    // The child answers 0 only when its write succeeded. The parent reads the value with its own
    // connection after the child has exited.
    return Registry::SetString(kUser, kSettings, "showPreview", "1") ? 0 : 1;
  });
  ASSERT_EQ(WaitExit(writer), 0);
  EXPECT_EQ(Registry::GetString(kUser, kSettings, "showPreview"), "1");
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kValues = 60;
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  // Both writers wait on the pipe, so they really write at the same time.
  auto writer = [&](int id) {
    return InChild([&, id] {
      // Each child closes its copy of the write end. If the parent then closed its own without
      // writing, read would return 0 and the child would answer 2 instead of waiting forever.
      close(start[1]);
      char go;
      if (read(start[0], &go, 1) != 1) return 2;
      const std::string own = kSettings + "\\Writer" + std::to_string(id);
      for (int i = 0; i < kValues; ++i) {
        // Each text is padded with 200 copies of a letter that differs per writer, which makes the
        // values larger.
        const std::string text = "writer " + std::to_string(id) + " value " + std::to_string(i) +
                                 std::string(200, static_cast<char>('a' + id));
        if (!Registry::SetString(kUser, kSettings + "\\Shared", "w" + std::to_string(id) + "-" +
                                                                     std::to_string(i), text))
          return 1;
        if (!Registry::SetDword(kUser, own, "n" + std::to_string(i), static_cast<uint32_t>(i * 7 + id)))
          return 1;
      }
      return 0;
    });
  };
  const pid_t first = writer(0);
  const pid_t second = writer(1);
  close(start[0]);
  // One byte per writer, so each child's one-byte read releases exactly that child.
  ASSERT_EQ(write(start[1], "gg", 2), 2);
  close(start[1]);
  ASSERT_EQ(WaitExit(first), 0);
  ASSERT_EQ(WaitExit(second), 0);

  // 2 writers times 60 values give 120 distinct names under Shared.
  EXPECT_EQ(Registry::ValueNames(kUser, kSettings + "\\Shared").size(), 2u * kValues);
  for (int id = 0; id < 2; ++id) {
    const std::string own = kSettings + "\\Writer" + std::to_string(id);
    for (int i = 0; i < kValues; ++i) {
      const std::string text = "writer " + std::to_string(id) + " value " + std::to_string(i) +
                               std::string(200, static_cast<char>('a' + id));
      ASSERT_EQ(Registry::GetString(kUser, kSettings + "\\Shared",
                                    "w" + std::to_string(id) + "-" + std::to_string(i)),
                text);
      // For example, writer 1's value n3 must read 3 × 7 + 1 = 22.
      ASSERT_EQ(Registry::GetDword(kUser, own, "n" + std::to_string(i)),
                static_cast<uint32_t>(i * 7 + id));
    }
  }
  // No store may have been set aside as damaged during the race.
  EXPECT_TRUE(DamagedFiles().empty());
}

// Eight processes in tight write loops: a process that keeps losing the store to the others must
// still get its turn, however long the others keep writing.
TEST_F(RegistryTest, EightProcessesWritingAtOnceAllSucceed) {
  constexpr int kWriters = 8;
  constexpr int kRounds = 200;
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  // Every writer opens its own connection (a forked child never uses its parent's), waits on the
  // pipe so all start together, and answers 1 when any call failed.
  std::vector<pid_t> writers;
  for (int id = 0; id < kWriters; ++id) {
    writers.push_back(InChild([&, id] {
      close(start[1]);
      char go;
      if (read(start[0], &go, 1) != 1) return 2;
      const std::string own = kSettings + "\\Writer" + std::to_string(id);
      int failed = 0;
      for (int i = 0; i < kRounds; ++i) {
        const std::string shared = "w" + std::to_string(id) + "-" + std::to_string(i);
        const std::string name = "n" + std::to_string(i);
        const auto value = static_cast<uint32_t>(i);
        const std::string text(300, static_cast<char>('a' + id));
        failed += !Registry::SetString(kUser, kSettings + "\\Shared", shared, text);
        failed += !Registry::SetDword(kUser, own, name, value);
        // i % 4 cycles through Sub0 to Sub3, so CreateKey on a key that already exists must also
        // succeed.
        failed += !Registry::CreateKey(kUser, own + "\\Sub" + std::to_string(i % 4));
        // Each write is read back at once, so a write reported as done but then lost counts as a
        // failure.
        failed += Registry::GetDword(kUser, own, name) != value;
        // Every tenth round, with i = 9, 19 and so on, deletes that round's dword. Each writer
        // therefore keeps 200 − 20 = 180 values.
        if (i % 10 == 9) failed += !Registry::DeleteValue(kUser, own, name);
      }
      return failed == 0 ? 0 : 1;
    }));
  }
  close(start[0]);
  // Eight 'g' bytes, one for each writer's read.
  ASSERT_EQ(write(start[1], std::string(kWriters, 'g').data(), kWriters), kWriters);
  close(start[1]);
  for (int id = 0; id < kWriters; ++id) EXPECT_EQ(WaitExit(writers[id]), 0) << "writer " << id;

  // 8 writers times 200 rounds give 1600 shared names, each written once.
  EXPECT_EQ(Registry::ValueNames(kUser, kSettings + "\\Shared").size(),
            static_cast<size_t>(kWriters * kRounds));
  for (int id = 0; id < kWriters; ++id) {
    const std::string own = kSettings + "\\Writer" + std::to_string(id);
    EXPECT_EQ(Registry::ValueNames(kUser, own).size(), static_cast<size_t>(kRounds - kRounds / 10));
    // Only Sub0 to Sub3 exist, however often they were created.
    EXPECT_EQ(Registry::SubKeys(kUser, own).size(), 4u);
  }
  EXPECT_TRUE(DamagedFiles().empty());
}

// Another process holding the store in a write for longer than SQLite's usual waiting (a
// process descheduled, or one of many writers ahead in line) delays a write, never fails it.
TEST_F(RegistryTest, AWriteWaitsForAProcessHoldingTheStore) {
  // This first write creates the store, so the holder opens an existing one rather than making an
  // empty file.
  ASSERT_TRUE(Registry::SetDword(kUser, kSettings, "pbs", 1));
  int holding[2];
  ASSERT_EQ(pipe(holding), 0);
  // The holder is a process of its own with its own connection: SQLite keeps a process's locks
  // in memory that a forked child would inherit.
  const pid_t holder = InChild([&] {
    close(holding[0]);
    sqlite3* db = nullptr;
    // BEGIN IMMEDIATE takes the write lock at once and holds it until COMMIT.
    if (sqlite3_open(Registry::StorePath().c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
      return 1;
    // The parent is signalled only once the lock is held, so its write is sure to meet the lock.
    if (write(holding[1], "h", 1) != 1) return 2;
    // The parent's SetDword must keep waiting through this whole sleep and still succeed.
    std::this_thread::sleep_for(std::chrono::seconds(17));
    const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The holder answers 3 if its own commit fails, so the parent's wait must not have broken the
    // holder's transaction either.
    return rc == SQLITE_OK ? 0 : 3;
  });
  close(holding[1]);
  char go;
  ASSERT_EQ(read(holding[0], &go, 1), 1);
  close(holding[0]);
  EXPECT_TRUE(Registry::SetDword(kUser, kSettings, "pbs", 2));
  EXPECT_EQ(WaitExit(holder), 0);
  EXPECT_EQ(Registry::GetDword(kUser, kSettings, "pbs"), 2u);
}

TEST_F(RegistryTest, ThreadsOfOneProcessShareTheStore) {
  constexpr int kValues = 40;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int id = 0; id < 3; ++id)
    threads.emplace_back([id, &failures] {
      for (int i = 0; i < kValues; ++i) {
        if (!Registry::SetDword(kUser, kSettings, "t" + std::to_string(id) + "-" + std::to_string(i),
                                static_cast<uint32_t>(i)))
          ++failures;
        (void)Registry::SubKeys(kUser, kSettings);
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(Registry::ValueNames(kUser, kSettings).size(), 3u * kValues);
}

TEST_F(RegistryTest, ADamagedStoreIsSetAsideAndDefaultsFollow) {
  ASSERT_TRUE(Registry::SetDword(kUser, kSettings, "pbs", 777));
  const std::string store = Registry::StorePath();
  const std::string good = testsupport::ReadFile(store);
  // The good store must be longer than 1024 bytes, so the third case has something past that point
  // to overwrite.
  ASSERT_GT(good.size(), 1024u);

  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string zeroedPages = good;
  // Every byte from offset 1024 on is overwritten, and the start of the file is kept as written.
  for (size_t i = 1024; i < zeroedPages.size(); ++i) zeroedPages[i] = static_cast<char>(0xA5);
  const Case cases[] = {
      {"text that is no database", std::string(4096, 'x')},
      {"a database cut short", good.substr(0, good.size() / 2)},
      {"pages overwritten", zeroedPages},
  };
  size_t setAside = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round writes 777 first, so a working store exists again before the next damage arrives.
    ASSERT_TRUE(Registry::SetDword(kUser, kSettings, "pbs", 777));
    // The damage arrives as a new file, the way a crashed writer or a stray copy leaves it.
    ASSERT_TRUE(testsupport::WriteFile(store + ".tmp", c.bytes));
    // The rename replaces the store's directory entry in one step with the damaged file.
    ASSERT_EQ(std::rename((store + ".tmp").c_str(), store.c_str()), 0);

    EXPECT_EQ(Registry::GetDword(kUser, kSettings, "pbs"), std::nullopt) << "defaults after";
    EXPECT_FALSE(Registry::KeyExists(kUser, kSettings));
    const std::vector<std::string> damaged = DamagedFiles();
    // Set-aside files pile up across cases, so the count grows by one each round, and the kept
    // bytes may be in any of those files.
    ASSERT_EQ(damaged.size(), ++setAside);
    bool kept = false;
    for (const std::string& path : damaged) kept = kept || testsupport::ReadFile(path) == c.bytes;
    EXPECT_TRUE(kept) << "the damaged file is kept, byte for byte";
    // The fresh store works at once.
    ASSERT_TRUE(Registry::SetDword(kUser, kSettings, "pbs", 5));
    EXPECT_EQ(Registry::GetDword(kUser, kSettings, "pbs"), 5u);
  }
}

// A sound SQLite file that is not a store of ours (another program's tables, tables of our
// names laid out otherwise, an object that changes what a write does) is set aside like a
// damaged one, and a fresh store works at once.
TEST_F(RegistryTest, AStoreWithForeignTablesIsSetAside) {
  struct Case {
    const char* what;
    const char* sql;
  };
  // The cases are tables named keys and vals with other columns, the right columns without their
  // primary keys, one unrelated table, and a trigger that aborts every insert into keys.
  const Case cases[] = {
      {"tables of our names with other columns",
       "CREATE TABLE keys(id INTEGER PRIMARY KEY, path TEXT);"
       "CREATE TABLE vals(id INTEGER PRIMARY KEY, value BLOB);"
       "INSERT INTO keys(path) VALUES('Software');"},
      {"our columns without their keys",
       "CREATE TABLE keys(root INTEGER, lpath TEXT, lparent TEXT, name TEXT);"
       "CREATE TABLE vals(root INTEGER, lpath TEXT, lname TEXT, name TEXT, type INTEGER,"
       " data BLOB);"},
      {"another program's settings",
       "CREATE TABLE settings(name TEXT PRIMARY KEY, value TEXT);"
       "INSERT INTO settings VALUES('colour', 'blue');"},
      {"our tables with a trigger that refuses writes",
       "CREATE TABLE keys(root INTEGER NOT NULL, lpath TEXT NOT NULL, lparent TEXT NOT NULL,"
       " name TEXT NOT NULL, PRIMARY KEY(root, lpath)) WITHOUT ROWID;"
       "CREATE TRIGGER no_keys BEFORE INSERT ON keys BEGIN SELECT RAISE(ABORT, 'read only'); END;"},
  };
  const std::string store = Registry::StorePath();
  size_t setAside = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Registry::SetDword(kUser, kSettings, "pbs", 777));
    const std::string made = config_ + "/foreign.db";
    // Removes the previous case's file, so sqlite3_open starts from an empty database.
    fs::remove(made);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(made.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    const std::string bytes = testsupport::ReadFile(made);
    // The foreign file replaces the working store in one rename, after its bytes were read for the
    // later comparison.
    ASSERT_EQ(std::rename(made.c_str(), store.c_str()), 0);

    EXPECT_EQ(Registry::GetDword(kUser, kSettings, "pbs"), std::nullopt);
    const std::vector<std::string> damaged = DamagedFiles();
    ASSERT_EQ(damaged.size(), ++setAside);
    bool kept = false;
    for (const std::string& path : damaged) kept = kept || testsupport::ReadFile(path) == bytes;
    EXPECT_TRUE(kept) << "the foreign file is kept, byte for byte";
    ASSERT_TRUE(Registry::SetDword(kUser, kSettings, "pbs", 5));
    EXPECT_EQ(Registry::GetDword(kUser, kSettings, "pbs"), 5u);
    // A write under the other root checks that the fresh store serves ClassesRoot too.
    ASSERT_TRUE(Registry::SetString(kClasses, "UPLOAD.UploadCtrl.1\\CLSID", "", "{x}"));
    EXPECT_EQ(Registry::GetString(kClasses, "UPLOAD.UploadCtrl.1\\CLSID", ""), "{x}");
  }
}

TEST_F(RegistryTest, ADamagedStoreFoundByAnotherProcessIsSetAsideOnce) {
  ASSERT_TRUE(Registry::SetDword(kUser, kSettings, "pbs", 777));
  const std::string store = Registry::StorePath();
  // Overwrites the store in place with 8192 bytes that form no database, unlike the rename cases
  // above.
  ASSERT_TRUE(testsupport::WriteFile(store, std::string(8192, '\x7f')));
  const pid_t child = InChild([] {
    // The child must find no value, set the file aside and then write 9. Any other outcome answers
    // 1.
    if (Registry::GetDword(kUser, kSettings, "pbs")) return 1;
    return Registry::SetDword(kUser, kSettings, "pbs", 9) ? 0 : 1;
  });
  ASSERT_EQ(WaitExit(child), 0);
  // This process still held the old file; it follows the fresh one and keeps it.
  EXPECT_EQ(Registry::GetDword(kUser, kSettings, "pbs"), 9u);
  // Exactly one copy was set aside, the one the child made.
  EXPECT_EQ(DamagedFiles().size(), 1u);
}

TEST_F(RegistryTest, AConfigFolderThatCannotBeMadeFailsSoftly) {
  // A plain file where the folder should be: no user, root included, can create below it.
  const std::string blocker = config_ + "/blocker";
  ASSERT_TRUE(testsupport::WriteFile(blocker, "not a folder"));
  std::vector<std::string> configs = {blocker, blocker + "/deeper"};
  // Root is not held back by permission bits, so the read-only folder case only runs for other
  // users.
  if (geteuid() != 0) {
    const std::string locked = config_ + "/locked";
    fs::create_directories(locked);
    // 0500 leaves the owner read and search rights but no write, so no store folder can be made
    // inside.
    chmod(locked.c_str(), 0500);
    configs.push_back(locked);
  }
  for (const std::string& config : configs) {
    SCOPED_TRACE(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Every call must fail softly, answering false, nullopt or an empty list.
    EXPECT_FALSE(Registry::CreateKey(kUser, kSettings));
    EXPECT_FALSE(Registry::SetString(kUser, kSettings, "a", "b"));
    EXPECT_FALSE(Registry::SetDword(kUser, kSettings, "pbs", 1));
    EXPECT_EQ(Registry::GetDword(kUser, kSettings, "pbs"), std::nullopt);
    EXPECT_EQ(Registry::GetString(kUser, kSettings, "a"), std::nullopt);
    EXPECT_FALSE(Registry::KeyExists(kUser, kSettings));
    EXPECT_FALSE(Registry::DeleteKey(kUser, kSettings));
    EXPECT_FALSE(Registry::DeleteValue(kUser, kSettings, "a"));
    EXPECT_TRUE(Registry::SubKeys(kUser, "").empty());
    EXPECT_TRUE(Registry::ValueNames(kUser, kSettings).empty());
  }
  // Write permission is given back before that folder is touched again.
  chmod((config_ + "/locked").c_str(), 0700);
  // Once the folder can be made again, the store works.
  setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  EXPECT_TRUE(Registry::SetDword(kUser, kSettings, "pbs", 1));
  EXPECT_EQ(Registry::GetDword(kUser, kSettings, "pbs"), 1u);
}
