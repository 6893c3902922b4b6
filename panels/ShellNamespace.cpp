#include "panels/ShellNamespace.h"

#include <QDir>
#include <QStandardPaths>
#include <QStorageInfo>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace panels {
namespace {

namespace fs = std::filesystem;

// Mount points below these folders are the removable and added volumes a user browses; system
// mounts (/proc, /sys, /run, /dev, ...) are not shown.
constexpr const char* kVolumeFolders[] = {"/media/", "/mnt/", "/run/media/"};

bool IsHidden(const fs::path& path) {
  const std::string name = path.filename().string();
  return !name.empty() && name[0] == '.';
}

// Fills `item` from the entry's own status (links are not followed); answers false for what is
// not shown.
bool ReadItem(const fs::directory_entry& entry, bool foldersOnly, ShellItem& item) {
  std::error_code error;
  const fs::file_status status = entry.symlink_status(error);
  if (error) return false;
  const bool folder = fs::is_directory(status);
  if (!folder && (foldersOnly || !fs::is_regular_file(status))) return false;
  item.path = entry.path().string();
  item.name = entry.path().filename().string();
  item.isFolder = folder;
  item.size = 0;
  if (!folder) {
    const uintmax_t size = entry.file_size(error);
    item.size = error ? 0 : static_cast<uint64_t>(size);
  }
  return true;
}

// The root's entries are named places, not enumerated items: a home or desktop folder that is a
// link to a folder elsewhere is still the user's home or desktop.
bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(path, error);
}

}  // namespace

std::string ShellNamespace::RootName() { return "Desktop"; }

std::vector<ShellItem> ShellNamespace::RootItems() {
  std::vector<ShellItem> items;
  auto addFolder = [&items](const std::string& path, const std::string& name) {
    if (!IsFolder(path)) return;
    for (const ShellItem& known : items) {
      if (known.path == path) return;
    }
    items.push_back({path, name.empty() ? path : name, true, 0});
  };
  const QString home = QDir::homePath();
  addFolder(home.toStdString(), QDir(home).dirName().toStdString());
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  addFolder(desktop.toStdString(), QDir(desktop).dirName().toStdString());
  addFolder("/", "/");
  std::vector<ShellItem> volumes;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const std::string root = volume.rootPath().toStdString();
    const bool userVolume =
        std::any_of(std::begin(kVolumeFolders), std::end(kVolumeFolders),
                    [&root](const char* folder) { return root.rfind(folder, 0) == 0; });
    if (!userVolume || !volume.isValid()) continue;
    addFolder(root, QDir(volume.rootPath()).dirName().toStdString());
  }
  return items;
}

std::vector<ShellItem> ShellNamespace::Items(const std::string& path, bool foldersOnly) {
  std::vector<ShellItem> items;
  std::error_code error;
  fs::directory_iterator it(path, fs::directory_options::none, error);
  if (error) return items;
  // A folder whose reading breaks off shows what was read up to there.
  const fs::directory_iterator end;
  while (it != end) {
    ShellItem item;
    if (!IsHidden(it->path()) && ReadItem(*it, foldersOnly, item)) items.push_back(std::move(item));
    it.increment(error);
    if (error) break;
  }
  return items;
}

bool ShellNamespace::HasSubFolders(const std::string& path) {
  std::error_code error;
  fs::directory_iterator it(path, fs::directory_options::none, error);
  if (error) return false;
  const fs::directory_iterator end;
  while (it != end) {
    std::error_code statusError;
    if (!IsHidden(it->path()) && fs::is_directory(it->symlink_status(statusError))) return true;
    it.increment(error);
    if (error) return false;
  }
  return false;
}

}  // namespace panels
