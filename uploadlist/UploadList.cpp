/*
 * Builds and keeps the list of files chosen for upload. Add checks a path with stat: a regular
 * file passes the 4 GB test, the drop-zone per-file limit, the extension lists and the
 * single-image rule, while a folder is walked through AddFolder, which calls Add again for each
 * member. Members of one walk share baseIndex_ and walkDepth_, which shape their relative names.
 * Refusals by extension and by size are gathered for ShowRefusedNotice and ShowTooLargeNotice.
 * Entries sit in a map keyed by display name, traversed through cursor_, which Erase keeps valid
 * across removals.
 */
#include "uploadlist/UploadList.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <unordered_set>

#include "platform/ControlValues.h"
#include "platform/DialogService.h"
#include "platform/UploadControl.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "uploadlist/AdmissionRules.h"

namespace uploadlist {
namespace {

constexpr uint64_t kFourGigabytes = 1ull << 32;
// Bytes per megabyte for the drop-zone limit: maxImageSizeMB_ 4 gives 4194304 bytes.
constexpr int64_t kMegabyte = 1048576;
constexpr size_t kTooLargeNamesShown = 15;

// Avoids a doubled separator at the root: ("/", "x") gives "/x", ("/a", "x") gives "/a/x".
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// A link inside a walked folder that leads to a folder: following it could walk the same tree
// again, or for ever when it points back up.
bool IsLinkToFolder(const std::string& path) {
  struct stat info {};
  // lstat does not follow the link, so S_ISLNK tests the path itself; stat then follows it. A
  // dangling link fails stat, answers false, and is then dropped by Add's own stat.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// entries_ is declared before cursor_, so the empty map exists when its end() is taken, and
// GetNext answers false until ResetIteration.
UploadList::UploadList(int16_t directoryMode)
    : cursor_(entries_.end()), directoryMode_(directoryMode) {}

UploadList::~UploadList() = default;

bool UploadList::ShowRefusedNotice(platform::WindowHandle parent) {
  if (refusedNames_.empty()) return true;
  std::string text;
  // The allow list, with the convert list after it, wins over the deny list; with neither set, the
  // text holds only the refused names.
  if (!extensions_.RawText(ExtensionLists::kAllow).empty()) {
    text = resources::LoadString(resources::kStringAllowedExtensions) +
           extensions_.GetExtensionListText(ExtensionLists::kAllow);
    if (!extensions_.RawText(ExtensionLists::kConvert).empty()) {
      text += ", " + extensions_.GetExtensionListText(ExtensionLists::kConvert);
    }
    text += ".";
  } else if (!extensions_.RawText(ExtensionLists::kDeny).empty()) {
    text = resources::LoadString(resources::kStringDeniedExtensions) +
           extensions_.GetExtensionListText(ExtensionLists::kDeny) + ".";
  }
  const std::string names = ShortenNameList(refusedNames_);
  // The drop-zone control shows nothing, but the names are still forgotten and false is still
  // answered.
  if (platform::ControlTypeOf(controlType_) != platform::ControlType::DropZone) {
    text += resources::LoadString(resources::kStringRefusedFilesFollow) + names;
    platform::ShowMessageText(parent, text, resources::kStringNoticeCaption,
                              platform::kMbInfoForeground);
  }
  refusedNames_.clear();
  return false;
}

void UploadList::Add(platform::WindowHandle parent, const std::string& path, bool topLevel) {
  struct stat info {};
  // stat follows links, so a link to a file is added under the link's own path; a missing path is
  // dropped without a notice.
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return;
  if (S_ISREG(info.st_mode)) {
    // Checked before any list rule: the file is skipped with an immediate notice, and the
    // remaining members of a walk still follow.
    if (static_cast<uint64_t>(info.st_size) >= kFourGigabytes) {
      ShowFourGigabyteNotice(parent);
      return;
    }
    // A file given by itself has no base folder, so AddFile keeps its whole path as relative name.
    if (topLevel) baseIndex_ = -1;
    // 64-bit product: a large MaxImageSize must not wrap into a small limit.
    if (platform::ControlTypeOf(controlType_) == platform::ControlType::DropZone &&
        static_cast<int64_t>(info.st_size) > static_cast<int64_t>(maxImageSizeMB_) * kMegabyte) {
      tooLargeNames_.push_back(path);
      return;
    }
    AddFile(parent, path);
  } else if (S_ISDIR(info.st_mode)) {
    // The single-image control refuses any folder at once, even an empty one.
    if (platform::ControlTypeOf(controlType_) == platform::ControlType::SingleImage) {
      ShowFolderNotice(parent);
      return;
    }
    // "/A/B/" walks as "/A/B", so relative names start with "B" either way.
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Example: "/home/u/Fotos/" trims to "/home/u/Fotos", last slash at 7, baseIndex_ 7; member
    // "/home/u/Fotos/a/x.jpg" gets relative name "Fotos\a\x.jpg".
    if (topLevel) {
      const size_t slash = folder.rfind('/');
      baseIndex_ = slash == std::string::npos ? -1 : static_cast<long>(slash);
      if (folder == "/") baseIndex_ = 0;
    }
    // Add and AddFolder call each other once per level, so walkDepth_ stays above 0 for every
    // member and returns to 0 after the top folder.
    ++walkDepth_;
    AddFolder(parent, folder);
    --walkDepth_;
    if (topLevel) baseIndex_ = 0;
  }
  // Anything else (pipes, devices, sockets) is not a file to upload and is skipped silently:
  // opening a pipe would block the UI thread.
}

void UploadList::AddFolder(platform::WindowHandle parent, const std::string& folder) {
  // The names are read first and the folder closed before descending, so a deep tree does not
  // hold one open directory per level.
  struct Member {
    std::string name;
    bool mayBeLink;
  };
  std::vector<Member> members;
  // A folder that cannot be opened adds nothing and shows no notice.
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* item = ::readdir(dir)) {
      const std::string name = item->d_name;
      if (name == "." || name == "..") continue;
      // Only members reported as links, or of unknown type (some file systems fill in no type),
      // pay for the link test.
      members.push_back({name, item->d_type == DT_LNK || item->d_type == DT_UNKNOWN});
    }
    ::closedir(dir);
  }
  // Members are visited in byte order of their names, not in the file system's own order: the
  // walk (which of two equal names wins, the order of the notices) is then the same on every
  // file system, and the entries of one folder arrive in key order, which the map appends cheaply.
  std::sort(members.begin(), members.end(),
            [](const Member& a, const Member& b) { return a.name < b.name; });
  for (const auto& member : members) {
    const std::string child = JoinPath(folder, member.name);
    // Links to folders are skipped; links to files pass to Add, which follows them.
    if (member.mayBeLink && IsLinkToFolder(child)) continue;
    // topLevel false keeps the top folder's baseIndex_ for members at every depth.
    Add(parent, child, false);
  }
}

void UploadList::AddFile(platform::WindowHandle parent, const std::string& path) {
  std::string relativeName;
  // Outside a walk baseIndex_ is -1 and the whole path is the name; the size test also keeps
  // substr from starting past the end.
  if (baseIndex_ < 0 || static_cast<size_t>(baseIndex_) + 1 >= path.size()) {
    relativeName = path;
  } else {
    relativeName = path.substr(static_cast<size_t>(baseIndex_) + 1);
  }
  // Inside a walk the server splits relative names at "\", whatever the local separator is; this
  // holds too for a folder given without any "/" ("Fotos"), whose members keep the whole path.
  if (walkDepth_ > 0) std::replace(relativeName.begin(), relativeName.end(), '/', '\\');
  // The entry, and so its size read, comes before the extension test, which runs on the file name
  // with every ";" removed.
  UploadEntry entry(path, relativeName, directoryMode_, IsConvertible(path), controlType_);
  if (IsExtensionRefused(entry.GetFileName())) {
    refusedNames_ += path + "\r\n";
    return;
  }
  // Only the first admitted file fits the single-image control; each later one brings its own
  // notice at once.
  if (platform::ControlTypeOf(controlType_) == platform::ControlType::SingleImage &&
      !entries_.empty()) {
    ShowSingleImageNotice(parent);
    return;
  }
  // Hinted at the end: a sorted folder walk appends, and anything else costs a normal search.
  const size_t countBefore = entries_.size();
  // try_emplace leaves entry untouched when the key exists: the first file with a display name
  // stays, the later one is dropped silently. A directory mode outside the three named cases gives
  // every entry the empty key, so only one fits.
  entries_.try_emplace(entries_.end(), entry.GetDisplayName(), std::move(entry));
  // Only a real insertion moves the cursor to the end, ending any traversal until ResetIteration.
  if (entries_.size() != countBefore) cursor_ = entries_.end();
}

UploadList::Entries::iterator UploadList::Erase(Entries::iterator position) {
  // If the erased entry is the cursor's, the cursor first steps past it, so it never rests on a
  // destroyed node.
  auto next = entries_.erase(position == cursor_ ? cursor_++ : position);
  return next;
}

void UploadList::Remove(const std::string& key) {
  auto found = entries_.find(key);
  if (found != entries_.end()) Erase(found);
}

void UploadList::RemoveAll() {
  // clear invalidates every iterator, so the cursor is set anew.
  entries_.clear();
  cursor_ = entries_.end();
}

uint32_t UploadList::GetCount() const { return static_cast<uint32_t>(entries_.size()); }

uint32_t UploadList::GetTotalSize() const {
  // Wraps modulo 2^32: two files of 3221225472 bytes sum to 2147483648.
  uint32_t total = 0;
  for (const auto& [key, entry] : entries_) total += entry.GetSize();
  return total;
}

uint32_t UploadList::GetTotalUploadSize() const {
  return static_cast<uint32_t>(GetTotalUploadSize64());
}

uint64_t UploadList::GetTotalUploadSize64() const {
  uint64_t total = 0;
  for (const auto& [key, entry] : entries_) {
    total += entry.IsConverted() ? entry.GetConvertedSize() : entry.GetSize();
  }
  return total;
}

void UploadList::ResetIteration() { cursor_ = entries_.begin(); }

bool UploadList::GetNext(std::string& key, UploadEntry*& entry) {
  if (cursor_ == entries_.end()) {
    key.clear();
    entry = nullptr;
    return false;
  }
  key = cursor_->first;
  entry = &cursor_->second;
  ++cursor_;
  return true;
}

void UploadList::SetExtensionList(const std::string& text, int index) {
  extensions_.SetExtensionList(text, index);
}

void UploadList::RemoveExtension(const std::string& text, int index) {
  extensions_.RemoveExtension(text, index);
}

void UploadList::ClearExtensionList(int index) { extensions_.ClearExtensionList(index); }

std::string UploadList::GetExtensionListText(int index) const {
  return extensions_.GetExtensionListText(index);
}

void UploadList::SetDirectoryMode(int16_t directoryMode) { directoryMode_ = directoryMode; }
int16_t UploadList::GetDirectoryMode() const { return directoryMode_; }

void UploadList::SetBatchCheckResult(int32_t code, const std::string& text) {
  batchCheckCode_ = code;
  batchCheckText_ = text;
}

void UploadList::GetBatchCheckResult(int32_t& code, std::string& text) const {
  code = batchCheckCode_;
  text = batchCheckText_;
}

void UploadList::SetLastFileCheckResult(int32_t code, const std::string& text) {
  lastFileCheckCode_ = code;
  lastFileCheckText_ = text;
}

void UploadList::GetLastFileCheckResult(int32_t& code, std::string& text) const {
  code = lastFileCheckCode_;
  text = lastFileCheckText_;
}

void UploadList::SetFileErrorRecords(const std::string& text) { fileErrorRecords_ = text; }

bool UploadList::SetCheckResultByName(const std::string& name, int32_t code,
                                      const std::string& message) {
  // Linear scan in key order; the first match wins. Entries "a\x.jpg" and "b\x.jpg" share fileName
  // "x.jpg", so "x.jpg" sets only the first.
  for (auto& [key, entry] : entries_) {
    const bool converted = entry.IsConverted();
    const std::string& plain = converted ? entry.GetUploadFileName() : entry.GetFileName();
    const std::string& relative =
        converted ? entry.GetConvertedRelativeName() : entry.GetRelativeName();
    if (name == plain || name == relative) {
      entry.SetCheckFileResult(code, message);
      return true;
    }
  }
  return false;
}

void UploadList::RemoveFilesWithError() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Each entry starts with checkCode -1, so one the check never reported is removed too; Erase
    // keeps the cursor valid.
    it = it->second.GetCheckCode() != 0 ? Erase(it) : std::next(it);
  }
}

void UploadList::RemoveFiles(const std::vector<std::string>& paths) {
  const std::unordered_set<std::string> refused(paths.begin(), paths.end());
  for (auto it = entries_.begin(); it != entries_.end();) {
    it = refused.count(it->second.GetPath()) ? Erase(it) : std::next(it);
  }
}

void UploadList::ShowTooLargeNotice(platform::WindowHandle parent) {
  if (!tooLargeNames_.empty() &&
      platform::ControlTypeOf(controlType_) == platform::ControlType::DropZone) {
    std::string text =
        FormatNumber(resources::LoadString(resources::kStringPhotoTooLarge), maxImageSizeMB_) +
        resources::LoadString(resources::kStringPhotosNotUploadedFollow);
    // Example: 20 refused paths list the first 15, one per line, then "...".
    const size_t shown = std::min(tooLargeNames_.size(), kTooLargeNamesShown);
    for (size_t i = 0; i < shown; ++i) text += tooLargeNames_[i] + "\r\n";
    if (tooLargeNames_.size() > kTooLargeNamesShown) text += "...";
    platform::ShowMessageText(parent, text, resources::kStringTooLargeCaption,
                              platform::kMbInfoForeground);
  }
  // Cleared in every control type, so earlier names never reach a later notice.
  tooLargeNames_.clear();
}

void UploadList::ApplyControlProperties(const platform::IUploadControl& control) {
  SetControlType(control.ControlType());
  SetMaxImageSize(control.MaxImageSize());
  // The array index is the list index, so the texts follow the lists' numbering.
  const std::string texts[ExtensionLists::kCount] = {control.ExtAllow(), control.ExtDeny(),
                                                     control.ConvertExtAllow()};
  for (int index = 0; index < ExtensionLists::kCount; ++index) {
    // Cleared before setting, so the outcome rests on the control's text alone, not on what the
    // list held before.
    ClearExtensionList(index);
    SetExtensionList(texts[index], index);
  }
}

UploadEntry* UploadList::Find(const std::string& key) {
  auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

const UploadEntry* UploadList::Find(const std::string& key) const {
  auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

bool UploadList::IsExtensionRefused(const std::string& fileName) const {
  // The qualified name calls the free rule with this list's extensions instead of recursing into
  // this member.
  return uploadlist::IsExtensionRefused(extensions_, fileName);
}

bool UploadList::IsConvertible(const std::string& path) const {
  return uploadlist::IsConvertible(extensions_, path);
}

}  // namespace uploadlist
