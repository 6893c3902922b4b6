#pragma once

#include <string>

#include "control/Persistence.h"

namespace host {

// The host's command line.
struct HostOptions {
  control::PropertyBag params;  // --param NAME=VALUE, repeatable; a later value wins
  int width = 600;              // --size WxH
  int height = 450;
  std::string script;      // --script FILE: run page script, never block on a box
  std::string screenshot;  // --screenshot FILE: save the window as PNG, then end
  bool widgets = false;    // --widgets: print the control's window tree, then end
};

// Parses the arguments after the program name. Answers false with `error` set for an unknown
// option, a missing value, a parameter without "=" or a size that is not two positive numbers.
bool ParseHostOptions(int argc, char** argv, HostOptions& options, std::string& error);

// The usage text.
const char* HostUsage();

}  // namespace host
