#include "panels/ShellFileList.h"

#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLocale>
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

// Type names and icons: one look-up of the type per item, the icon made once per type (a large
// folder holds few types).
class TypeLookup {
 public:
  void Describe(const ShellItem& item, QString& typeName, QIcon& icon) {
    const QMimeType type = item.isFolder
                               ? database_.mimeTypeForName(QStringLiteral("inode/directory"))
                               : database_.mimeTypeForFile(QString::fromStdString(item.path),
                                                           QMimeDatabase::MatchExtension);
    typeName = GermanComment(type);
    if (item.isFolder) {
      icon = provider_.icon(QFileIconProvider::Folder);
      return;
    }
    auto it = icons_.find(type.name());
    if (it == icons_.end()) {
      it = icons_.insert(type.name(), provider_.icon(QFileInfo(QString::fromStdString(item.path))));
    }
    icon = *it;
  }

 private:
  // The type's German description ("Ordner", "JPEG-Bild"), whatever the process locale; the
  // description picks its language by the default locale, which is set for the look-up only.
  // Falls back to the untranslated text where the database has no German one.
  QString GermanComment(const QMimeType& type) {
    auto it = comments_.find(type.name());
    if (it != comments_.end()) return *it;
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString comment = type.comment();
    QLocale::setDefault(previous);
    return *comments_.insert(type.name(), comment);
  }

  QMimeDatabase database_;
  QHash<QString, QString> comments_;
  QFileIconProvider provider_;
  QHash<QString, QIcon> icons_;
};

QTreeWidgetItem* MakeRow(const ShellItem& item, TypeLookup& types) {
  QString typeName;
  QIcon icon;
  types.Describe(item, typeName, icon);
  auto* row = new QTreeWidgetItem;
  row->setText(CShellFileList::kColumnName, QString::fromStdString(item.name));
  row->setText(CShellFileList::kColumnType, typeName);
  row->setText(CShellFileList::kColumnSize,
               QString::fromStdString(uploadlist::FormatSize(item.size, SizeUnit(item.size))));
  row->setTextAlignment(CShellFileList::kColumnSize, Qt::AlignRight | Qt::AlignVCenter);
  row->setIcon(CShellFileList::kColumnName, icon);
  // The path is kept as its bytes: a name that is not valid UTF-8 must still reach AddPath.
  row->setData(0, kPathRole, QByteArray::fromStdString(item.path));
  row->setData(0, kFolderRole, item.isFolder);
  row->setData(0, kSizeRole, static_cast<qulonglong>(item.size));
  return row;
}

// What a row is sorted by, read once per sort rather than once per comparison.
struct SortKey {
  QTreeWidgetItem* row;
  bool folder;
  uint64_t size;
  QString text;  // case-folded column text
};

// Below zero when `a` comes before `b` in the ascending order of `column`.
int CompareKeys(const SortKey& a, const SortKey& b, int column) {
  if (column == CShellFileList::kColumnSize) {
    // The unit decides first, then the number; within a unit the byte count orders the numbers.
    const int unitA = SizeUnit(a.size);
    const int unitB = SizeUnit(b.size);
    if (unitA != unitB) return unitA < unitB ? -1 : 1;
    return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
  }
  if (a.folder != b.folder) return a.folder ? -1 : 1;
  return a.text.compare(b.text);
}

// Orders `rows` by `column`; rows that compare equal keep their order.
void SortRowList(QList<QTreeWidgetItem*>& rows, int column, bool ascending) {
  std::vector<SortKey> keys;
  keys.reserve(static_cast<std::size_t>(rows.size()));
  for (QTreeWidgetItem* row : rows) {
    keys.push_back(
        {row, CShellFileList::IsFolderRow(row), row->data(0, kSizeRole).toULongLong(),
         column == CShellFileList::kColumnSize ? QString() : row->text(column).toCaseFolded()});
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [column, ascending](const SortKey& a, const SortKey& b) {
                     const int order = CompareKeys(a, b, column);
                     return ascending ? order < 0 : order > 0;
                   });
  for (std::size_t i = 0; i < keys.size(); ++i) rows[static_cast<qsizetype>(i)] = keys[i].row;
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
  return row ? row->data(0, kPathRole).toByteArray().toStdString() : std::string();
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
  // Sorted before they go in, so the view lays them out once.
  SortRowList(rows, sortColumn_, sortAscending_);
  addTopLevelItems(rows);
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
  QList<QTreeWidgetItem*> rows = invisibleRootItem()->takeChildren();
  SortRowList(rows, sortColumn_, sortAscending_);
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
  // Percent-encoded from the path's bytes, so a name that is not valid UTF-8 arrives unchanged.
  for (const std::string& path : paths) {
    urls.append(
        QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/")));
  }
  data->setUrls(urls);
  const std::string block = BuildFileDropBlock(paths);
  data->setData(QString::fromLatin1(kFileDropMimeType),
                QByteArray(block.data(), static_cast<qsizetype>(block.size())));
  return data;
}

void CShellFileList::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidget::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton) return;
  releaseEndsDoubleClick_ = true;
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

void CShellFileList::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  if (releaseEndsDoubleClick_) {
    releaseEndsDoubleClick_ = false;
    return;
  }
  emit RowClicked();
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
