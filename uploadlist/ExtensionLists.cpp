/*
 * Keeps the three extension lists, allow, deny and convert, for the admission rules. Each list
 * holds its parsed items and the raw text it was last given, filled by splitting that text at
 * commas and trimming and lower-casing each piece. Items and RawText return references. For a bad
 * index they return to static empty objects, so the reference remains valid.
 */
#include "uploadlist/ExtensionLists.h"

#include <algorithm>

#include "uploadlist/TextUtil.h"

namespace uploadlist {
namespace {

bool ValidIndex(int index) { return index >= 0 && index < ExtensionLists::kCount; }

// Calls `piece` for every comma-separated piece of `text`, trimmed and lower-cased.
template <typename Fn>
void ForEachPiece(const std::string& text, Fn piece) {
  size_t start = 0;
  for (;;) {
    // An empty text still yields one empty piece, and "a,,b," yields "a", "", "b" and "".
    const size_t comma = text.find(',', start);
    const size_t end = comma == std::string::npos ? text.size() : comma;
    piece(ToLowerAscii(Trim(text.substr(start, end - start))));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

const std::vector<std::string> kNoItems;
const std::string kNoText;

}  // namespace

void ExtensionLists::SetExtensionList(const std::string& text, int index) {
  if (!ValidIndex(index)) return;
  // The raw text keeps the empty pieces that the item list below drops.
  raw_[index] = text;
  ForEachPiece(text, [&](std::string item) {
    if (!item.empty()) items_[index].push_back(std::move(item));
  });
}

void ExtensionLists::RemoveExtension(const std::string& text, int index) {
  if (!ValidIndex(index)) return;
  auto& items = items_[index];
  // Only the items change; the raw text, and so GetExtensionListText, still shows the removed
  // extension.
  items.erase(std::remove(items.begin(), items.end(), text), items.end());
}

void ExtensionLists::ClearExtensionList(int index) {
  if (!ValidIndex(index)) return;
  items_[index].clear();
  raw_[index].clear();
}

std::string ExtensionLists::GetExtensionListText(int index) const {
  if (!ValidIndex(index)) return std::string();
  std::string result;
  bool first = true;
  // Rebuilt from the raw text rather than from the items, so the result shows exactly what was
  // set.
  ForEachPiece(raw_[index], [&](const std::string& item) {
    if (!first) result += ", ";
    result += item;
    first = false;
  });
  return result;
}

const std::vector<std::string>& ExtensionLists::Items(int index) const {
  return ValidIndex(index) ? items_[index] : kNoItems;
}

const std::string& ExtensionLists::RawText(int index) const {
  return ValidIndex(index) ? raw_[index] : kNoText;
}

}  // namespace uploadlist
