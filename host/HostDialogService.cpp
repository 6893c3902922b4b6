/*
 * Turns each dialog box the script run shows into one line of text on standard error. Escape keeps
 * a line single-line, DescribeBox picks its fields by the box's kind, and OnShown writes the line
 * and flushes it before the box returns.
 */
#include "host/HostDialogService.h"

#include <cstdio>

namespace host {

// Every other byte is copied unchanged, including other control characters and non-ASCII bytes.
// For example, the text a"b becomes a\"b.
std::string HostDialogService::Escape(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '\r':
        escaped += "\\r";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '"':
        escaped += "\\\"";
        break;
      case '\\':
        escaped += "\\\\";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string HostDialogService::DescribeBox(const Shown& shown) {
  char style[16];
  // One hex text is used as "style" for message boxes and as "flags" for file boxes. Other kinds
  // print neither.
  std::snprintf(style, sizeof style, "0x%X", shown.style);
  std::string line = shown.kind + ": caption=\"" + Escape(shown.caption) + "\"";
  if (shown.kind == "message") line += std::string(" style=") + style;
  if (shown.kind == "file") line += std::string(" flags=") + style;
  line += " text=\"" + Escape(shown.text) + "\"";
  // Only size boxes carry the upload state and the paths, with each path in its own quoted field.
  if (shown.kind == "size") {
    line += shown.uploadEnabled ? " upload=enabled" : " upload=disabled";
    for (const std::string& path : shown.paths) line += " path=\"" + Escape(path) + "\"";
  }
  return line;
}

std::string HostDialogService::DescribeAboutBox(const std::string& caption,
                                                const std::string& text) {
  return "about: caption=\"" + Escape(caption) + "\" text=\"" + Escape(text) + "\"";
}

void HostDialogService::OnShown(const Shown& shown) {
  const std::string line = DescribeBox(shown) + "\n";
  // The flush puts each line out at once, so lines stay in the order the boxes appeared.
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace host
