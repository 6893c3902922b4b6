#pragma once

#include <QString>
#include <QTreeWidget>
#include <string>
#include <vector>

class QMimeData;

namespace panels {

// The file list of the file selector: the items of one folder of the local namespace in three
// columns (Name, Typ, Größe), sorted by a header click, with "(leer)" for a folder without
// items. Double-clicking a folder opens it here; dragging selected items offers their paths.
// UI thread only.
class CShellFileList : public QTreeWidget {
  Q_OBJECT

 public:
  enum Column { kColumnName = 0, kColumnType = 1, kColumnSize = 2 };

  explicit CShellFileList(QWidget* parent = nullptr);

  // Empties the list and shows the folder at `path`; an empty path shows the namespace root
  // (the desktop). A folder that cannot be read shows "(leer)".
  void ShowFolder(const std::string& path);
  // The file-system path of the folder on show; empty for the desktop.
  const std::string& CurrentPath() const { return currentPath_; }

  // A header click: the sort column again reverses the direction, another column sorts
  // ascending.
  void SortByColumn(int column);
  int SortColumn() const { return sortColumn_; }
  bool SortAscending() const { return sortAscending_; }

  // Whether the last double-click opened a folder, and the Name text of its row.
  bool LastDoubleClickOpenedFolder() const { return lastOpenedFolder_; }
  const QString& LastDoubleClickedName() const { return lastDoubleClickedName_; }

  // The file-system path of a row (empty for "(leer)") and whether the row is a folder.
  static std::string PathOf(const QTreeWidgetItem* row);
  static bool IsFolderRow(const QTreeWidgetItem* row);
  // The paths of the selected rows that have one, in selection order.
  std::vector<std::string> SelectedPaths() const;
  // What a drag of the selected rows carries: their file URLs (text/uri-list) and the file-drop
  // block; none when no selected row has a path.
  QMimeData* SelectionMimeData() const;

 signals:
  // Rows were put in (a folder is on show).
  void FolderShown();
  // A double-click was handled (after a folder it opened is on show).
  void RowDoubleClicked();
  // A single left click was handled (the selection already follows it).
  void RowClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SortRows();

  std::string currentPath_;
  int sortColumn_ = kColumnName;
  bool sortAscending_ = true;
  bool lastOpenedFolder_ = false;
  // The release that ends a double-click is not a click of its own.
  bool releaseEndsDoubleClick_ = false;
  QString lastDoubleClickedName_;
};

}  // namespace panels
