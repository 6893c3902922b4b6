#pragma once

#include <string>

#include "platform/ScriptedDialogService.h"

namespace host {

// The dialog service of a script run: each box takes the next answer the script queued (or its
// default) and never blocks, and each is written to standard error as one line.
class HostDialogService : public platform::ScriptedDialogService {
 public:
  // One line for a box: its kind, caption, style and text, with CR, LF, tab, quote and
  // backslash escaped so the line stays one line.
  static std::string DescribeBox(const Shown& shown);
  // The line for an about box the control asked for.
  static std::string DescribeAboutBox(const std::string& caption, const std::string& text);
  // Escapes a text for one line within double quotes.
  static std::string Escape(const std::string& text);

 protected:
  void OnShown(const Shown& shown) override;
};

}  // namespace host
