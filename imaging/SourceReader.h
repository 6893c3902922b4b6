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
// fraction of the memory; everything else is read in full. Pictures are always handed on
// upright: a camera that was turned stores its pixels lying down and says so in the EXIF
// Orientation tag, and every size here is that of the picture as it is meant to be seen.
struct SourceInfo {
  int columns = 0;  // full upright size of the first frame, as a full read would give it
  int rows = 0;
  bool swapped = false;  // stored turned by a quarter: the stored width is `rows`
  bool reduced = false;  // the pixels were decoded below the full size
};

// The aspect-keeping size of a columns x rows picture inside the box width x height, which it
// replaces: the smaller side ratio in single precision, sides truncated, never below one pixel.
// Every scale asks the library for exactly the size this arithmetic gives (ExactGeometry).
void FitSides(int columns, int rows, int& width, int& height);

// A geometry that scales to exactly width x height (the "!" flag), marked valid.
Magick::Geometry ExactGeometry(int width, int height);

// True when the file starts with the JPEG signature, so that the JPEG decoder will read it
// whatever its name says.
bool LooksLikeJpeg(const std::string& path);

// True when `image` is stored turned by a quarter (orientation 5 to 8), so that its upright
// width is its stored height. Also answers for a pinged image, whose orientation only its EXIF
// block tells.
bool SidesSwapped(const Magick::Image& image);

// Turns decoded pixels upright as their orientation says and marks them upright, so that an EXIF
// block they carry on says Orientation 1. A picture stored upright is left as it is.
void TurnUpright(Magick::Image& image);

// How many times the pixels of a source file have been decoded in this process (every read of a
// source's pixels by the functions below, whole or reduced). Headers read by a ping are not
// counted. Thread-safe.
unsigned long SourceDecodeCount();

// Reads every frame of a file that is not a JPEG, each turned upright. Library exceptions
// propagate.
void ReadSourceFrames(const std::string& path, std::list<Magick::Image>& frames);

// Reads the first frame of a file that is not a JPEG, turned upright. Library exceptions
// propagate.
void ReadSourceFirstFrame(const std::string& path, Magick::Image& image);

// Reads the first frame (and only that) for the image test; a JPEG is decoded at its smallest
// reduced size. The pixels are not turned. Library exceptions propagate.
void ReadFirstFrameForTest(const std::string& path, Magick::Image& image);

// The upright full size of the JPEG whose header is `pinged` (Image::ping).
SourceInfo DescribeJpeg(const Magick::Image& pinged);

// Reads the JPEG described by `source` that is to end up width x height upright, and turns it
// upright. When the full size is at least twice the target on both axes the decoder is asked for
// its smallest reduced size (1/2, 1/4 or 1/8) that still covers the target, and `reduced` tells
// whether it gave one; otherwise (or for a target of 0 x 0) the file is read in full. Library
// exceptions propagate.
SourceInfo ReadJpegForTarget(const std::string& path, const SourceInfo& source, int width,
                             int height, Magick::Image& image);

// Reads every frame of `path` upright for a preset that fits pictures larger than box x box into
// it; a large JPEG is decoded reduced. Library exceptions propagate.
SourceInfo ReadForPreset(const std::string& path, int box, std::list<Magick::Image>& frames);

// Scales `image`, read as `source` tells, into box x box by FitSides on its full size (so that a
// reduced decode gives the same size as a full one).
void ScaleForSource(Magick::Image& image, const SourceInfo& source, int box);

}  // namespace imaging
