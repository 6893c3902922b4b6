#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "transfer/WireName.h"

namespace transfer {
namespace {

std::vector<std::string> Levels(std::initializer_list<const char*> levels) {
  return {levels.begin(), levels.end()};
}

// Local names (levels separated by "/") as the control writes them, and the levels the service
// reads back.
TEST(WireNameTest, EncodesOnlyWhatCouldBeMisreadAndDecodesBack) {
  struct Case {
    const char* local;
    const char* wire;
    std::vector<std::string> levels;
  };
  const Case cases[] = {
      {"a.jpg", "a.jpg", Levels({"a.jpg"})},
      {"Fotos 2024/Grüße aus Köln.txt", "Fotos 2024\\Grüße aus Köln.txt",
       Levels({"Fotos 2024", "Grüße aus Köln.txt"})},
      {"x\"y.txt", "x%22y.txt", Levels({"x\"y.txt"})},
      {"x%22y.txt", "x%2522y.txt", Levels({"x%22y.txt"})},
      {"100%.jpg", "100%25.jpg", Levels({"100%.jpg"})},
      {"sub\\a.txt", "sub%5Ca.txt", Levels({"sub\\a.txt"})},
      {"sub/a.txt", "sub\\a.txt", Levels({"sub", "a.txt"})},
      {"a;b/c;d.txt", "a%3Bb\\c%3Bd.txt", Levels({"a;b", "c;d.txt"})},
      {"x\r\ny\t.txt", "x%0D%0Ay%09.txt", Levels({"x\r\ny\t.txt"})},
      {" a b ", "%20a b%20", Levels({" a b "})},
      {" dir / x ", "%20dir \\ x%20", Levels({" dir ", " x "})},
      {"del\x7f", "del%7F", Levels({"del\x7f"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    EXPECT_EQ(EncodeWireName(c.local), c.wire);
    EXPECT_EQ(DecodeWireName(c.wire), c.levels);
  }
}

// Names that collided on the wire before: every pair stays apart.
TEST(WireNameTest, DifferentLocalNamesNeverShareAWireName) {
  const char* names[] = {"x\"y.txt",  "x%22y.txt",   "x%2522y.txt", "sub\\a.txt",
                         "sub/a.txt", "sub%5Ca.txt", "a;b",         "a%3Bb",
                         " a",        "%20a",        "a ",          "a%20"};
  std::set<std::string> wires;
  for (const char* name : names) wires.insert(EncodeWireName(name));
  EXPECT_EQ(wires.size(), std::size(names));
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string joined;
    for (const std::string& level : DecodeWireName(EncodeWireName(name))) {
      joined += (joined.empty() ? "" : "/") + level;
    }
    EXPECT_EQ(joined, name);
  }
}

// Names from other clients: a '%' without two hex digits stays, lower-case hex is read.
TEST(WireNameTest, DecodingIsLenientWithForeignNames) {
  EXPECT_EQ(DecodeWireName("100%"), Levels({"100%"}));
  EXPECT_EQ(DecodeWireName("a%2"), Levels({"a%2"}));
  EXPECT_EQ(DecodeWireName("a%zz"), Levels({"a%zz"}));
  EXPECT_EQ(DecodeWireName("a%5cb"), Levels({"a\\b"}));
  EXPECT_EQ(DecodeWireName("B\\\\x"), Levels({"B", "", "x"}));
  EXPECT_EQ(DecodeWireName(""), Levels({""}));
}

// The list writes a relative name's separators as "\"; the path says which of them were a
// backslash in a local name.
TEST(WireNameTest, LocalRelativeNameTellsSeparatorsFromBackslashesInNames) {
  struct Case {
    const char* path;
    const char* relative;
    const char* name;
    const char* local;
  };
  const Case cases[] = {
      {"/home/u/Fotos/B/x.jpg", "Fotos\\B\\x.jpg", "Fotos\\B\\x.jpg", "Fotos/B/x.jpg"},
      {"/home/u/sub/a\\b.txt", "sub\\a\\b.txt", "sub\\a\\b.txt", "sub/a\\b.txt"},
      {"/home/u/s\\t/a.png", "s\\t\\a.png", "s\\t\\a.jpg", "s\\t/a.jpg"},
      {"/home/u/F/noext", "F\\noext", "F\\noext.jpg", "F/noext.jpg"},
      {"/home/u/F/x.jpg", "F/x.jpg", "F/x.jpg", "F/x.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(LocalRelativeName(c.path, c.relative, c.name), c.local);
  }
}

}  // namespace
}  // namespace transfer
