#include "platform/Registry.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "platform/Paths.h"

namespace platform {
namespace {

constexpr const char* kStoreFolder = "/QUENTO";
constexpr const char* kStoreName = "/registry.db";
// How long one call waits for other processes' writes before it gives up. A write holds the
// store for a few milliseconds, so contention never spends it; a process stopped while holding
// the store does. The store keeps SQLite's rollback journal: a WAL file lives beside the store
// as long as any process has it open, and would be played into a store file replaced under it.
constexpr auto kBusyBudget = std::chrono::seconds(60);
constexpr int kTypeString = 1;  // as the system's registry numbers its value types
constexpr int kTypeDword = 4;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " root INTEGER NOT NULL, lpath TEXT NOT NULL, lparent TEXT NOT NULL, name TEXT NOT NULL,"
    " PRIMARY KEY(root, lpath)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(root, lparent);"
    "CREATE TABLE IF NOT EXISTS vals("
    " root INTEGER NOT NULL, lpath TEXT NOT NULL, lname TEXT NOT NULL, name TEXT NOT NULL,"
    " type INTEGER NOT NULL, data BLOB,"
    " PRIMARY KEY(root, lpath, lname)) WITHOUT ROWID;";

// A key path cut into its names; empty names (leading, trailing or doubled "\\") are dropped.
struct KeyPath {
  std::vector<std::string> names;
  std::string Path(size_t count) const {
    std::string path;
    for (size_t i = 0; i < count; ++i) {
      if (i) path += '\\';
      path += names[i];
    }
    return path;
  }
};

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

KeyPath SplitKey(const std::string& key) {
  KeyPath path;
  std::string name;
  for (char c : key) {
    if (c == '\\') {
      if (!name.empty()) path.names.push_back(name);
      name.clear();
    } else {
      name += c;
    }
  }
  if (!name.empty()) path.names.push_back(name);
  return path;
}

// A store file that is not ours (a sound SQLite file with other tables) answers this, and is
// set aside like a damaged one.
constexpr int kForeignStore = SQLITE_NOTADB;

bool IsDamage(int rc) {
  rc &= 0xFF;
  return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

bool IsBusy(int rc) {
  rc &= 0xFF;
  return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// Waits a few milliseconds, a random share of them, so that processes waiting for one another
// do not wake in step.
void BackOff(int attempt) {
  // Seeded per process and thread; a forked child seeds afresh instead of repeating its parent's
  // waits.
  thread_local std::minstd_rand random;
  thread_local pid_t seededFor = 0;
  if (seededFor != getpid()) {
    seededFor = getpid();
    random.seed(static_cast<unsigned>(seededFor) ^
                static_cast<unsigned>(std::hash<std::thread::id>()(std::this_thread::get_id())));
  }
  const int ceiling = std::min(1 + attempt, 8);
  std::this_thread::sleep_for(std::chrono::microseconds(
      std::uniform_int_distribution<int>(200, ceiling * 1000)(random)));
}

// SQLite's own waiting grows to 100 ms between tries, so a process can lose the store to busier
// writers again and again; short random waits give every waiter its turn. Answers 0 (give up)
// once the budget is spent.
int WaitForStore(void*, int attempt) {
  thread_local std::chrono::steady_clock::time_point started;
  if (attempt == 0) started = std::chrono::steady_clock::now();
  if (std::chrono::steady_clock::now() - started > kBusyBudget) return 0;
  BackOff(attempt);
  return 1;
}

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int Prepared() const { return rc_; }
  Statement& Bind(int index, int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
  }
  Statement& Bind(int index, const std::string& text) {
    if (stmt_) sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int index, const std::string& bytes) {
    if (stmt_) sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  int Step() { return stmt_ ? sqlite3_step(stmt_) : rc_; }
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Bytes(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// The process's connection to the store file. Reopened when the file was replaced (another
// process set a damaged one aside), when XDG_CONFIG_HOME points elsewhere, and in a forked child,
// which must not use its parent's connection.
struct Connection {
  sqlite3* db = nullptr;
  std::string path;
  pid_t pid = 0;
  dev_t device = 0;
  ino_t inode = 0;
};

std::mutex& StoreLock() {
  static std::mutex lock;
  return lock;
}

Connection& Current() {
  static auto* connection = new Connection();  // outlives static destructors
  return *connection;
}

std::string StoreFolderPath() { return UserConfigFolder() + kStoreFolder; }

void Drop(Connection& connection) {
  // A connection inherited over fork() is abandoned, not closed: closing it in the child could
  // disturb the parent's locks on the file.
  if (connection.db && connection.pid == getpid()) sqlite3_close_v2(connection.db);
  connection = Connection();
}

std::string DamagedName(const std::string& path) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
  std::string base = path + ".damaged-" + stamp;
  std::string name = base;
  std::error_code ignored;
  for (int i = 1; std::filesystem::exists(name, ignored); ++i) name = base + "-" + std::to_string(i);
  return name;
}

// Renames a damaged store file (and its journal, which must never be played into the fresh file)
// out of the way. Processes that find the damage at once take turns on a lock file, and a file
// that is no longer the one found damaged (another process already replaced it) stays.
void SetAside(const std::string& path, dev_t device, ino_t inode) {
  const std::string lockPath = path + ".lock";
  const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd >= 0) {
    while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  struct stat now {};
  if (::stat(path.c_str(), &now) == 0 && now.st_dev == device && now.st_ino == inode) {
    const std::string aside = DamagedName(path);
    if (::rename(path.c_str(), aside.c_str()) == 0) {
      for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string side = path + suffix;
        if (::access(side.c_str(), F_OK) == 0) ::rename(side.c_str(), (aside + suffix).c_str());
      }
    }
  }
  if (lockFd >= 0) ::close(lockFd);  // releases the flock
}

// The schema objects of a store (type, name, SQL as SQLite keeps it), SQLite's own left out.
using SchemaObjects = std::vector<std::array<std::string, 3>>;

int ReadSchema(sqlite3* db, SchemaObjects& objects) {
  Statement query(db,
                  "SELECT type, name, sql FROM sqlite_master"
                  " WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type, name");
  int rc;
  while ((rc = query.Step()) == SQLITE_ROW)
    objects.push_back({query.Bytes(0), query.Bytes(1), query.Bytes(2)});
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Our own schema as SQLite keeps it, made once in memory.
const SchemaObjects& OwnSchema() {
  static const SchemaObjects objects = [] {
    SchemaObjects made;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK)
      ReadSchema(db, made);
    sqlite3_close_v2(db);
    return made;
  }();
  return objects;
}

// A store is ours when every object in it is one of ours, exactly as we make it; an empty file
// is a store that has not been written yet. Another program's tables, tables of our names laid
// out otherwise, or a trigger or view beside ours would make every write fail or change what it
// does.
int CheckOwnSchema(sqlite3* db) {
  SchemaObjects found;
  const int rc = ReadSchema(db, found);
  if (rc != SQLITE_OK) return rc;
  const SchemaObjects& own = OwnSchema();
  if (own.empty()) return SQLITE_ERROR;
  for (const auto& object : found) {
    if (std::find(own.begin(), own.end(), object) == own.end()) return kForeignStore;
  }
  return SQLITE_OK;
}

// Opens the file, checks it and makes sure the tables are there. Answers the SQLite result; on
// success `connection` is ready.
int OpenChecked(const std::string& path, Connection& connection) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);
    return rc;
  }
  sqlite3_extended_result_codes(db, 0);
  sqlite3_busy_handler(db, WaitForStore, nullptr);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    sqlite3_close_v2(db);
    return SQLITE_CANTOPEN;
  }
  {
    Statement check(db, "PRAGMA quick_check(1)");
    rc = check.Prepared();
    if (rc == SQLITE_OK) {
      rc = check.Step();
      if (rc == SQLITE_ROW) rc = check.Bytes(0) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
    }
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
      rc = CheckOwnSchema(db);
      if (rc == SQLITE_OK) rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);
    if (IsDamage(rc)) SetAside(path, info.st_dev, info.st_ino);
    return rc;
  }
  connection = Connection{db, path, getpid(), info.st_dev, info.st_ino};
  return SQLITE_OK;
}

// The open connection for the current store path, or nullptr with the SQLite result when the
// store cannot be used.
sqlite3* Open(int& rc) {
  Connection& connection = Current();
  const std::string folder = StoreFolderPath();
  const std::string path = folder + kStoreName;
  rc = SQLITE_OK;
  if (connection.db && connection.pid == getpid() && connection.path == path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && info.st_dev == connection.device &&
        info.st_ino == connection.inode)
      return connection.db;
  }
  Drop(connection);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error && !std::filesystem::is_directory(folder, error)) {
    rc = SQLITE_CANTOPEN;
    return nullptr;
  }
  rc = OpenChecked(path, connection);
  if (IsDamage(rc)) rc = OpenChecked(path, connection);  // the damaged file has been set aside
  return rc == SQLITE_OK ? connection.db : nullptr;
}

// Runs one operation on the store under the process lock. An operation that meets a damaged or
// foreign file sets it aside and runs once more on a fresh one; one that still finds the store
// busy after waiting (SQLite answers busy at once where waiting could deadlock) runs again after
// a short random wait, within the same budget; any other failure answers `fallback`.
template <typename T>
T Run(T fallback, const std::function<int(sqlite3*, T&)>& operation) {
  std::lock_guard<std::mutex> guard(StoreLock());
  const auto started = std::chrono::steady_clock::now();
  int setAside = 0;
  for (int attempt = 0;; ++attempt) {
    int rc = SQLITE_OK;
    sqlite3* db = Open(rc);
    T result = fallback;
    if (db) {
      rc = operation(db, result);
      if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      if (rc == SQLITE_OK || rc == SQLITE_DONE) return result;
    }
    if (IsBusy(rc) && std::chrono::steady_clock::now() - started < kBusyBudget) {
      BackOff(attempt);
      continue;
    }
    if (!db || !IsDamage(rc) || ++setAside == 2) return fallback;
    Connection& connection = Current();
    const std::string path = connection.path;
    const dev_t device = connection.device;
    const ino_t inode = connection.inode;
    Drop(connection);
    SetAside(path, device, inode);
  }
}

// Runs `body` inside BEGIN IMMEDIATE ... COMMIT, so that concurrent writers from other processes
// wait for each other instead of interleaving.
int InWriteTransaction(sqlite3* db, const std::function<int()>& body) {
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = body();
  if (rc == SQLITE_OK || rc == SQLITE_DONE) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return rc;
}

// Inserts the key and every key above it that is missing.
int EnsureKey(sqlite3* db, RegistryRoot root, const KeyPath& key) {
  for (size_t depth = 1; depth <= key.names.size(); ++depth) {
    Statement insert(db, "INSERT OR IGNORE INTO keys(root, lpath, lparent, name) VALUES(?,?,?,?)");
    insert.Bind(1, static_cast<int64_t>(root))
        .Bind(2, Lower(key.Path(depth)))
        .Bind(3, Lower(key.Path(depth - 1)))
        .Bind(4, key.names[depth - 1]);
    const int rc = insert.Step();
    if (rc != SQLITE_DONE) return rc;
  }
  return SQLITE_OK;
}

int KeyPresent(sqlite3* db, RegistryRoot root, const std::string& lowerPath, bool& present) {
  if (lowerPath.empty()) {  // the root itself
    present = true;
    return SQLITE_OK;
  }
  Statement query(db, "SELECT 1 FROM keys WHERE root = ? AND lpath = ?");
  query.Bind(1, static_cast<int64_t>(root)).Bind(2, lowerPath);
  const int rc = query.Step();
  present = rc == SQLITE_ROW;
  return rc == SQLITE_ROW ? SQLITE_OK : rc;
}

bool SetValue(RegistryRoot root, const std::string& key, const std::string& name, int type,
              const std::function<void(Statement&)>& bindData) {
  const KeyPath path = SplitKey(key);
  return Run<bool>(false, [&](sqlite3* db, bool& done) {
    const int rc = InWriteTransaction(db, [&] {
      int step = EnsureKey(db, root, path);
      if (step != SQLITE_OK) return step;
      Statement upsert(db,
                       "INSERT INTO vals(root, lpath, lname, name, type, data) VALUES(?,?,?,?,?,?)"
                       " ON CONFLICT(root, lpath, lname) DO UPDATE SET"
                       " type = excluded.type, data = excluded.data");
      upsert.Bind(1, static_cast<int64_t>(root))
          .Bind(2, Lower(path.Path(path.names.size())))
          .Bind(3, Lower(name))
          .Bind(4, name)
          .Bind(5, static_cast<int64_t>(type));
      bindData(upsert);
      return upsert.Step();
    });
    done = rc == SQLITE_OK;
    return rc;
  });
}

// Reads one value: its type and stored bytes or number.
struct StoredValue {
  bool found = false;
  int type = 0;
  std::string bytes;
  int64_t number = 0;
};

StoredValue GetValue(RegistryRoot root, const std::string& key, const std::string& name) {
  const KeyPath path = SplitKey(key);
  return Run<StoredValue>(StoredValue{}, [&](sqlite3* db, StoredValue& value) {
    Statement query(db, "SELECT type, data FROM vals WHERE root = ? AND lpath = ? AND lname = ?");
    query.Bind(1, static_cast<int64_t>(root))
        .Bind(2, Lower(path.Path(path.names.size())))
        .Bind(3, Lower(name));
    const int rc = query.Step();
    if (rc != SQLITE_ROW) return rc;
    value.found = true;
    value.type = static_cast<int>(query.Int(0));
    if (value.type == kTypeDword)
      value.number = query.Int(1);
    else
      value.bytes = query.Bytes(1);
    return SQLITE_OK;
  });
}

std::vector<std::string> Names(const char* sql, RegistryRoot root, const std::string& key) {
  const KeyPath path = SplitKey(key);
  return Run<std::vector<std::string>>({}, [&](sqlite3* db, std::vector<std::string>& names) {
    Statement query(db, sql);
    query.Bind(1, static_cast<int64_t>(root)).Bind(2, Lower(path.Path(path.names.size())));
    int rc;
    while ((rc = query.Step()) == SQLITE_ROW) names.push_back(query.Bytes(0));
    return rc;
  });
}

}  // namespace

bool Registry::CreateKey(RegistryRoot root, const std::string& key) {
  const KeyPath path = SplitKey(key);
  return Run<bool>(false, [&](sqlite3* db, bool& done) {
    const int rc = InWriteTransaction(db, [&] { return EnsureKey(db, root, path); });
    done = rc == SQLITE_OK;
    return rc;
  });
}

bool Registry::KeyExists(RegistryRoot root, const std::string& key) {
  const KeyPath path = SplitKey(key);
  return Run<bool>(false, [&](sqlite3* db, bool& present) {
    return KeyPresent(db, root, Lower(path.Path(path.names.size())), present);
  });
}

bool Registry::DeleteKey(RegistryRoot root, const std::string& key) {
  const KeyPath path = SplitKey(key);
  if (path.names.empty()) return false;  // a root cannot be deleted
  const std::string lower = Lower(path.Path(path.names.size()));
  // Every key below sorts between "path\" and "path]" ("]" follows "\" in byte order).
  const std::string below = lower + '\\';
  const std::string after = lower + ']';
  return Run<bool>(false, [&](sqlite3* db, bool& deleted) {
    const int rc = InWriteTransaction(db, [&] {
      bool present = false;
      int step = KeyPresent(db, root, lower, present);
      if (step != SQLITE_OK) return step;
      if (!present) return SQLITE_OK;
      for (const char* sql :
           {"DELETE FROM vals WHERE root = ?1 AND (lpath = ?2 OR (lpath >= ?3 AND lpath < ?4))",
            "DELETE FROM keys WHERE root = ?1 AND (lpath = ?2 OR (lpath >= ?3 AND lpath < ?4))"}) {
        Statement remove(db, sql);
        remove.Bind(1, static_cast<int64_t>(root)).Bind(2, lower).Bind(3, below).Bind(4, after);
        step = remove.Step();
        if (step != SQLITE_DONE) return step;
      }
      deleted = true;
      return SQLITE_OK;
    });
    if (rc != SQLITE_OK) deleted = false;
    return rc;
  });
}

bool Registry::SetString(RegistryRoot root, const std::string& key, const std::string& name,
                         const std::string& value) {
  return SetValue(root, key, name, kTypeString, [&](Statement& s) { s.BindBlob(6, value); });
}

bool Registry::SetDword(RegistryRoot root, const std::string& key, const std::string& name,
                        uint32_t value) {
  return SetValue(root, key, name, kTypeDword,
                  [&](Statement& s) { s.Bind(6, static_cast<int64_t>(value)); });
}

std::optional<std::string> Registry::GetString(RegistryRoot root, const std::string& key,
                                               const std::string& name) {
  const StoredValue value = GetValue(root, key, name);
  if (!value.found || value.type != kTypeString) return std::nullopt;
  return value.bytes;
}

std::optional<uint32_t> Registry::GetDword(RegistryRoot root, const std::string& key,
                                           const std::string& name) {
  const StoredValue value = GetValue(root, key, name);
  if (!value.found || value.type != kTypeDword) return std::nullopt;
  return static_cast<uint32_t>(value.number);
}

bool Registry::DeleteValue(RegistryRoot root, const std::string& key, const std::string& name) {
  const KeyPath path = SplitKey(key);
  return Run<bool>(false, [&](sqlite3* db, bool& deleted) {
    const int rc = InWriteTransaction(db, [&] {
      Statement remove(db, "DELETE FROM vals WHERE root = ? AND lpath = ? AND lname = ?");
      remove.Bind(1, static_cast<int64_t>(root))
          .Bind(2, Lower(path.Path(path.names.size())))
          .Bind(3, Lower(name));
      const int step = remove.Step();
      deleted = step == SQLITE_DONE && sqlite3_changes(db) > 0;
      return step;
    });
    if (rc != SQLITE_OK) deleted = false;
    return rc;
  });
}

std::vector<std::string> Registry::SubKeys(RegistryRoot root, const std::string& key) {
  return Names("SELECT name FROM keys WHERE root = ? AND lparent = ? ORDER BY lpath", root, key);
}

std::vector<std::string> Registry::ValueNames(RegistryRoot root, const std::string& key) {
  return Names("SELECT name FROM vals WHERE root = ? AND lpath = ? ORDER BY lname", root, key);
}

std::string Registry::StorePath() { return StoreFolderPath() + kStoreName; }

}  // namespace platform
