#pragma once

#include <string>

namespace host {

// Writes the demo page's sample files into `folder` (made when missing): landscape photos of
// 3000x2000 pixels drawn by code as JPEG, one in a subfolder, a note, a table and a large
// film-like file of pseudo-random bytes whose upload takes long enough to be watched. Files
// that are already there are kept. Answers false with `error` set when a file cannot be written.
bool WriteDemoFiles(const std::string& folder, std::string& error);

}  // namespace host
