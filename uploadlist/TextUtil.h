#pragma once

#include <string>

namespace uploadlist {

// Small text helpers of the upload list. Case folding is ASCII only: extensions and keywords
// are ASCII, and UTF-8 bytes of other letters must stay as they are.
std::string Trim(const std::string& text);
std::string ToLowerAscii(std::string text);
// Replaces every occurrence of `from` (not empty) by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

}  // namespace uploadlist
