#include "widgets/ExpandingTree.h"

#include <QPaintEvent>
#include <QPainter>

namespace widgets {

CExpandingTree::CExpandingTree(QWidget* parent) : QTreeWidget(parent) {
  connect(this, &QTreeWidget::itemExpanded, this, &CExpandingTree::OnExpanded);
  connect(this, &QTreeWidget::itemCollapsed, this, &CExpandingTree::OnCollapsed);
}

void CExpandingTree::SetProgress(int done, int total) {
  progress_ = done;
  total_ = total;
  DrawFrame(false, progress_, total_);
}

void CExpandingTree::AddToTotal(int amount) {
  total_ += amount;
  DrawFrame(false, progress_, total_);
}

void CExpandingTree::BeginAnimation(QTreeWidgetItem*) {}
void CExpandingTree::DrawFrame(bool, int, int) {}
void CExpandingTree::EndAnimation() {}
bool CExpandingTree::RefreshChildren(QTreeWidgetItem*) { return false; }

void CExpandingTree::OnExpanded(QTreeWidgetItem* node) {
  if (!node || filling_) return;
  // The view opens the node before it tells us, so both halves of the expansion run here: the
  // placeholder and the frozen picture first, then the fill.
  if (!BeginFill(node)) return;
  FinishFill(node);
}

void CExpandingTree::OnCollapsed(QTreeWidgetItem* node) {
  if (!node || !RefreshChildren(node)) return;
  qDeleteAll(node->takeChildren());
}

bool CExpandingTree::BeginFill(QTreeWidgetItem* node) {
  if (node->childCount() > 0) {
    if (!RefreshChildren(node)) return false;
    qDeleteAll(node->takeChildren());
  }
  filling_ = node;
  viewport()->repaint();
  setUpdatesEnabled(false);
  placeholder_ = new QTreeWidgetItem(node, QStringList(placeholderText_));
  progress_ = 1;
  total_ = 0;
  return true;
}

void CExpandingTree::FinishFill(QTreeWidgetItem* node) {
  if (animate_) {
    setUpdatesEnabled(true);
    scrollToItem(placeholder_);
    viewport()->repaint();
  }
  BeginAnimation(placeholder_);
  // The picture on screen now stays there until the new children are painted: painting is off
  // and, should the window system ask for a repaint meanwhile, the snapshot is drawn instead.
  setUpdatesEnabled(false);
  snapshot_ = viewport()->grab();
  snapshotValid_ = true;

  delete placeholder_;
  placeholder_ = nullptr;
  const bool filled = FillNode(node);
  EndAnimation();

  // The tree's first node keeps its button; every other node shows one only when it has
  // children now, or closes again when the fill failed and left it empty.
  if (node != topLevelItem(0)) {
    if (filled) {
      node->setChildIndicatorPolicy(node->childCount() > 0 ? QTreeWidgetItem::ShowIndicator
                                                           : QTreeWidgetItem::DontShowIndicator);
    } else if (node->childCount() == 0) {
      const QSignalBlocker blocker(this);
      node->setExpanded(false);
    }
  }

  snapshotValid_ = false;
  snapshot_ = QPixmap();
  setUpdatesEnabled(true);
  filling_ = nullptr;
  if (node->isExpanded()) ScrollChildrenIntoView(node);
}

void CExpandingTree::ScrollChildrenIntoView(QTreeWidgetItem* node) {
  for (int i = 0; i < node->childCount(); ++i) {
    scrollToItem(node->child(i), QAbstractItemView::EnsureVisible);
    if (itemAt(0, 0) == node) break;
  }
}

void CExpandingTree::paintEvent(QPaintEvent* event) {
  if (snapshotValid_) {
    QPainter painter(viewport());
    painter.drawPixmap(0, 0, snapshot_);
    return;
  }
  QTreeWidget::paintEvent(event);
}

}  // namespace widgets
