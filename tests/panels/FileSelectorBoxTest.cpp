/*
 * Tests the folder browser that the standard transfer area embeds: a folder tree beside a file
 * list, separated by a split bar, with an optional preview strip. The fixture's Collector builds a
 * CFileCollectorBox of a given control type in a shown 600x450 window. Selector finds the browser
 * by object name and returns null for variants that have none. The tests drive the tree and list
 * with real mouse events through QTest and check the layout, what a double-click adds or opens,
 * how tree and list follow each other, and what the preview strip shows.
 */
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <string>

#include "panels/FileCollectorBox.h"
#include "panels/FileSelectorBox.h"
#include "panels/PreviewStrip.h"
#include "panels/ShellFileList.h"
#include "panels/ShellFolderTree.h"
#include "panels/TransferList.h"
#include "tests/panels/PanelFixture.h"
#include "widgets/SplitBar.h"

namespace {

using panels::CFileSelectorBox;
using panels::CShellFileList;

class FileSelectorBoxTest : public paneltest::PanelTest {
 protected:
  // Builds the transfer area of the given variant in a shown window.
  panels::CFileCollectorBox& Collector(int16_t controlType = 0) {
    owner.control.controlType = controlType;
    collector = std::make_unique<panels::CFileCollectorBox>(owner, &window);
    window.resize(600, 450);
    collector->setGeometry(0, 0, 600, 450);
    collector->CreateWindow();
    // The window is shown so children become visible and get resize events, which the layout and
    // isVisible checks depend on.
    window.show();
    return *collector;
  }
  CFileSelectorBox* Selector() const {
    // Returns nullptr when the variant builds no browser.
    return collector->findChild<CFileSelectorBox*>(QStringLiteral("CFileSelectorBox"));
  }
  QTreeWidgetItem* Row(const CShellFileList& list, const std::string& name) const {
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
      // Rows are matched by full path through PathOf, not by display text, so a non-UTF-8 name is
      // still found.
      if (CShellFileList::PathOf(list.topLevelItem(i)) == Path(name)) return list.topLevelItem(i);
    }
    return nullptr;
  }
  static void DoubleClick(CShellFileList& list, QTreeWidgetItem* row) {
    // The selection is cleared and a single click first selects the row under the point before the
    // double click arrives.
    list.clearSelection();
    const QPoint at = list.visualItemRect(row).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }

  paneltest::FakeBoxOwner owner;
  QWidget window;
  std::unique_ptr<panels::CFileCollectorBox> collector;
};

TEST_F(FileSelectorBoxTest, OnlyTheStandardVariantBrowsesFolders) {
  struct Case {
    int16_t controlType;
    bool hasSelector;
  };
  // Types 0 and 7 get a browser and types 1 and 2 do not. At start the tree root is the expanded
  // desktop, the list holds one row per root child, and CurrentTreePath is empty.
  for (const Case c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{7, true}}) {
    Collector(c.controlType);
    CFileSelectorBox* selector = Selector();
    EXPECT_EQ(selector != nullptr, c.hasSelector) << c.controlType;
    if (!selector) continue;
    EXPECT_EQ(selector->property("childId").toInt(), 1053);
    EXPECT_EQ(selector->Title()->text(), "Ordner");
    // At start the tree shows the desktop opened and the list shows its content.
    QTreeWidgetItem* root = selector->Tree()->Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "Desktop");
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(selector->List()->topLevelItemCount(), root->childCount());
    EXPECT_EQ(selector->CurrentTreePath(), "");
  }
}

// The tree width is t = width * percentage / 100 in integer arithmetic, so 451 at 33 % gives 148.
// The 4-pixel split bar sits at x t, and the list starts after it, 80 further when the preview is
// on. At 800 and 40 % the list starts at 404 and is 396 wide, and the 84-wide strip starts at 320
// under the bar.
TEST_F(FileSelectorBoxTest, LaysOutTitleTreeSplitBarAndListByTheSplitPercentage) {
  struct Case {
    int width, height, percentage;
    int16_t showPreview;
  };
  const Case cases[] = {
      {600, 220, 40, 0},
      {451, 300, 33, 0},
      {800, 240, 40, 1},
  };
  Collector();
  CFileSelectorBox* selector = Selector();
  ASSERT_NE(selector, nullptr);
  for (const Case& c : cases) {
    owner.control.showPreview = c.showPreview;
    selector->SplitMoved(c.percentage);
    selector->resize(c.width, c.height);
    selector->ShowPreviewChanged();
    const int t = c.width * c.percentage / 100;
    // The title height is tied to the list's header height plus one, and the tree starts below it.
    const int titleHeight = selector->List()->header()->sizeHint().height() + 1;
    EXPECT_EQ(selector->Title()->geometry(), QRect(0, 0, t, titleHeight)) << c.width;
    EXPECT_EQ(selector->Tree()->geometry(), QRect(0, titleHeight, t, c.height - titleHeight));
    EXPECT_EQ(selector->SplitBar()->geometry(), QRect(t, 0, 4, c.height));
    EXPECT_EQ(selector->SplitBar()->Percentage(), c.percentage);
    const int x = t + 4 + (c.showPreview ? 80 : 0);
    EXPECT_EQ(selector->List()->geometry(), QRect(x, 0, c.width - x, c.height)) << c.width;
    // The strip spans from the tree to the list, under the split bar.
    EXPECT_EQ(selector->PreviewStrip()->isVisible(), c.showPreview != 0);
    if (c.showPreview) {
      EXPECT_EQ(selector->PreviewStrip()->geometry(), QRect(t, 0, 84, c.height));
    }
    const CShellFileList& list = *selector->List();
    int client = list.contentsRect().width();
    // A visible vertical scroll bar is taken off the client width. Columns 0 and 1 get 6/10 and
    // 2/10 of what is left, and column 2 gets the remainder so the three sum exactly.
    if (list.verticalScrollBar()->isVisible()) client -= list.verticalScrollBar()->width();
    EXPECT_EQ(list.columnWidth(0), 6 * client / 10) << c.width;
    EXPECT_EQ(list.columnWidth(1), 2 * client / 10) << c.width;
    EXPECT_EQ(list.columnWidth(0) + list.columnWidth(1) + list.columnWidth(2), client);
  }
}

TEST_F(FileSelectorBoxTest, DoubleClickAddsAFileAndOpensAFolderThatTheTreeFollows) {
  MakeFile("photo.jpg", std::string(2048, 'x'));
  // A Latin-1 name, not valid UTF-8: the path handed on is the file's own.
  MakeFile("caf\xe9.jpg", std::string(100, 'x'));
  MakeFolder("Fotos");
  MakeFile("Fotos/inner.jpg");
  panels::CFileCollectorBox& box = Collector();
  CFileSelectorBox* selector = Selector();
  ASSERT_NE(selector, nullptr);
  CShellFileList& list = *selector->List();
  // folder is the fixture's working folder, and showing it moves the list from code rather than
  // through the tree.
  list.ShowFolder(folder);
  // The list moved by itself, so the tree went along.
  EXPECT_EQ(selector->CurrentTreePath(), folder);
  EXPECT_EQ(panels::CShellFolderTree::PathOf(selector->Tree()->currentItem()), folder);

  // The 2048-byte file becomes one entry of that size and one row, and LastDoubleClickOpenedFolder
  // being false shows it was added, not opened.
  DoubleClick(list, Row(list, "photo.jpg"));
  ASSERT_EQ(box.List().GetEntries().size(), 1u);
  EXPECT_EQ(box.List().GetEntries().begin()->second.GetSize(), 2048u);
  EXPECT_EQ(box.ListView()->Model().RowCountOf(), 1);
  EXPECT_FALSE(list.LastDoubleClickOpenedFolder());
  DoubleClick(list, Row(list, "caf\xe9.jpg"));
  ASSERT_EQ(box.List().GetEntries().size(), 2u);
  bool latin1Added = false;
  // The Latin-1 entry is found by its 100-byte size, so the check does not depend on how its name
  // is keyed.
  for (const auto& [name, entry] : box.List().GetEntries()) latin1Added |= entry.GetSize() == 100;
  EXPECT_TRUE(latin1Added);

  // Double-clicking a folder opens it: list and tree both move to Fotos and the entry count stays
  // at 2.
  DoubleClick(list, Row(list, "Fotos"));
  EXPECT_TRUE(list.LastDoubleClickOpenedFolder());
  EXPECT_EQ(list.CurrentPath(), Path("Fotos"));
  EXPECT_EQ(selector->CurrentTreePath(), Path("Fotos"));
  EXPECT_EQ(panels::CShellFolderTree::PathOf(selector->Tree()->currentItem()), Path("Fotos"));
  EXPECT_EQ(box.List().GetEntries().size(), 2u);

  // Choosing a folder in the tree shows it in the list.
  selector->Tree()->setCurrentItem(selector->Tree()->currentItem()->parent());
  EXPECT_EQ(list.CurrentPath(), folder);
  EXPECT_EQ(selector->CurrentTreePath(), folder);
  EXPECT_TRUE(dialogs.Boxes().empty());
}

TEST_F(FileSelectorBoxTest, ASingleClickOrAFolderChangePreviewsWhileThePreviewIsOn) {
  MakeFolder("Urlaubsfotos");
  MakeFile("Urlaubsfotos/Strand_am_Meer.jpg", std::string(12345, 's'));
  MakeFile("Urlaubsfotos/zeta.txt", std::string(2048, 'z'));
  owner.control.showPreview = 1;
  Collector();
  CFileSelectorBox* selector = Selector();
  ASSERT_NE(selector, nullptr);
  selector->ShowPreviewChanged();
  const panels::CPreviewStrip& strip = *selector->PreviewStrip();
  CShellFileList& list = *selector->List();
  list.ShowFolder(Path("Urlaubsfotos"));
  // The list moved by itself: the tree follows, but no preview is asked for.
  EXPECT_EQ(strip.FolderLabel(), "Desktop");

  const auto click = [&](QTreeWidgetItem* row, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                      list.visualItemRect(row).center());
  };
  struct Case {
    const char* row;
    Qt::KeyboardModifiers modifiers;
    int16_t showPreview;
    const char* file;
    const char* size;
  };
  // With showPreview 0 the labels stay empty. File names are cut to ten characters plus "...", and
  // sizes are shown in KB with one decimal, so 12345 bytes is 12.06 KB, shown as 12.1 and 2048
  // bytes as 2.0.
  const Case cases[] = {
      {"Urlaubsfotos/zeta.txt", Qt::NoModifier, 0, "", ""},
      {"Urlaubsfotos/zeta.txt", Qt::NoModifier, 1, "zeta.txt", "Gr.:2.0 KB"},
      {"Urlaubsfotos/Strand_am_Meer.jpg", Qt::NoModifier, 1, "Strand_am_...", "Gr.:12.1 KB"},
      // Two rows selected: the strip keeps the last file.
      {"Urlaubsfotos/zeta.txt", Qt::ControlModifier, 1, "Strand_am_...", "Gr.:12.1 KB"},
  };
  for (const Case& c : cases) {
    owner.control.showPreview = c.showPreview;
    click(Row(list, c.row), c.modifiers);
    EXPECT_EQ(strip.FileLabel(), c.file) << c.row;
    EXPECT_EQ(strip.SizeLabel(), c.size) << c.row;
  }
  // The folder label is cut to nine characters plus "...", one fewer than file names get.
  EXPECT_EQ(strip.FolderLabel(), "Urlaubsfo...");

  // Choosing a folder in the tree previews the list's first row, here the folder itself.
  QTreeWidgetItem* photos = selector->Tree()->currentItem();
  // In the parent the first row is the Urlaubsfotos folder itself, so its name shows as a file cut
  // to ten characters, with a size of 0.0 KB.
  selector->Tree()->setCurrentItem(photos->parent());
  EXPECT_EQ(strip.FileLabel(), "Urlaubsfot...");
  EXPECT_EQ(strip.SizeLabel(), "Gr.:0.0 KB");
  // Returning to the folder previews its first row, Strand_am_Meer.jpg, and names the folder
  // again.
  selector->Tree()->setCurrentItem(photos);
  EXPECT_EQ(strip.FolderLabel(), "Urlaubsfo...");
  EXPECT_EQ(strip.FileLabel(), "Strand_am_...");
  EXPECT_TRUE(dialogs.Boxes().empty());
}

}  // namespace
