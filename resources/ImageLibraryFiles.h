#pragma once

#include <span>
#include <string_view>

namespace resources {

// One of the image library's configuration files carried inside the module.
struct ImageLibraryFile {
  int id;                  // resource id (224 to 229)
  const char* name;        // file name, e.g. "magic.mgk"
  std::string_view bytes;  // the file's exact bytes; no terminator of their own
};

// The six configuration files in the order they are written: magic, colors, delegates, log,
// modules, type.
std::span<const ImageLibraryFile> ImageLibraryFiles();

}  // namespace resources
