/*
 * Turns a check reply into a ControlView the way the control reads it. ReadAsControl walks the
 * reply line by line, classes each line by its prefix or keyword, and fills in the batch result
 * and a verdict per file name, using TrimBoth and HasNonBlankAfter as helpers.
 */
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace servicetest {

// Reads a check reply the way the control does: lines with leading white space removed, empty
// lines skipped; the reply is well-formed when its last non-empty line is recognised.
struct ControlView {
  bool wellFormed = false;
  bool hasBatch = false;
  // Stays -1 when the line has no ";" to split off a code.
  int batchCode = -1;
  std::string batchText;
  struct FileVerdict {
    int code = -1;
    std::string text;
  };
  std::map<std::string, FileVerdict> files;
};

// An all-blank text gives an empty string; "  ok \r" gives "ok".
inline std::string TrimBoth(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// "SID=" and "SID=  " give false, while "SID=x" gives true.
inline bool HasNonBlankAfter(const std::string& line, const std::string& prefix) {
  return line.compare(0, prefix.size(), prefix) == 0 &&
         line.find_first_not_of(" \t", prefix.size()) != std::string::npos;
}

inline ControlView ReadAsControl(const std::string& reply, int controlType) {
  ControlView view;
  bool lastRecognised = false;
  bool any = false;
  std::size_t start = 0;
  while (start < reply.size()) {
    std::size_t end = reply.find('\n', start);
    if (end == std::string::npos) end = reply.size();
    std::string line = reply.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    // Blank lines are skipped without touching lastRecognised, so trailing empty lines do not
    // spoil a reply.
    if (first == std::string::npos) continue;
    line.erase(0, first);
    any = true;
    // The keyword runs up to the first space; a line without a space has an empty rest.
    const std::string keyword = line.substr(0, line.find(' '));
    const std::string rest =
        line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
    bool recognised = false;
    // Control type 1 accepts only "SI=", every other type only "SID=".
    if (controlType == 1 ? HasNonBlankAfter(line, "SI=") : HasNonBlankAfter(line, "SID=")) {
      recognised = true;
    } else if (HasNonBlankAfter(line, "VERSION=")) {
      recognised = true;
    } else if (keyword == "CHECK_RESULT") {
      recognised = true;
      view.hasBatch = true;
      const auto semi = rest.find(';');
      if (semi != std::string::npos) {
        // atoi turns a code that is not a number into 0.
        view.batchCode = std::atoi(rest.substr(0, semi).c_str());
        view.batchText = TrimBoth(rest.substr(semi + 1));
      } else {
        view.batchText = TrimBoth(rest);
      }
    } else if (keyword == "CHECK_FILE_RESULT") {
      recognised = true;
      const auto first = rest.find(';');
      // "a.jpg;1;Ok" gives name a.jpg, code 1 and text Ok; with fewer than two semicolons the code
      // stays -1 and the whole rest becomes the text.
      const auto second = first == std::string::npos ? first : rest.find(';', first + 1);
      ControlView::FileVerdict verdict;
      std::string name = TrimBoth(rest.substr(0, first));
      if (second != std::string::npos) {
        verdict.code = std::atoi(rest.substr(first + 1, second - first - 1).c_str());
        verdict.text = TrimBoth(rest.substr(second + 1));
      } else {
        verdict.text = TrimBoth(rest);
      }
      // A repeated name overwrites the earlier verdict.
      view.files[name] = verdict;
    }
    lastRecognised = recognised;
  }
  // Only the last non-empty line decides, and an empty reply is never well-formed.
  view.wellFormed = any && lastRecognised;
  return view;
}

}  // namespace servicetest
