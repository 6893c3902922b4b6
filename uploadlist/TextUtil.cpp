/*
 * Trims ASCII whitespace from both ends, lower-cases ASCII letters, and replaces substrings. All
 * three work on bytes, so non-ASCII bytes pass through unchanged.
 */
#include "uploadlist/TextUtil.h"

namespace uploadlist {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

std::string Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  // A text made only of whitespace gives "".
  return text.substr(begin, end - begin);
}

std::string ToLowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // The search resumes after the inserted text, so ReplaceAll("aa", "a", "aa") ends with "aaaa"
    // and does not loop.
    at += to.size();
  }
  return text;
}

}  // namespace uploadlist
