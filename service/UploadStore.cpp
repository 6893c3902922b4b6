/*
 * Keeps uploaded files under one folder per session below the root, judges each file against a
 * per-session quota and a list of refused extensions, and moves a file into place only once it has
 * arrived whole. Judge answers the check before any bytes arrive; Begin opens a temporary file in
 * the incoming folder and hands out an IncomingFile, whose Write buffers bytes up to a byte limit
 * and whose Commit renames the file under its final name. Both paths share usage_, a per-folder
 * byte count guarded by mutex_, so Commit re-checks the quota against commits that landed since
 * Begin.
 */
#include "service/UploadStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <system_error>

#include "transfer/WireName.h"

namespace service {

namespace fs = std::filesystem;

namespace {

constexpr const char* kIncomingFolder = ".incoming";
constexpr std::size_t kWriteBufferSize = 64 * 1024;

// Any code it does not know becomes the write-failed verdict, so a reply never carries a code
// without a text.
Verdict MakeVerdict(int code) {
  switch (code) {
    case kVerdictOk:
      return {code, "OK"};
    case kVerdictNoSpace:
      return {code, "Nicht genügend Speicherplatz"};
    case kVerdictDeniedType:
      return {code, "Dateityp nicht erlaubt"};
    case kVerdictBadName:
      return {code, "Ungültiger Dateiname"};
    default:
      return {kVerdictWriteFailed, "Datei konnte nicht gespeichert werden"};
  }
}

// The extension is what follows the last dot: "archive.tar.gz" gives "gz", "Photo.JPG" gives
// "jpg", and a name without a dot or ending in one gives "".
std::string LowerExtension(const std::string& fileName) {
  const auto dot = fileName.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = fileName.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// Compares whole path elements, so root /srv/up holds /srv/up/S/B but not /srv/upx, whose element
// "upx" differs from "up"; both paths must already be canonical for this to mean anything.
bool IsInside(const fs::path& candidate, const fs::path& root) {
  auto c = candidate.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++c) {
    if (c == candidate.end() || *c != *r) return false;
  }
  return true;
}

// Together with the process id this gives every temporary file its own name within one run.
std::atomic<std::uint64_t> tempCounter{0};

}  // namespace

Verdict OkVerdict() { return MakeVerdict(kVerdictOk); }

std::string SessionFolderName(const std::string& sessionId) {
  if (sessionId.empty()) return "anonymous";
  static const char kHex[] = "0123456789ABCDEF";
  std::string folder;
  for (std::size_t i = 0; i < sessionId.size(); ++i) {
    const auto c = static_cast<unsigned char>(sessionId[i]);
    // A dot passes only after the first byte, so ".x" becomes "%2Ex" and "a b" becomes "a%20b".
    const bool plain = std::isalnum(c) || c == '_' || c == '-' || (c == '.' && i > 0);
    if (plain) {
      folder += static_cast<char>(c);
    } else {
      folder += '%';
      folder += kHex[c >> 4];
      folder += kHex[c & 0xF];
    }
  }
  // A folder name longer than the file system allows would make every upload fail.
  if (folder.size() > 200) folder.resize(200);
  return folder;
}

bool SplitRelativeName(const std::string& name, std::vector<std::string>& levels) {
  levels.clear();
  // A '/' cannot stand in a name the control sends; it is refused before decoding so that no
  // spelling of a path separator reaches the file system.
  if (name.empty() || name.find('/') != std::string::npos) return false;
  levels = transfer::DecodeWireName(name);
  for (const std::string& level : levels) {
    if (level.empty() || level == "." || level == ".." || level.size() > 255 ||
        level.find('\0') != std::string::npos || level.find('/') != std::string::npos) {
      levels.clear();
      return false;
    }
  }
  // "C:\\x" names a drive on the machine the name came from; it is no relative name.
  const std::string& first = levels.front();
  // Only the first level is checked, as only it can be read as a drive on the sending machine.
  if (first.size() == 2 && first[1] == ':' && std::isalpha(static_cast<unsigned char>(first[0]))) {
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

IncomingFile::IncomingFile(UploadStore& store, std::string session, fs::path finalPath,
                           fs::path tempPath, int fd, std::uint64_t limit)
    : store_(store),
      session_(std::move(session)),
      finalPath_(std::move(finalPath)),
      tempPath_(std::move(tempPath)),
      fd_(fd),
      limit_(limit) {
  // Reserving once keeps appends below the flush threshold from reallocating.
  buffer_.reserve(kWriteBufferSize);
}

IncomingFile::~IncomingFile() {
  // A file that was never committed, or whose commit failed, leaves no temporary file behind.
  if (!committed_) Discard();
}

void IncomingFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    // Setting -1 keeps a second Discard, or the destructor, from closing the descriptor again.
    fd_ = -1;
  }
  if (!tempPath_.empty()) {
    std::error_code ec;
    fs::remove(tempPath_, ec);
    tempPath_.clear();
  }
  buffer_.clear();
}

bool IncomingFile::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    // Loops because write may take only part of the buffer; an interrupted call is retried, any
    // other error fails the flush.
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool IncomingFile::Write(const char* data, std::size_t size) {
  // A refusal is sticky: once failure_ is set every later call is refused without touching the
  // disk.
  if (failure_.code != kVerdictOk || committed_) return false;
  // Comparing against limit_ - written_ instead of adding avoids overflow; written_ never exceeds
  // limit_, so the subtraction cannot wrap. With limit 10 and 8 written, a 3-byte write is
  // refused.
  if (size > limit_ - written_) {
    failure_ = MakeVerdict(kVerdictNoSpace);
    Discard();
    return false;
  }
  written_ += size;
  // Bytes go to disk in order: with 60 KiB buffered, a 10 KiB write first flushes the 60 KiB and
  // then buffers the 10 KiB.
  if (buffer_.size() + size > kWriteBufferSize && !Flush()) {
    failure_ = MakeVerdict(kVerdictWriteFailed);
    Discard();
    return false;
  }
  // A chunk of at least the buffer size goes straight through the buffer to disk instead of being
  // held.
  if (size >= kWriteBufferSize) {
    buffer_.assign(data, size);
    if (!Flush()) {
      failure_ = MakeVerdict(kVerdictWriteFailed);
      Discard();
      return false;
    }
  } else {
    buffer_.append(data, size);
  }
  return true;
}

Verdict IncomingFile::Commit() {
  if (committed_) return OkVerdict();
  if (failure_.code != kVerdictOk) return failure_;
  // A failed close can mean buffered data never reached the disk, so it refuses the file like a
  // failed write.
  if (!Flush() || ::close(fd_) != 0) {
    // The descriptor is gone either way after close, so Discard must not close it again.
    fd_ = -1;
    failure_ = MakeVerdict(kVerdictWriteFailed);
    Discard();
    return failure_;
  }
  fd_ = -1;
  // The store's lock makes the quota check, the rename and the usage update one step against other
  // commits.
  std::lock_guard<std::mutex> lock(store_.mutex_);
  Verdict verdict = store_.CommitLocked(*this);
  if (verdict.code != kVerdictOk) {
    failure_ = verdict;
    Discard();
  } else {
    committed_ = true;
  }
  return verdict;
}

// ---------------------------------------------------------------------------------------------

UploadStore::UploadStore(fs::path root, std::uint64_t quota,
                         std::vector<std::string> deniedExtensions)
    : root_(std::move(root)), quota_(quota), deniedExtensions_(std::move(deniedExtensions)) {}

// The incoming folder lies inside the root, so the final rename stays on one file system.
fs::path UploadStore::IncomingFolder() const { return root_ / kIncomingFolder; }

bool UploadStore::Prepare(std::string& error) {
  std::error_code ec;
  fs::create_directories(root_, ec);
  if (ec || !fs::is_directory(root_)) {
    error = "cannot create upload root " + root_.string() + ": " + ec.message();
    return false;
  }
  canonicalRoot_ = fs::canonical(root_, ec);
  if (ec) {
    error = "cannot resolve upload root " + root_.string() + ": " + ec.message();
    return false;
  }
  // From here on root_ is the canonical root, so every path FinalPath builds compares element by
  // element with canonicalRoot_ in IsInside.
  root_ = canonicalRoot_;
  const fs::path incoming = IncomingFolder();
  fs::create_directories(incoming, ec);
  if (ec || !fs::is_directory(incoming)) {
    error = "cannot create " + incoming.string() + ": " + ec.message();
    return false;
  }
  // Leftovers of an earlier run are pieces of files that never arrived whole.
  for (const auto& entry : fs::directory_iterator(incoming, ec)) {
    std::error_code removeError;
    fs::remove_all(entry.path(), removeError);
  }
  return true;
}

fs::path UploadStore::FinalPath(const std::string& session, const std::string& name) const {
  std::vector<std::string> levels;
  // An empty path tells the caller the name was refused.
  if (!SplitRelativeName(name, levels)) return {};
  fs::path path = root_ / SessionFolderName(session);
  for (const auto& level : levels) path /= level;
  return path;
}

bool UploadStore::IsDenied(const std::vector<std::string>& levels) const {
  if (deniedExtensions_.empty()) return false;
  // Only the last level, the file itself, is checked; folder names may carry any extension. The
  // lowered extension is matched as stored, so list entries match only when lowercase and without
  // a dot.
  const std::string ext = LowerExtension(levels.back());
  if (ext.empty()) return false;
  return std::find(deniedExtensions_.begin(), deniedExtensions_.end(), ext) !=
         deniedExtensions_.end();
}

std::uint64_t UploadStore::ExistingSize(const fs::path& path) {
  std::error_code ec;
  // symlink_status does not follow a link, so a link or folder in the file's place counts as zero
  // bytes.
  const auto status = fs::symlink_status(path, ec);
  if (ec || !fs::is_regular_file(status)) return 0;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

// The caller holds mutex_. The first query for a folder walks it once; after that CommitLocked
// keeps the cached count current. A folder that does not exist yet counts as 0.
std::uint64_t UploadStore::UsageLocked(const std::string& folder) {
  const auto found = usage_.find(folder);
  if (found != usage_.end()) return found->second;
  std::uint64_t total = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root_ / folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code sizeError;
    if (it->is_regular_file(sizeError)) {
      const auto size = it->file_size(sizeError);
      if (!sizeError) total += size;
    }
  }
  usage_[folder] = total;
  return total;
}

Verdict UploadStore::Judge(const std::string& session, const std::string& name, std::uint64_t size,
                           std::uint64_t& pending) {
  std::vector<std::string> levels;
  if (!SplitRelativeName(name, levels)) return MakeVerdict(kVerdictBadName);
  if (IsDenied(levels)) return MakeVerdict(kVerdictDeniedType);
  if (quota_ > 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string folder = SessionFolderName(session);
    const std::uint64_t used = UsageLocked(folder);
    // A file that replaces one of the same name frees that one's space.
    const std::uint64_t replaced = std::min(used, ExistingSize(FinalPath(session, name)));
    // With quota 100, used 70 and a 20-byte file of the same name, committed is 50.
    const std::uint64_t committed = used - replaced;
    // The checks run in this order so no subtraction wraps: with committed 50 and pending 30, a
    // 25-byte file is refused because 25 exceeds 100 - 50 - 30 = 20.
    if (committed > quota_ || pending > quota_ - committed || size > quota_ - committed - pending) {
      return MakeVerdict(kVerdictNoSpace);
    }
  }
  // Without a quota every acceptable file is let through and pending still grows.
  pending += size;
  return OkVerdict();
}

std::unique_ptr<IncomingFile> UploadStore::Begin(const std::string& session,
                                                 const std::string& name, Verdict& verdict) {
  std::vector<std::string> levels;
  if (!SplitRelativeName(name, levels)) {
    verdict = MakeVerdict(kVerdictBadName);
    return nullptr;
  }
  if (IsDenied(levels)) {
    verdict = MakeVerdict(kVerdictDeniedType);
    return nullptr;
  }
  std::uint64_t limit = UINT64_MAX;
  const fs::path finalPath = FinalPath(session, name);
  if (quota_ > 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::uint64_t used = UsageLocked(SessionFolderName(session));
    const std::uint64_t committed = used - std::min(used, ExistingSize(finalPath));
    // The limit is the room left after the replaced file's bytes are freed: with quota 100, used
    // 90 and no older file, it is 10; a folder at or over quota gets 0.
    limit = committed >= quota_ ? 0 : quota_ - committed;
  }
  const fs::path tempPath = IncomingFolder() / (std::to_string(::getpid()) + "-" +
                                                std::to_string(++tempCounter) + ".part");
  // O_EXCL refuses a name that already exists instead of writing into another upload's file.
  const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    verdict = MakeVerdict(kVerdictWriteFailed);
    return nullptr;
  }
  verdict = OkVerdict();
  return std::unique_ptr<IncomingFile>(
      new IncomingFile(*this, SessionFolderName(session), finalPath, tempPath, fd, limit));
}

Verdict UploadStore::CommitLocked(IncomingFile& file) {
  const std::uint64_t replaced = ExistingSize(file.finalPath_);
  if (quota_ > 0) {
    const std::uint64_t used = UsageLocked(file.session_);
    const std::uint64_t committed = used - std::min(used, replaced);
    // Other files may have been committed since Begin set the limit, so the quota is checked again
    // with the current count.
    if (committed > quota_ || file.written_ > quota_ - committed) {
      return MakeVerdict(kVerdictNoSpace);
    }
  }
  std::error_code ec;
  const fs::path parent = file.finalPath_.parent_path();
  fs::create_directories(parent, ec);
  if (ec) return MakeVerdict(kVerdictWriteFailed);
  // A symbolic link placed inside the root must not carry a file outside it.
  const fs::path resolved = fs::canonical(parent, ec);
  // canonical resolves every link in the parent, so a link inside the root that points outside it
  // makes the name refused.
  if (ec || !IsInside(resolved, canonicalRoot_)) return MakeVerdict(kVerdictBadName);
  if (::rename(file.tempPath_.c_str(), file.finalPath_.c_str()) != 0) {
    return MakeVerdict(kVerdictWriteFailed);
  }
  // The file now lives under its final name; clearing the path keeps Discard from deleting
  // anything.
  file.tempPath_.clear();
  if (quota_ > 0) {
    std::uint64_t& used = usage_[file.session_];
    // Used 70, a replaced 20-byte file and 30 new bytes give 80.
    used = used - std::min(used, replaced) + file.written_;
  }
  return OkVerdict();
}

}  // namespace service
