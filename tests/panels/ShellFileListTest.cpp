/*
 * Tests the folder file list and the folder tree built from it, on real files made in the
 * fixture's folder. Each test builds files, folders and links, calls ShowFolder, and reads the
 * rows back through Names and Row. The tests check how rows are sorted, which entries are left
 * out, how sizes and type names are shown, and how the drag data is built. A final test feeds
 * broken blocks to ReadFileDropBlock directly.
 */
#include <QLocale>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "panels/FileDropBlock.h"
#include "panels/ShellFileList.h"
#include "panels/ShellFolderTree.h"
#include "tests/panels/PanelFixture.h"

namespace {

using panels::CShellFileList;

class ShellFileListTest : public paneltest::PanelTest {
 protected:
  // The Name column from top to bottom.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
      names.push_back(list.topLevelItem(i)->text(CShellFileList::kColumnName).toStdString());
    }
    return names;
  }
  // Finds the row whose PathOf equals the fixture path of the name, and returns nullptr when no
  // row matches.
  QTreeWidgetItem* Row(const std::string& name) const {
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = list.topLevelItem(i);
      if (CShellFileList::PathOf(row) == Path(name)) return row;
    }
    return nullptr;
  }

  CShellFileList list;
};

// A click on the column already sorted flips the direction, so the first Name click gives
// descending. A click on a new column starts ascending. Names compare without case, so b-folder
// comes before Z-folder.
TEST_F(ShellFileListTest, SortsByTheClickedColumnWithFoldersTogether) {
  MakeFolder("b-folder");
  MakeFolder("Z-folder");
  MakeFile("a.txt", std::string(3000, 'x'));
  MakeFile("0.png", std::string(100, 'x'));
  MakeFile("b.txt", std::string(2048, 'x'));
  list.ShowFolder(folder);

  struct Case {
    int clickedColumn;  // -1: as shown, before any click
    bool ascending;
    std::vector<std::string> names;
  };
  // Ties keep their earlier order in both directions, so a.txt stays before b.txt even when Type
  // is descending. In descending order the files come first and the folders come after them.
  const Case cases[] = {
      {-1, true, {"b-folder", "Z-folder", "0.png", "a.txt", "b.txt"}},
      {CShellFileList::kColumnName, false, {"b.txt", "a.txt", "0.png", "Z-folder", "b-folder"}},
      {CShellFileList::kColumnName, true, {"b-folder", "Z-folder", "0.png", "a.txt", "b.txt"}},
      // Type names: folders first, then by the type's name ("plain text document" before
      // "PNG image"); equal types keep their order.
      {CShellFileList::kColumnType, true, {"b-folder", "Z-folder", "a.txt", "b.txt", "0.png"}},
      {CShellFileList::kColumnType, false, {"0.png", "a.txt", "b.txt", "b-folder", "Z-folder"}},
      // Sizes: folders show 0,0 KB, then by size.
      {CShellFileList::kColumnSize, true, {"b-folder", "Z-folder", "0.png", "b.txt", "a.txt"}},
      {CShellFileList::kColumnSize, false, {"a.txt", "b.txt", "0.png", "b-folder", "Z-folder"}},
  };
  for (const Case& c : cases) {
    if (c.clickedColumn >= 0) list.SortByColumn(c.clickedColumn);
    EXPECT_EQ(list.SortAscending(), c.ascending) << c.clickedColumn;
    EXPECT_EQ(Names(), c.names) << "column " << c.clickedColumn << " ascending " << c.ascending;
  }
}

// Symlinks of any kind, a dangling one included, and dot-named entries are never listed. A folder
// holding nothing else then shows the single row "(leer)".
TEST_F(ShellFileListTest, ShowsOnlyPlainVisibleItemsAndEmptyFoldersAsLeer) {
  MakeFolder("only-links");
  MakeFile("target.txt");
  MakeFolder("sub");
  std::filesystem::create_symlink(Path("target.txt"), Path("only-links/file-link"));
  std::filesystem::create_symlink(Path("sub"), Path("only-links/folder-link"));
  std::filesystem::create_symlink(Path("missing"), Path("only-links/dangling"));
  MakeFile(".hidden.txt");
  MakeFolder(".hidden-folder");
  MakeLink("link.txt", Path("target.txt"));

  struct Case {
    std::string shown;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {folder, {"only-links", "sub", "target.txt"}},
      {Path("only-links"), {"(leer)"}},
      {Path("sub"), {"(leer)"}},
  };
  for (const Case& c : cases) {
    list.ShowFolder(c.shown);
    EXPECT_EQ(Names(), c.names) << c.shown;
    // The current path is the shown folder even when only the "(leer)" row is listed.
    EXPECT_EQ(list.CurrentPath(), c.shown);
  }
  // "(leer)" is no file: it has no path to add or drag.
  list.topLevelItem(0)->setSelected(true);
  EXPECT_TRUE(list.SelectedPaths().empty());
  EXPECT_EQ(list.SelectionMimeData(), nullptr);

  // The folder tree leaves out the same items.
  panels::CShellFolderTree tree;
  tree.AddRoot();
  ASSERT_TRUE(tree.SelectPath(folder));
  QTreeWidgetItem* node = tree.currentItem();
  // target.txt is a file and .hidden-folder is hidden, so the tree keeps only the two plain
  // folders.
  ASSERT_EQ(node->childCount(), 2);
  EXPECT_EQ(node->child(0)->text(0), "only-links");
  EXPECT_EQ(node->child(1)->text(0), "sub");
  // Folders without sub-folders lose their expand button when opened.
  node->child(1)->setExpanded(true);
  EXPECT_EQ(node->child(1)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
}

// A removed folder, a file and a folder without permissions each show "(leer)". Expanding every
// tree child reads them as well, and none of this may open a message box.
TEST_F(ShellFileListTest, UnreadableFolderIsEmptyWithoutAMessage) {
  MakeFolder("gone");
  MakeFolder("locked/inside");
  std::vector<std::string> unreadable = {Path("gone"), Path("not-a-folder.txt")};
  MakeFile("not-a-folder.txt");
  std::filesystem::remove(Path("gone"));
  // Permissions do not stop the superuser, so the locked folder only counts for other users.
  std::filesystem::permissions(Path("locked"), std::filesystem::perms::none);
  if (geteuid() != 0) unreadable.push_back(Path("locked"));
  for (const std::string& path : unreadable) {
    list.ShowFolder(path);
    EXPECT_EQ(Names(), std::vector<std::string>{"(leer)"}) << path;
  }
  panels::CShellFolderTree tree;
  tree.AddRoot();
  ASSERT_TRUE(tree.SelectPath(folder));
  for (int i = 0; i < tree.currentItem()->childCount(); ++i) {
    tree.currentItem()->child(i)->setExpanded(true);
  }
  // Owner rights are given back before the test ends, so the locked folder can be read and removed
  // again.
  std::filesystem::permissions(Path("locked"), std::filesystem::perms::owner_all);
  EXPECT_TRUE(dialogs.Boxes().empty());
}

// Sizes below 2^32 bytes are shown in KB with one decimal that is cut off, not rounded. 1536 /
// 1024 gives 1,5, and 4294967295 / 1024 = 4194303.99… shows ,9. From 2^32 bytes on, sizes are
// shown in MB: 2^32 / 2^20 = 4096,0 and 5·2^30 / 2^20 = 5120,0.
TEST_F(ShellFileListTest, SizesUseKilobytesBelowFourGigabytesAndMegabytesFromThere) {
  struct Case {
    const char* name;
    uint64_t size;
    const char* text;
  };
  const Case cases[] = {
      {"empty.bin", 0, "0,0 KB"},
      {"small.bin", 1536, "1,5 KB"},
      {"below-4g.bin", (uint64_t{1} << 32) - 1, "4194.303,9 KB"},
      {"at-4g.bin", uint64_t{1} << 32, "4.096,0 MB"},
      {"five-gb.bin", uint64_t{5} << 30, "5.120,0 MB"},
  };
  for (const Case& c : cases) {
    MakeFile(c.name, "");
    // Sparse: the large files take no room on disk.
    std::filesystem::resize_file(Path(c.name), c.size);
  }
  list.ShowFolder(folder);
  for (const Case& c : cases) {
    QTreeWidgetItem* row = Row(c.name);
    ASSERT_NE(row, nullptr) << c.name;
    EXPECT_EQ(row->text(CShellFileList::kColumnSize).toStdString(), c.text) << c.name;
  }
  // The size column sorts by the byte count, not by the text, so the row shown in MB ends up after
  // the row shown in KB.
  list.SortByColumn(CShellFileList::kColumnSize);
  EXPECT_EQ(Names(), (std::vector<std::string>{"empty.bin", "small.bin", "below-4g.bin",
                                               "at-4g.bin", "five-gb.bin"}));
}

// The Typ column speaks German whatever the process locale is.
TEST_F(ShellFileListTest, TypeNamesAreGerman) {
  MakeFolder("Fotos");
  MakeFile("bild.jpg", "x");
  MakeFile("notiz.txt", "x");
  list.ShowFolder(folder);
  const std::pair<const char*, const char*> cases[] = {
      {"Fotos", "Ordner"}, {"bild.jpg", "JPEG-Bild"}, {"notiz.txt", "Einfaches Textdokument"}};
  for (const auto& [name, type] : cases) {
    QTreeWidgetItem* row = Row(name);
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(row->text(CShellFileList::kColumnType).toStdString(), type) << name;
  }
  // The German names must not come from changing the process-wide default locale.
  EXPECT_EQ(QLocale().language(), QLocale::system().language());
}

TEST_F(ShellFileListTest, DragCarriesFileUrlsAndTheFileDropBlock) {
  MakeFile("one.jpg");
  MakeFile("two words.jpg");
  MakeFile("three.jpg");
  // A Latin-1 name, not valid UTF-8: its bytes must survive the drag.
  MakeFile("caf\xe9.jpg");
  MakeFolder("folder");
  list.ShowFolder(folder);
  // The picked order differs from the display order, and the URLs and the block follow the picked
  // order.
  const std::vector<std::string> picked = {"two words.jpg", "one.jpg", "caf\xe9.jpg", "three.jpg"};
  for (const std::string& name : picked) {
    list.selectionModel()->select(list.indexFromItem(Row(name)),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  std::unique_ptr<QMimeData> data(list.SelectionMimeData());
  ASSERT_NE(data, nullptr);

  std::vector<std::string> expected;
  for (const std::string& name : picked) expected.push_back(Path(name));
  std::vector<std::string> urls;
  for (const QUrl& url : data->urls()) {
    EXPECT_TRUE(url.isLocalFile());
    // Percent-decoding the fully encoded path and reading it as Latin-1 gives back the raw bytes,
    // so the 0xE9 byte compares equal with the path as made.
    urls.push_back(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
  }
  EXPECT_EQ(urls, expected);
  EXPECT_TRUE(data->hasFormat("text/uri-list"));

  const QByteArray bytes = data->data(panels::kFileDropMimeType);
  const std::string block(bytes.constData(), static_cast<size_t>(bytes.size()));
  size_t listLength = 0;
  for (const std::string& path : expected) listLength += path.size() + 1;
  // The block is the smallest multiple of 32 greater than listLength + 22. For listLength 50 that
  // is (72 / 32 + 1) · 32 = 96.
  EXPECT_EQ(block.size(), ((listLength + 22) / 32 + 1) * 32);
  // Header: list offset 20, then drop point, non-client and wide flags all zero.
  EXPECT_EQ(block.substr(0, 20), std::string("\x14\0\0\0", 4) + std::string(16, '\0'));
  std::string body;
  for (const std::string& path : expected) body += path + '\0';
  EXPECT_EQ(block.substr(20, body.size()), body);
  // Past the null-terminated paths the block holds only zero bytes, so the list ends with an empty
  // entry.
  EXPECT_EQ(block.find_first_not_of('\0', 20 + body.size()), std::string::npos);
  EXPECT_EQ(panels::ReadFileDropBlock(block), expected);
}

// Each broken input yields an empty list: an empty block, a 19-byte header, a nonzero byte at
// offset 16 in the zeroed flags, a list offset of 4 instead of 20, and a list with no terminating
// null.
TEST(FileDropBlockTest, ReadRefusesBrokenBlocks) {
  const std::string good = panels::BuildFileDropBlock({"/a", "/b"});
  std::string wide = good;
  wide[16] = 1;
  std::string badOffset = good;
  badOffset[0] = 4;
  std::string unterminated = good.substr(0, 20) + "/a";
  const std::string broken[] = {"", good.substr(0, 19), wide, badOffset, unterminated};
  for (const std::string& block : broken) {
    EXPECT_TRUE(panels::ReadFileDropBlock(block).empty()) << block.size();
  }
  // A block built from no paths reads back as an empty list, not as a failure.
  EXPECT_EQ(panels::ReadFileDropBlock(panels::BuildFileDropBlock({})).size(), 0u);
}

}  // namespace
