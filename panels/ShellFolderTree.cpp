/*
 * Shows local folders as a tree under a single root: AddRoot places the root, and FillNode gives a
 * node its child folders. Each node keeps its file-system path as raw bytes, and PathOf reads it
 * back unchanged. SelectPath walks down from the root, picking at each level the child whose path
 * contains the target.
 */
#include "panels/ShellFolderTree.h"

#include <QFileIconProvider>
#include <QHeaderView>
#include <algorithm>

#include "panels/ShellNamespace.h"

namespace panels {
namespace {

// The root sets no data under this role, so PathOf gives an empty path for it.
constexpr int kPathRole = Qt::UserRole;

// Whether `path` is `folder` or lies below it.
bool IsWithin(const std::string& path, const std::string& folder) {
  // For folder "/home/a", the paths "/home/a" and "/home/a/b" match but "/home/ab" does not; for
  // "/", every absolute path matches because the folder already ends in '/'. An empty folder never
  // matches.
  if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

}  // namespace

CShellFolderTree::CShellFolderTree(QWidget* parent) : CExpandingTree(parent) {
  setObjectName(QStringLiteral("CShellFolderTree"));
  setProperty("childId", 1054);
  setColumnCount(1);
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setAcceptDrops(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  header()->setStretchLastSection(false);
}

QTreeWidgetItem* CShellFolderTree::AddRoot() {
  clear();
  auto* root = new QTreeWidgetItem(QStringList(QString::fromStdString(ShellNamespace::RootName())));
  root->setIcon(0, QFileIconProvider().icon(QFileIconProvider::Desktop));
  // The indicator is forced on so the root can be opened before it has any children.
  root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  addTopLevelItem(root);
  return root;
}

std::string CShellFolderTree::PathOf(const QTreeWidgetItem* node) {
  return node ? node->data(0, kPathRole).toByteArray().toStdString() : std::string();
}

bool CShellFolderTree::FillNode(QTreeWidgetItem* node) {
  const bool isRoot = node == Root();
  std::vector<ShellItem> folders =
      isRoot ? ShellNamespace::RootItems() : ShellNamespace::Items(PathOf(node), true);
  // The root keeps its fixed order; folders are sorted by name as a file manager does.
  if (!isRoot) {
    std::stable_sort(folders.begin(), folders.end(), [](const ShellItem& a, const ShellItem& b) {
      return QString::fromStdString(a.name).compare(QString::fromStdString(b.name),
                                                    Qt::CaseInsensitive) < 0;
    });
  }
  // One icon is made and shared by all children of the node.
  const QIcon icon = QFileIconProvider().icon(QFileIconProvider::Folder);
  QList<QTreeWidgetItem*> children;
  for (const ShellItem& folder : folders) {
    auto* child = new QTreeWidgetItem(QStringList(QString::fromStdString(folder.name)));
    child->setData(0, kPathRole, QByteArray::fromStdString(folder.path));
    child->setIcon(0, icon);
    // HasSubFolders reads each child's directory, so filling a node costs one extra directory read
    // per child folder.
    child->setChildIndicatorPolicy(ShellNamespace::HasSubFolders(folder.path)
                                       ? QTreeWidgetItem::ShowIndicator
                                       : QTreeWidgetItem::DontShowIndicator);
    children.append(child);
  }
  node->addChildren(children);
  // This is true even when the folder cannot be read; the node then simply gets no children.
  return true;
}

bool CShellFolderTree::SelectPath(const std::string& path) {
  QTreeWidgetItem* node = Root();
  if (!node) return false;
  // Linux file names differ by case, so paths are compared exactly.
  while (PathOf(node) != path) {
    node->setExpanded(true);
    QTreeWidgetItem* next = nullptr;
    std::size_t best = 0;
    for (int i = 0; i < node->childCount(); ++i) {
      const std::string childPath = PathOf(node->child(i));
      // The longest matching path wins: for "/home/u/docs", both the home item "/home/u" and "/"
      // match, and "/home/u" is chosen.
      if (IsWithin(path, childPath) && childPath.size() > best) {
        next = node->child(i);
        best = childPath.size();
      }
    }
    // Nodes opened on the way stay expanded even when the walk fails.
    if (!next) return false;
    node = next;
  }
  node->setExpanded(true);
  setCurrentItem(node);
  scrollToItem(node);
  return true;
}

}  // namespace panels
