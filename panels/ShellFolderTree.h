#pragma once

#include <string>

#include "widgets/ExpandingTree.h"

namespace panels {

// The folder tree of the file selector: the namespace root "Desktop" with the folders below it,
// each node filled when it is first opened. Only plain folders are nodes (no links, no dot
// folders); a folder that cannot be read has no children. UI thread only.
class CShellFolderTree : public widgets::CExpandingTree {
  Q_OBJECT

 public:
  explicit CShellFolderTree(QWidget* parent = nullptr);

  // Puts the namespace root as the only node (not yet opened).
  QTreeWidgetItem* AddRoot();
  QTreeWidgetItem* Root() const { return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr; }
  // The file-system path of a node; empty for the root.
  static std::string PathOf(const QTreeWidgetItem* node);
  // Opens the nodes down to the folder at `path` (empty: the root) and selects it; answers
  // false, leaving the selection, when no node has that path.
  bool SelectPath(const std::string& path);

 protected:
  bool FillNode(QTreeWidgetItem* node) override;
};

}  // namespace panels
