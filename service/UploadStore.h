#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace service {

// Verdict codes shared by the check reply and the upload reply. 0 lets a file through; every
// other code refuses it, and the text says why in words the user reads.
inline constexpr int kVerdictOk = 0;
inline constexpr int kVerdictNoSpace = 1;
inline constexpr int kVerdictDeniedType = 2;
inline constexpr int kVerdictBadName = 3;
inline constexpr int kVerdictWriteFailed = 4;

struct Verdict {
  int code = kVerdictOk;
  std::string text;
};

Verdict OkVerdict();

// Folder name for a session id: bytes outside [A-Za-z0-9_.-] and a leading "." are written as
// %XX, so a session id can never name "..", a hidden folder or a path; an empty id is
// "anonymous".
std::string SessionFolderName(const std::string& sessionId);

// Splits a relative name as the control sends it ("B\\x.jpg") into its folder levels and decodes
// each level (DecodeWireName: "x%22y.txt" is the file x"y.txt, "a%5Cb" one level a\b). Answers
// false for every name that could leave the session folder or is not storable: empty, "/",
// empty levels (leading, trailing or doubled "\\"), a level that decodes to "." or "..", or
// holds NUL or "/", a drive prefix such as "C:".
bool SplitRelativeName(const std::string& name, std::vector<std::string>& levels);

class UploadStore;

// One uploaded file on its way to disk. Bytes go to a temporary file in the root's incoming
// folder; only Commit moves it under its final name, so a file that did not arrive whole never
// appears there. Destroying an uncommitted IncomingFile removes the temporary file.
class IncomingFile {
 public:
  IncomingFile(const IncomingFile&) = delete;
  IncomingFile& operator=(const IncomingFile&) = delete;
  ~IncomingFile();

  // Answers false once the file is refused (quota exceeded, disk error); the refusal is sticky
  // and Commit then answers it. The caller drops the rest of the file's bytes.
  bool Write(const char* data, std::size_t size);
  // Moves the whole file under its final name, replacing an older file of that name.
  Verdict Commit();
  std::uint64_t Size() const { return written_; }

 private:
  friend class UploadStore;
  IncomingFile(UploadStore& store, std::string session, std::filesystem::path finalPath,
               std::filesystem::path tempPath, int fd, std::uint64_t limit);
  bool Flush();
  void Discard();

  UploadStore& store_;
  std::string session_;
  std::filesystem::path finalPath_;
  std::filesystem::path tempPath_;
  int fd_;
  std::uint64_t limit_;  // bytes this file may reach before the quota refuses it
  std::uint64_t written_ = 0;
  std::string buffer_;
  bool committed_ = false;
  Verdict failure_;
};

// The folder tree under the upload root: one folder per session, the relative names' levels as
// sub-folders, a quota per session folder and a list of refused extensions. Thread-safe.
class UploadStore {
 public:
  UploadStore(std::filesystem::path root, std::uint64_t quota,
              std::vector<std::string> deniedExtensions);

  // Creates the root and its incoming folder and removes temporary files that a crash left.
  bool Prepare(std::string& error);

  // The check's verdict for one file of `size` bytes in `session`. `pending` carries the bytes
  // already let through earlier in the same check, so one batch cannot overbook the quota; it
  // grows by `size` when the file is let through.
  Verdict Judge(const std::string& session, const std::string& name, std::uint64_t size,
                std::uint64_t& pending);

  // Starts receiving a file; answers null with the refusal in `verdict` when the name is unsafe,
  // the type refused or the temporary file cannot be made.
  std::unique_ptr<IncomingFile> Begin(const std::string& session, const std::string& name,
                                      Verdict& verdict);

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path IncomingFolder() const;
  // Where a file of that session and relative name is stored (empty when the name is unsafe).
  std::filesystem::path FinalPath(const std::string& session, const std::string& name) const;

 private:
  friend class IncomingFile;
  bool IsDenied(const std::vector<std::string>& levels) const;
  std::uint64_t UsageLocked(const std::string& folder);
  static std::uint64_t ExistingSize(const std::filesystem::path& path);
  Verdict CommitLocked(IncomingFile& file);

  std::filesystem::path root_;
  std::filesystem::path canonicalRoot_;
  std::uint64_t quota_;
  std::vector<std::string> deniedExtensions_;
  std::mutex mutex_;
  std::map<std::string, std::uint64_t> usage_;  // bytes per session folder, scanned once
};

}  // namespace service
