#pragma once

#include <string>
#include <vector>

namespace uploadlist {

// The three extension lists that decide which files are admitted (index 0 allow, 1 deny,
// 2 allow-and-convert), each with the raw text it was last given. Items are trimmed and
// lower-cased; the same item may occur twice. An index outside 0..2 is ignored everywhere.
class ExtensionLists {
 public:
  static constexpr int kAllow = 0;
  static constexpr int kDeny = 1;
  static constexpr int kConvert = 2;
  static constexpr int kCount = 3;

  // Stores `text` as the raw text and appends its comma-separated, non-empty items. Does not
  // empty the list first: callers clear it before.
  void SetExtensionList(const std::string& text, int index);
  // Removes every item equal to `text` (exact comparison).
  void RemoveExtension(const std::string& text, int index);
  // Empties the list and its raw text.
  void ClearExtensionList(int index);
  // The raw text's pieces trimmed and lower-cased, joined with ", "; empty pieces are kept
  // ("jpg,,gif" gives "jpg, , gif").
  std::string GetExtensionListText(int index) const;

  const std::vector<std::string>& Items(int index) const;
  const std::string& RawText(int index) const;

 private:
  std::vector<std::string> items_[kCount];
  std::string raw_[kCount];
};

}  // namespace uploadlist
