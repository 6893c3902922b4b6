/*
 * Tests a tree widget that fills a node's children lazily when the node is expanded. CountingTree
 * overrides the fill, refresh and animation hooks, creates children from a table keyed by node
 * text, and records each fill along with the widget state seen during it. Fixture builds a shown
 * 200x200 tree with one root that shows an expand indicator, so expanding the root triggers a
 * fill. The tests check the expand button after a fill, when a filled node is filled again, and
 * where the view scrolls afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidgetItem>
#include <map>
#include <vector>

#include "widgets/ExpandingTree.h"

namespace {

// A tree whose nodes get as many children as the table says, recording each fill and what the
// tree looked like while it ran.
class CountingTree : public widgets::CExpandingTree {
 public:
  // Nodes whose text is not a key here get no children.
  std::map<QString, int> childCounts;  // by node text; missing means none
  bool fillAnswer = true;
  bool refresh = false;
  std::vector<QString> filled;
  // Each of these three flags starts true and is ANDed in every fill, so one fill that sees the
  // wrong state leaves it false.
  bool paintingOffDuringFill = true;
  bool snapshotValidDuringFill = true;
  bool placeholderGoneDuringFill = true;
  std::vector<QString> placeholders;  // the texts the animation was begun with
  int animationsEnded = 0;

 protected:
  void BeginAnimation(QTreeWidgetItem* placeholder) override {
    placeholders.push_back(placeholder->text(0));
  }
  void EndAnimation() override { ++animationsEnded; }
  // The returned value decides whether an already filled node is filled again when it is expanded
  // next.
  bool RefreshChildren(QTreeWidgetItem*) override { return refresh; }
  bool FillNode(QTreeWidgetItem* node) override {
    filled.push_back(node->text(0));
    paintingOffDuringFill = paintingOffDuringFill && !updatesEnabled();
    snapshotValidDuringFill = snapshotValidDuringFill && SnapshotValid();
    placeholderGoneDuringFill = placeholderGoneDuringFill && node->childCount() == 0;
    // count() is checked first because operator[] would insert a missing key.
    const int count = childCounts.count(node->text(0)) ? childCounts[node->text(0)] : 0;
    for (int i = 0; i < count; ++i) {
      auto* child =
          new QTreeWidgetItem(node, QStringList(node->text(0) + "/" + QString::number(i)));
      // Each new child shows an indicator, so it too can be expanded and filled.
      child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    return fillAnswer;
  }
};

struct Fixture {
  CountingTree tree;
  QTreeWidgetItem* root;
  Fixture() {
    tree.setHeaderHidden(true);
    tree.resize(200, 200);
    root = new QTreeWidgetItem(&tree, QStringList("root"));
    root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    tree.show();
  }
  QTreeWidgetItem* Add(QTreeWidgetItem* parent, const QString& text) {
    auto* node = new QTreeWidgetItem(parent, QStringList(text));
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return node;
  }
};

TEST(ExpandingTreeTest, ExpandButtonFollowsWhatTheFillFound) {
  struct Case {
    const char* name;
    int children;
    bool fillAnswer;
    bool expandedAfter;
    QTreeWidgetItem::ChildIndicatorPolicy indicator;
  };
  // A successful fill with no children drops the indicator but stays expanded. A failed fill
  // collapses the node and keeps the indicator, so the node can be expanded again.
  const Case cases[] = {
      {"three sub-folders", 3, true, true, QTreeWidgetItem::ShowIndicator},
      {"no sub-folders", 0, true, true, QTreeWidgetItem::DontShowIndicator},
      {"fill failed", 0, false, false, QTreeWidgetItem::ShowIndicator},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.root->setExpanded(true);
    QTreeWidgetItem* node = f.Add(f.root, "node");
    f.tree.childCounts["node"] = c.children;
    f.tree.fillAnswer = c.fillAnswer;
    node->setExpanded(true);
    EXPECT_EQ(node->childCount(), c.children) << c.name;
    EXPECT_EQ(node->isExpanded(), c.expandedAfter) << c.name;
    EXPECT_EQ(node->childIndicatorPolicy(), c.indicator) << c.name;
    EXPECT_EQ(f.tree.NodeBeingFilled(), nullptr) << c.name;
    EXPECT_TRUE(f.tree.updatesEnabled()) << c.name;
    // Once the fill is over, painting is back on and the snapshot is no longer valid.
    EXPECT_FALSE(f.tree.SnapshotValid()) << c.name;
  }
}

TEST(ExpandingTreeTest, FreezesThePictureAndDropsThePlaceholderWhileFilling) {
  Fixture f;
  f.tree.childCounts["root"] = 2;
  f.root->setExpanded(true);
  ASSERT_EQ(f.tree.filled.size(), 1u);
  EXPECT_TRUE(f.tree.paintingOffDuringFill);
  EXPECT_TRUE(f.tree.snapshotValidDuringFill);
  EXPECT_TRUE(f.tree.placeholderGoneDuringFill);
  ASSERT_EQ(f.root->childCount(), 2);
  EXPECT_EQ(f.root->child(0)->text(0), "root/0");
  // The animation begins on the "Loading..." placeholder and ends exactly once.
  EXPECT_EQ(f.tree.placeholders, std::vector<QString>{QStringLiteral("Loading...")});
  EXPECT_EQ(f.tree.animationsEnded, 1);
}

TEST(ExpandingTreeTest, FillsAFilledNodeAgainOnlyWhenAskedTo) {
  for (const bool refresh : {false, true}) {
    Fixture f;
    f.tree.refresh = refresh;
    f.tree.childCounts["root"] = 2;
    f.root->setExpanded(true);
    // Collapsing and expanding again fills a second time only when RefreshChildren returns true.
    f.root->setExpanded(false);
    f.root->setExpanded(true);
    EXPECT_EQ(f.tree.filled.size(), refresh ? 2u : 1u) << refresh;
    EXPECT_EQ(f.root->childCount(), 2) << refresh;
  }
}

TEST(ExpandingTreeTest, ScrollsChildrenIntoViewButKeepsTheNodeOnScreen) {
  struct Case {
    const char* name;
    int children;
  };
  // A few children fit below the node; many would push it out at the top.
  const Case cases[] = {{"few", 3}, {"many", 200}};
  for (const Case& c : cases) {
    Fixture f;
    // Forty children make the list taller than the 200-pixel view, so the last child has to be
    // scrolled to.
    f.tree.childCounts["root"] = 40;
    f.root->setExpanded(true);
    QTreeWidgetItem* last = f.root->child(39);
    f.tree.scrollToItem(last);
    f.tree.childCounts[last->text(0)] = c.children;
    last->setExpanded(true);
    // Lets pending scroll work run before the geometry is read.
    QApplication::processEvents();
    const QRect viewport = f.tree.viewport()->rect();
    const QRect node = f.tree.visualItemRect(last);
    EXPECT_GE(node.top(), 0) << c.name;
    EXPECT_TRUE(viewport.contains(node.center())) << c.name;
    if (c.children == 3) {
      EXPECT_TRUE(viewport.contains(f.tree.visualItemRect(last->child(2)).center())) << c.name;
    } else {
      // With 200 children the node is scrolled to the very top, not past it.
      EXPECT_EQ(f.tree.itemAt(0, 0), last) << c.name;
    }
  }
}

}  // namespace
