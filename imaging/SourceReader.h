#pragma once

#include <list>
#include <string>

namespace Magick {  // NOLINT(readability-identifier-naming): the library's own name
class Image;
class Geometry;
}  // namespace Magick

namespace imaging {

// Reading a source file for a known target size. A JPEG much larger than its target is decoded
// at a reduced size (the decoder's size hint), which is several times faster and needs a
// fraction of the memory; everything else is read in full.
struct SourceInfo {
  int columns = 0;  // full size of the first frame, as a full read would give it
  int rows = 0;
  bool reduced = false;  // the pixels were decoded below the full size
};

// True when the file starts with the JPEG signature, so that the JPEG decoder will read it
// whatever its name says.
bool LooksLikeJpeg(const std::string& path);

// The size that Image::scale or Image::sample with `geometry` (no flags) gives a picture of
// columns x rows.
void ScaledSize(const Magick::Geometry& geometry, int columns, int rows, int& width, int& height);

// Reads the first frame (and only that) for the image test; a JPEG is decoded at its smallest
// reduced size.
// Library exceptions propagate.
void ReadFirstFrameForTest(const std::string& path, Magick::Image& image);

// Reads a JPEG of full size `columns` x `rows` that is to end up `width` x `height`. When the
// full size is at least twice the target on both axes the decoder is asked for its smallest
// reduced size (1/2, 1/4 or 1/8) that still covers the target, and `reduced` tells whether it
// gave one; otherwise the file is read in full. Library exceptions propagate.
SourceInfo ReadJpegForTarget(const std::string& path, int columns, int rows, int width, int height,
                             Magick::Image& image);

}  // namespace imaging
