#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panels {

// One item of the local namespace as the folder tree and the file list show it.
struct ShellItem {
  std::string path;  // the file-system path
  std::string name;  // the display name
  bool isFolder = false;
  uint64_t size = 0;  // bytes; 0 for folders
};

// The local namespace: a "Desktop" root (no file-system path of its own) holding the home
// folder, the desktop folder, "/" and the mounted volumes; below them the file system. Only
// plain files and folders are items: symbolic links, dot-files and special files (devices,
// pipes, sockets) are left out. A folder that cannot be read has no items.
class ShellNamespace {
 public:
  // The display name of the root.
  static std::string RootName();
  // The root's children, in their fixed order: home, desktop folder, "/", mounted volumes.
  // Folders that do not exist or repeat an earlier one are left out.
  static std::vector<ShellItem> RootItems();
  // The items of the folder at `path` (none when it cannot be read), in the order the file
  // system gives them; with `foldersOnly` only its sub-folders.
  static std::vector<ShellItem> Items(const std::string& path, bool foldersOnly);
  // Whether the folder at `path` holds at least one item that would be shown as a folder.
  static bool HasSubFolders(const std::string& path);
};

}  // namespace panels
