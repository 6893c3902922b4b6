/*
 * Builds the file selector's panes and keeps the folder tree and the file list in step. The
 * constructor creates the title, tree, preview strip, split bar and list, shows the tree's root in
 * the list, then connects the signals: a tree selection or expansion refills the list, a folder
 * shown by the list selects the matching tree node, and clicks go to the preview strip or the
 * collector box. following_ stops each of these from echoing back through the other. Layout
 * recomputes every geometry from the split percentage and ShowPreview on each resize, split move
 * or preview change.
 */
#include "panels/FileSelectorBox.h"

#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>

#include "panels/FileCollectorBox.h"
#include "panels/PreviewStrip.h"
#include "panels/ShellFileList.h"
#include "panels/ShellFolderTree.h"
#include "platform/UploadControl.h"
#include "resources/StringTable.h"
#include "widgets/DesignFont.h"
#include "widgets/OwnerDrawButton.h"
#include "widgets/SplitBar.h"

namespace panels {
namespace {

constexpr int kTitleTextId = 207;  // "Ordner"
// The title's height when the list has no column header.
constexpr int kTitleHeightWithoutHeader = 20;

}  // namespace

CFileSelectorBox::CFileSelectorBox(CFileCollectorBox& collector, platform::IUploadControl& control,
                                   QWidget* parent, imaging::PreviewState& previewState)
    : QWidget(parent), collector_(collector), control_(control) {
  setObjectName(QStringLiteral("CFileSelectorBox"));
  setProperty(widgets::kChildIdProperty, kFileSelectorBoxId);
  setAcceptDrops(false);

  title_ = new QLabel(QString::fromStdString(resources::LoadString(kTitleTextId)), this);
  const QFont normalFont = widgets::MakeDesignFont(widgets::kNormalFont);
  title_->setFont(normalFont);
  tree_ = new CShellFolderTree(this);
  // Made before the split bar, which lies over the strip's first pixels.
  strip_ = new CPreviewStrip(control_, previewState, this);
  splitBar_ = new widgets::CSplitBar(this);
  list_ = new CShellFileList(this);
  // The rows are written in the control's small font, so a size such as "5.120,0 MB" fits the
  // narrow Größe column.
  tree_->setFont(normalFont);
  list_->setFont(normalFont);

  // The root is shown before the signals are connected; currentTreePath_ then holds the list's own
  // path, which FollowList compares against.
  QTreeWidgetItem* root = tree_->AddRoot();
  following_ = true;
  tree_->setCurrentItem(root);
  root->setExpanded(true);
  list_->ShowFolder(std::string());
  following_ = false;
  currentTreePath_ = list_->CurrentPath();

  connect(tree_, &QTreeWidget::currentItemChanged, this,
          &CFileSelectorBox::ShowTreeSelectionInList);
  connect(tree_, &QTreeWidget::itemExpanded, this, &CFileSelectorBox::ShowTreeSelectionInList);
  connect(list_, &CShellFileList::FolderShown, this, &CFileSelectorBox::FollowList);
  connect(list_, &CShellFileList::RowDoubleClicked, this, &CFileSelectorBox::OnRowDoubleClicked);
  connect(list_, &CShellFileList::RowClicked, this, &CFileSelectorBox::OnRowClicked);
  connect(splitBar_, &widgets::CSplitBar::Reported, this, &CFileSelectorBox::SplitMoved);
  Layout();
}

void CFileSelectorBox::Layout() {
  const int w = width();
  const int h = height();
  // With the initial 40 percent and a box 500 pixels wide, the tree gets 200 pixels; the integer
  // division rounds down.
  const int treeWidth = w * splitPercentage_ / 100;
  const QHeaderView* header = list_->header();
  // The title takes the list header's height plus one pixel, so the tree starts level with the
  // list's first row.
  const int titleHeight =
      header && !header->isHidden() ? header->sizeHint().height() + 1 : kTitleHeightWithoutHeader;
  title_->setGeometry(0, 0, treeWidth, titleHeight);
  tree_->setGeometry(0, titleHeight, treeWidth, h - titleHeight);
  splitBar_->setGeometry(treeWidth, 0, widgets::kSplitBarWidth, h);
  splitBar_->SetPercentage(splitPercentage_);
  int listX = treeWidth + widgets::kSplitBarWidth;
  const bool showPreview = control_.ShowPreview() != 0;
  // The list gives up kPreviewStripWidth pixels to the strip only while ShowPreview is non-zero.
  if (showPreview) listX += kPreviewStripWidth;
  list_->setGeometry(listX, 0, w - listX, h);
  // The strip spans from the tree's right edge to the list's left edge, so it paints its header,
  // labels and picture in its own coordinates.
  strip_->setGeometry(treeWidth, 0, listX - treeWidth, h);
  strip_->setVisible(showPreview);
  // The viewport follows the new size only when the list lays itself out, so its client width
  // is taken from the frame.
  int clientWidth = list_->contentsRect().width();
  if (list_->verticalScrollBar()->isVisible()) clientWidth -= list_->verticalScrollBar()->width();
  // For a client width of 305: name 183, type 61, and size gets the remaining 61, so rounding
  // losses always land in the size column.
  const int nameWidth = 6 * clientWidth / 10;
  const int typeWidth = 2 * clientWidth / 10;
  list_->setColumnWidth(CShellFileList::kColumnName, nameWidth);
  list_->setColumnWidth(CShellFileList::kColumnType, typeWidth);
  list_->setColumnWidth(CShellFileList::kColumnSize, clientWidth - nameWidth - typeWidth);
}

void CFileSelectorBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void CFileSelectorBox::ShowPreviewChanged() {
  Layout();
  update();
}

void CFileSelectorBox::SplitMoved(int percentage) {
  // An unchanged share skips the relayout and both repaints.
  if (percentage == splitPercentage_) return;
  splitPercentage_ = percentage;
  Layout();
  // The viewport is repainted at once; the strip is then refreshed from its top with inset 1,
  // without reloading the preview.
  list_->viewport()->repaint();
  RefreshPreview(kPreviewSplitInset, 1, 0);
}

void CFileSelectorBox::ShowFilePreview(const std::string& path) { strip_->ShowFilePreview(path); }

void CFileSelectorBox::RefreshPreview(int inset, int fromTop, int reload) {
  strip_->RefreshPreview(inset, fromTop, reload);
}

void CFileSelectorBox::ShowTreeSelectionInList() {
  if (following_) return;
  QTreeWidgetItem* node = tree_->currentItem();
  if (!node) return;
  following_ = true;
  list_->ShowFolder(CShellFolderTree::PathOf(node));
  // The list's own path is stored, not the node's, so FollowList's comparison sees the same
  // string.
  currentTreePath_ = list_->CurrentPath();
  following_ = false;
  // Only the first row is previewed, and only while ShowPreview is on; a row without a path is
  // skipped.
  if (control_.ShowPreview() == 0 || list_->topLevelItemCount() == 0) return;
  const std::string first = CShellFileList::PathOf(list_->topLevelItem(0));
  if (!first.empty()) ShowFilePreview(first);
}

void CFileSelectorBox::FollowList() {
  if (following_) return;
  const std::string& path = list_->CurrentPath();
  if (path == currentTreePath_) return;
  following_ = true;
  // currentTreePath_ moves only when the tree found a node for the path.
  if (tree_->SelectPath(path)) currentTreePath_ = path;
  following_ = false;
}

void CFileSelectorBox::OnRowClicked() {
  if (control_.ShowPreview() == 0) return;
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  // A preview is shown only for exactly one selected row.
  if (selected.size() != 1) return;
  const std::string path = CShellFileList::PathOf(selected.front());
  if (!path.empty()) ShowFilePreview(path);
}

void CFileSelectorBox::OnRowDoubleClicked() {
  // A file is added only when the double-click did not open a folder and exactly one row with a
  // path is selected.
  if (!list_->LastDoubleClickOpenedFolder()) {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.size() == 1) {
      const std::string path = CShellFileList::PathOf(selected.front());
      if (!path.empty()) collector_.AddPath(path);
    }
  }
  QTreeWidgetItem* node = tree_->currentItem();
  if (!node) return;
  // Expanding can refill the list through itemExpanded; selecting the child named like the
  // double-clicked row then moves the tree to the opened folder, and currentItemChanged refills
  // the list again. The first child whose first-column text matches wins.
  node->setExpanded(true);
  for (int i = 0; i < node->childCount(); ++i) {
    if (node->child(i)->text(0) == list_->LastDoubleClickedName()) {
      tree_->setCurrentItem(node->child(i));
      break;
    }
  }
}

}  // namespace panels
