#pragma once

#include <Magick++.h>

#include <cstdint>
#include <list>
#include <string>

#include "imaging/ImageAdapter.h"
#include "imaging/SourceReader.h"

namespace imaging {

// What the conversion pass announced, and the source's pixels once they are decoded (upright;
// a JPEG possibly reduced, as `info` tells).
struct ImageAdapter::HeldSource {
  std::string sizeText;
  int sizeType = 0;
  int scaleDynamic = 0;
  int thumbnailWidth = 0;
  int thumbnailHeight = 0;
  bool loaded = false;
  std::list<Magick::Image> frames;
  SourceInfo info;
  // The file as it was when it was decoded: pixels of a file changed since then are not used.
  std::uintmax_t fileSize = 0;
  std::int64_t modified = 0;  // nanoseconds since the epoch
};

}  // namespace imaging
