#pragma once

#include <QPixmap>
#include <QString>
#include <QTreeWidget>

namespace widgets {

// The text of the temporary child a node shows while it is being filled.
inline constexpr char kLoadingText[] = "Loading...";

// A tree whose children are made only when a node is opened. Expanding a node freezes the tree's
// painting with its old picture kept on screen, asks the subclass to fill the node, then fixes
// the node's expand button and scrolls the new children into view without pushing the node out
// at the top. The animation hooks draw nothing unless a subclass gives them something to draw.
// UI thread only.
class CExpandingTree : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CExpandingTree(QWidget* parent = nullptr);

  // Progress of the node being filled, for the animation hooks; setting or adding wakes them.
  void SetProgress(int done, int total);
  void AddToTotal(int amount);
  int Progress() const { return progress_; }
  int Total() const { return total_; }

  // The node of the current expansion (none when idle) and whether the frozen picture stands in
  // for the tree.
  QTreeWidgetItem* NodeBeingFilled() const { return filling_; }
  bool SnapshotValid() const { return snapshotValid_; }

 protected:
  // Animation hooks; the base draws nothing.
  virtual void BeginAnimation(QTreeWidgetItem* placeholder);
  virtual void DrawFrame(bool tick, int progress, int total);
  virtual void EndAnimation();
  // Whether an already filled node is filled again when it is opened; the base says no.
  virtual bool RefreshChildren(QTreeWidgetItem* node);
  // Adds the node's children; answers true when the node got its children.
  virtual bool FillNode(QTreeWidgetItem* node) = 0;

  void paintEvent(QPaintEvent* event) override;

 private:
  void OnExpanded(QTreeWidgetItem* node);
  void OnCollapsed(QTreeWidgetItem* node);
  // Opening (before the children are made): answers false when there is nothing to fill.
  bool BeginFill(QTreeWidgetItem* node);
  void FinishFill(QTreeWidgetItem* node);
  void ScrollChildrenIntoView(QTreeWidgetItem* node);

  QString placeholderText_ = QString::fromLatin1(kLoadingText);
  QTreeWidgetItem* filling_ = nullptr;
  QTreeWidgetItem* placeholder_ = nullptr;
  int progress_ = 1;
  int total_ = 0;
  QPixmap snapshot_;
  bool snapshotValid_ = false;
  bool animate_ = false;
};

}  // namespace widgets
