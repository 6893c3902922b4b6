#include "panels/ShellFileList.h"

#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QUrl>
#include <algorithm>

#include "panels/FileDropBlock.h"
#include "panels/ShellNamespace.h"
#include "resources/StringTable.h"
#include "uploadlist/FormatSize.h"
#include "widgets/DesignFont.h"

namespace panels {
namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kFolderRole = Qt::UserRole + 1;
constexpr int kSizeRole = Qt::UserRole + 2;

constexpr int kEmptyFolderTextId = 204;  // "(leer)"

// Files below 4 GB show their size in kilobytes, larger ones in megabytes.
constexpr uint64_t kMegabyteDisplayFrom = uint64_t{1} << 32;

int SizeUnit(uint64_t size) {
  return size < kMegabyteDisplayFrom ? uploadlist::kSizeKilobytes : uploadlist::kSizeMegabytes;
}

// Type names and icons are looked up once per type: a large folder holds few types.
class TypeLookup {
 public:
  QString TypeName(const ShellItem& item) { return MimeTypeOf(item).comment(); }
  QIcon Icon(const ShellItem& item) {
    if (item.isFolder) return provider_.icon(QFileIconProvider::Folder);
    const QString name = MimeTypeOf(item).name();
    auto it = icons_.find(name);
    if (it == icons_.end()) {
      it = icons_.insert(name, provider_.icon(QFileInfo(QString::fromStdString(item.path))));
    }
    return *it;
  }

 private:
  QMimeType MimeTypeOf(const ShellItem& item) {
    if (item.isFolder) return database_.mimeTypeForName(QStringLiteral("inode/directory"));
    return database_.mimeTypeForFile(QString::fromStdString(item.path),
                                     QMimeDatabase::MatchExtension);
  }

  QMimeDatabase database_;
  QFileIconProvider provider_;
  QHash<QString, QIcon> icons_;
};

QTreeWidgetItem* MakeRow(const ShellItem& item, TypeLookup& types) {
  auto* row = new QTreeWidgetItem;
  row->setText(CShellFileList::kColumnName, QString::fromStdString(item.name));
  row->setText(CShellFileList::kColumnType, types.TypeName(item));
  row->setText(CShellFileList::kColumnSize,
               QString::fromStdString(uploadlist::FormatSize(item.size, SizeUnit(item.size))));
  row->setTextAlignment(CShellFileList::kColumnSize, Qt::AlignRight | Qt::AlignVCenter);
  row->setIcon(CShellFileList::kColumnName, types.Icon(item));
  row->setData(0, kPathRole, QString::fromStdString(item.path));
  row->setData(0, kFolderRole, item.isFolder);
  row->setData(0, kSizeRole, static_cast<qulonglong>(item.size));
  return row;
}

// Whether `a` comes before `b` in the ascending order of `column`.
int CompareRows(const QTreeWidgetItem* a, const QTreeWidgetItem* b, int column) {
  if (column == CShellFileList::kColumnSize) {
    const uint64_t sizeA = a->data(0, kSizeRole).toULongLong();
    const uint64_t sizeB = b->data(0, kSizeRole).toULongLong();
    // The unit decides first, then the number; within a unit the byte count orders the numbers.
    const int unitA = SizeUnit(sizeA);
    const int unitB = SizeUnit(sizeB);
    if (unitA != unitB) return unitA < unitB ? -1 : 1;
    return sizeA < sizeB ? -1 : (sizeA > sizeB ? 1 : 0);
  }
  const bool folderA = CShellFileList::IsFolderRow(a);
  const bool folderB = CShellFileList::IsFolderRow(b);
  if (folderA != folderB) return folderA ? -1 : 1;
  return a->text(column).compare(b->text(column), Qt::CaseInsensitive);
}

}  // namespace

CShellFileList::CShellFileList(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("CShellFileList"));
  setProperty("childId", 1055);
  setColumnCount(3);
  setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Typ"), QStringLiteral("Größe")});
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setItemsExpandable(false);
  setExpandsOnDoubleClick(false);
  setSortingEnabled(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setAcceptDrops(false);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  header()->setSectionsClickable(true);
  header()->setFont(widgets::MakeDesignFont(widgets::kNormalFont));
  connect(header(), &QHeaderView::sectionClicked, this, &CShellFileList::SortByColumn);
}

std::string CShellFileList::PathOf(const QTreeWidgetItem* row) {
  return row ? row->data(0, kPathRole).toString().toStdString() : std::string();
}

bool CShellFileList::IsFolderRow(const QTreeWidgetItem* row) {
  return row && row->data(0, kFolderRole).toBool();
}

void CShellFileList::ShowFolder(const std::string& path) {
  setUpdatesEnabled(false);
  clear();
  currentPath_ = path;
  const std::vector<ShellItem> items =
      path.empty() ? ShellNamespace::RootItems() : ShellNamespace::Items(path, false);
  TypeLookup types;
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(items.size()));
  for (const ShellItem& item : items) rows.append(MakeRow(item, types));
  if (rows.isEmpty()) {
    rows.append(new QTreeWidgetItem(
        QStringList(QString::fromStdString(resources::LoadString(kEmptyFolderTextId)))));
  }
  addTopLevelItems(rows);
  SortRows();
  setUpdatesEnabled(true);
  emit FolderShown();
}

void CShellFileList::SortByColumn(int column) {
  if (column < kColumnName || column > kColumnSize) return;
  if (column == sortColumn_) {
    sortAscending_ = !sortAscending_;
  } else {
    sortColumn_ = column;
    sortAscending_ = true;
  }
  SortRows();
}

void CShellFileList::SortRows() {
  const bool wasEnabled = updatesEnabled();
  setUpdatesEnabled(false);
  QList<QTreeWidgetItem*> rows;
  rows.reserve(topLevelItemCount());
  while (topLevelItemCount() > 0) rows.append(takeTopLevelItem(topLevelItemCount() - 1));
  std::reverse(rows.begin(), rows.end());
  const int column = sortColumn_;
  const bool ascending = sortAscending_;
  std::stable_sort(rows.begin(), rows.end(),
                   [column, ascending](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                     const int order = CompareRows(a, b, column);
                     return ascending ? order < 0 : order > 0;
                   });
  addTopLevelItems(rows);
  setUpdatesEnabled(wasEnabled);
}

std::vector<std::string> CShellFileList::SelectedPaths() const {
  std::vector<std::string> paths;
  for (const QTreeWidgetItem* row : selectedItems()) {
    std::string path = PathOf(row);
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

QMimeData* CShellFileList::SelectionMimeData() const {
  const std::vector<std::string> paths = SelectedPaths();
  if (paths.empty()) return nullptr;
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const std::string& path : paths)
    urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
  data->setUrls(urls);
  const std::string block = BuildFileDropBlock(paths);
  data->setData(QString::fromLatin1(kFileDropMimeType),
                QByteArray(block.data(), static_cast<qsizetype>(block.size())));
  return data;
}

void CShellFileList::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidget::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton) return;
  QTreeWidgetItem* row = itemAt(event->position().toPoint());
  if (!row || !row->isSelected()) return;
  lastDoubleClickedName_ = row->text(kColumnName);
  lastOpenedFolder_ = false;
  if (IsFolderRow(row)) {
    const std::string path = PathOf(row);
    lastOpenedFolder_ = true;
    // The row is deleted by the refill.
    ShowFolder(path);
  }
  emit RowDoubleClicked();
}

void CShellFileList::startDrag(Qt::DropActions) {
  QMimeData* data = SelectionMimeData();
  if (!data) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  drag->exec(Qt::CopyAction);
}

void CShellFileList::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  const int sum = columnWidth(kColumnName) + columnWidth(kColumnType) + columnWidth(kColumnSize);
  const int difference = viewport()->width() - sum;
  if (difference != 0 && sum > 0) {
    setColumnWidth(kColumnSize, std::max(0, columnWidth(kColumnSize) + difference));
  }
}

}  // namespace panels
