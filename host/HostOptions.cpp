/*
 * Reads the host's command line from left to right. --widgets is a flag, and --param, --size,
 * --script and --screenshot each take the next argument. The first bad argument stops parsing with
 * a message in error, and anything parsed before it stays set in options. --help and -h also
 * answer false, with the usage text as the error.
 */
#include "host/HostOptions.h"

#include <charconv>
#include <cstring>

namespace host {
namespace {

// The whole text must parse and lie within 1..16384. "600" passes. "60a" fails because parsing
// stops before the end. "+5" fails because from_chars rejects a plus sign. "-5" parses but fails
// the range. An overflowing number gives an error.
bool ParseDimension(const std::string& text, int& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0 && value <= 16384;
}

}  // namespace

const char* HostUsage() {
  return "usage: upload-host [--param NAME=VALUE]... [--size WxH] [--script FILE]"
         " [--screenshot FILE] [--widgets]";
}

bool ParseHostOptions(int argc, char** argv, HostOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      error = HostUsage();
      return false;
    }
    if (option == "--widgets") {
      options.widgets = true;
      continue;
    }
    if (option != "--param" && option != "--size" && option != "--script" &&
        option != "--screenshot") {
      error = "unknown option '" + option + "'";
      return false;
    }
    if (i + 1 >= argc) {
      error = option + " needs a value";
      return false;
    }
    // The pre-increment consumes the value, so it is never read as an option, even when it starts
    // with "--".
    const std::string value = argv[++i];
    if (option == "--param") {
      // The split is at the first "=", so "a=b=c" gives the name a and the value "b=c". An empty
      // value is allowed; an empty name is not.
      const size_t equals = value.find('=');
      if (equals == std::string::npos || equals == 0) {
        error = "--param needs NAME=VALUE, got '" + value + "'";
        return false;
      }
      options.params[value.substr(0, equals)] = value.substr(equals + 1);
    } else if (option == "--size") {
      // The split is at the first 'x': "800x600" gives 800 and 600, while "800x600x2" fails
      // because "600x2" does not parse whole. Width and height change only when both parts are
      // valid.
      const size_t x = value.find('x');
      int width = 0, height = 0;
      if (x == std::string::npos || !ParseDimension(value.substr(0, x), width) ||
          !ParseDimension(value.substr(x + 1), height)) {
        error = "--size needs WIDTHxHEIGHT, got '" + value + "'";
        return false;
      }
      options.width = width;
      options.height = height;
    } else if (option == "--script") {
      options.script = value;
    } else {
      options.screenshot = value;
    }
  }
  // With no arguments the defaults stand and parsing succeeds.
  return true;
}

}  // namespace host
