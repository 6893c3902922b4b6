#include "panels/TransferList.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>
#include <QTimer>
#include <algorithm>

#include "panels/DroppedFiles.h"
#include "panels/FileCollectorBox.h"
#include "widgets/OwnerDrawButton.h"

namespace panels {

CTransferList::CTransferList(CFileCollectorBox* box, TransferListBehaviour behaviour, int columns,
                             bool sorted, QWidget* parent)
    : QTreeView(parent), box_(box), behaviour_(behaviour), model_(columns, sorted) {
  setObjectName("CTransferList");
  setProperty(widgets::kChildIdProperty, kTransferListId);
  setModel(&model_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragDropMode(QAbstractItemView::DropOnly);
  setFrameShape(QFrame::StyledPanel);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  header()->setSectionResizeMode(QHeaderView::Interactive);
  // A one-column list's column is as wide as the whole list, its frame included; the frame's
  // few pixels are not worth a scroll bar.
  if (columns == 1) setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The selection stays visible while another window has the focus.
  QPalette colours = palette();
  colours.setColor(QPalette::Inactive, QPalette::Highlight,
                   colours.color(QPalette::Active, QPalette::Highlight));
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   colours.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(colours);
  dropGuard_.Register(this);
}

std::vector<std::string> CTransferList::SelectedKeys() const {
  std::vector<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows(0)) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> keys;
  keys.reserve(rows.size());
  for (int row : rows) keys.push_back(model_.RowAt(row).key);
  return keys;
}

void CTransferList::resizeEvent(QResizeEvent* event) {
  QTreeView::resizeEvent(event);
  ApplyColumnRule();
}

void CTransferList::ApplyColumnRule() {
  if (model_.columnCount() < 2) return;
  const int client = viewport()->width();
  if (columnWidth(0) + columnWidth(1) != client) setColumnWidth(1, client - columnWidth(0));
}

void CTransferList::dragEnterEvent(QDragEnterEvent* event) { AcceptLocalFiles(event); }

void CTransferList::dragMoveEvent(QDragMoveEvent* event) { AcceptLocalFiles(event); }

void CTransferList::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  if (!AcceptLocalFiles(event, paths)) return;
  // The files are taken once the drag has ended: adding may show notices and start an upload,
  // which must not run inside the drag source's drop protocol.
  QPointer<CFileCollectorBox> box = box_;
  if (!box) return;
  const TransferListBehaviour behaviour = behaviour_;
  QTimer::singleShot(0, box.data(), [box, behaviour, paths = std::move(paths)]() {
    if (box) box->FilesDroppedOnList(paths, behaviour == TransferListBehaviour::AddThenUpload);
  });
}

}  // namespace panels
