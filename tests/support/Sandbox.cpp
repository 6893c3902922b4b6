/*
 * Builds one private temporary folder per test process and points XDG_CONFIG_HOME, XDG_DATA_HOME,
 * XDG_RUNTIME_DIR, TMPDIR and HOME into it, so code under test writes only there. The folder's
 * path is kept in a file-level string that the other helpers build on, so SetUpSandbox must run
 * before MakeTempFolder or SandboxFolder is used. Small helpers write, read and list files for the
 * tests' checks.
 */
#include "tests/support/Sandbox.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {
namespace {
std::string gSandbox;
// Numbers MakeTempFolder calls, so repeated hints still give distinct folders even from several
// threads.
std::atomic<int> gCounter{0};
}  // namespace

const std::string& SandboxFolder() { return gSandbox; }

void SetUpSandbox() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/upload-test-XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern then holds the real path; an unset or empty
  // TMPDIR falls back to /tmp.
  if (!mkdtemp(pattern.data())) std::abort();
  gSandbox = pattern;
  for (const char* sub : {"config", "data", "tmp", "runtime"})
    std::filesystem::create_directories(gSandbox + "/" + sub);
  std::filesystem::permissions(gSandbox + "/runtime", std::filesystem::perms::owner_all);
  setenv("XDG_CONFIG_HOME", (gSandbox + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (gSandbox + "/data").c_str(), 1);
  setenv("TMPDIR", (gSandbox + "/tmp").c_str(), 1);
  setenv("HOME", (gSandbox).c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (gSandbox + "/runtime").c_str(), 1);
#ifdef UPLOAD_DEFAULT_BIN_DIR
  // Overwrite flag 0 keeps a value the environment already has, here and for QT_QPA_PLATFORM
  // below.
  setenv("UPLOAD_BIN_DIR", UPLOAD_DEFAULT_BIN_DIR, 0);
#endif
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

void TearDownSandbox() {
  // Any value of UPLOAD_KEEP_SANDBOX, even an empty one, keeps the folder.
  if (gSandbox.empty() || std::getenv("UPLOAD_KEEP_SANDBOX")) return;
  std::error_code ignored;
  std::filesystem::remove_all(gSandbox, ignored);
}

std::string MakeTempFolder(const std::string& hint) {
  // For hint "case", the first call gives <sandbox>/case-1 and the next one case-2.
  std::string folder = gSandbox + "/" + hint + "-" + std::to_string(++gCounter);
  std::filesystem::create_directories(folder);
  return folder;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> FilesBelow(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code ec;
  // Any error, such as a missing folder, ends the walk with whatever was gathered so far.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(it->path().lexically_relative(folder).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace testsupport
