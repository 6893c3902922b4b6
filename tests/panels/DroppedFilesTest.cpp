/*
 * Checks that LocalFilesOf turns a text/uri-list drag into local paths only when every entry is a
 * local file URL. Otherwise it returns false and leaves the vector empty. Percent escapes decode
 * to raw bytes, so a Latin-1 name keeps its single byte instead of becoming UTF-8.
 */
#include <QMimeData>
#include <string>
#include <vector>

#include "panels/DroppedFiles.h"
#include "tests/panels/PanelFixture.h"

namespace {

using panels::LocalFilesOf;

TEST(DroppedFilesTest, TakesOnlyListsOfLocalFileUrls) {
  struct Case {
    const char* name;
    QByteArray uriList;
    std::vector<std::string> paths;  // empty: refused
  };
  const Case cases[] = {
      {"two files in drop order",
       "file:///tmp/b.jpg\r\nfile:///tmp/a.jpg\r\n",
       {"/tmp/b.jpg", "/tmp/a.jpg"}},
      {"percent-encoded blank and umlaut",
       "file:///tmp/Urlaub%202024/gr%C3%BC%C3%9F.jpg",
       {"/tmp/Urlaub 2024/gr\xc3\xbc\xc3\x9f.jpg"}},
      {"a Latin-1 name stays its bytes", "file:///tmp/caf%E9.jpg", {"/tmp/caf\xe9.jpg"}},
      {"localhost is this machine", "file://localhost/tmp/a.jpg", {"/tmp/a.jpg"}},
      {"comments and LF-only lines",
       "# from a file manager\nfile:///tmp/a.jpg\n\n",
       {"/tmp/a.jpg"}},
      {"upper-case scheme", "FILE:///tmp/a.jpg", {"/tmp/a.jpg"}},
      {"remote web address", "http://example.com/a.jpg", {}},
      {"file on another host", "file://server/share/a.jpg", {}},
      {"one remote URL spoils the drop", "file:///tmp/a.jpg\r\nhttps://example.com/b.jpg", {}},
      {"relative file URL", "file:a.jpg", {}},
      {"zero byte in the name", "file:///tmp/a%00.jpg", {}},
      {"empty list", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QMimeData data;
    data.setData(panels::kUriListMimeType, c.uriList);
    // The vector starts with a stale entry, so each case proves that an accepted drop replaces
    // what the caller held and a refused one clears it.
    std::vector<std::string> paths{"left over"};
    EXPECT_EQ(LocalFilesOf(&data, paths), !c.paths.empty());
    EXPECT_EQ(paths, c.paths);
  }
}

// A plain-text path is refused just like null mime data, and neither call writes into paths.
TEST(DroppedFilesTest, RefusesDragsWithoutAUrlList) {
  QMimeData text;
  text.setText("/tmp/a.jpg");
  std::vector<std::string> paths;
  EXPECT_FALSE(LocalFilesOf(&text, paths));
  EXPECT_FALSE(LocalFilesOf(nullptr, paths));
  EXPECT_TRUE(paths.empty());
}

}  // namespace
