#include "imaging/SourceReader.h"

#include <Magick++.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace imaging {

namespace {

// The orientation the picture is stored in. Decoded pixels carry it in their own field; a ping
// leaves that unset, and then the EXIF block is asked.
Magick::OrientationType StoredOrientation(const Magick::Image& image) {
  const Magick::OrientationType own = image.orientation();
  if (own != Magick::UndefinedOrientation) return own;
  const MagickLib::ImageAttribute* exif =
      MagickLib::GetImageAttribute(image.constImage(), "EXIF:Orientation");
  if (exif == nullptr || exif->value == nullptr) return Magick::UndefinedOrientation;
  const long value = std::strtol(exif->value, nullptr, 10);
  if (value < Magick::TopLeftOrientation || value > Magick::LeftBottomOrientation)
    return Magick::UndefinedOrientation;
  return static_cast<Magick::OrientationType>(value);
}

std::atomic<unsigned long> decodes{0};

void CountDecode() { decodes.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

unsigned long SourceDecodeCount() { return decodes.load(std::memory_order_relaxed); }

void ReadSourceFrames(const std::string& path, std::list<Magick::Image>& frames) {
  CountDecode();
  Magick::readImages(&frames, path);
  for (auto& frame : frames) TurnUpright(frame);
}

void ReadSourceFirstFrame(const std::string& path, Magick::Image& image) {
  CountDecode();
  image.subRange(1);
  image.read(path);
  TurnUpright(image);
}

void FitSides(int columns, int rows, int& width, int& height) {
  const float c = static_cast<float>(columns);
  const float r = static_cast<float>(rows);
  const float ratio = std::min(static_cast<float>(width) / c, static_cast<float>(height) / r);
  // A very narrow picture would truncate one side to nothing, and the library leaves a picture
  // asked for a side of 0 at its full size: at least one pixel keeps it inside the box.
  width = std::max(1, static_cast<int>(c * ratio));
  height = std::max(1, static_cast<int>(r * ratio));
}

Magick::Geometry ExactGeometry(int width, int height) {
  Magick::Geometry geometry(static_cast<unsigned>(std::max(width, 0)),
                            static_cast<unsigned>(std::max(height, 0)));
  geometry.isValid(true);
  // Without the flag the library fits the picture into the size once more and rounds its own
  // way, which can lose a pixel of a side.
  geometry.aspect(true);
  return geometry;
}

bool LooksLikeJpeg(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char signature[3] = {0, 0, 0};
  if (!file.read(reinterpret_cast<char*>(signature), sizeof signature)) return false;
  return signature[0] == 0xFF && signature[1] == 0xD8 && signature[2] == 0xFF;
}

bool SidesSwapped(const Magick::Image& image) {
  switch (StoredOrientation(image)) {
    case Magick::LeftTopOrientation:
    case Magick::RightTopOrientation:
    case Magick::RightBottomOrientation:
    case Magick::LeftBottomOrientation:
      return true;
    default:
      return false;
  }
}

void TurnUpright(Magick::Image& image) {
  const Magick::OrientationType stored = StoredOrientation(image);
  if (stored == Magick::UndefinedOrientation || stored == Magick::TopLeftOrientation) return;
  // The library turns by the orientation field, which only the EXIF block may have told.
  image.orientation(stored);
  image.autoOrient();
}

void ReadFirstFrameForTest(const std::string& path, Magick::Image& image) {
  if (LooksLikeJpeg(path)) {
    // The test needs a decodable first frame, not its pixels at full size.
    image.size(Magick::Geometry(1, 1));
  }
  // Only the first frame is asked for: a long animation need not be decoded to the end.
  image.subRange(1);
  CountDecode();
  image.read(path);
}

SourceInfo DescribeJpeg(const Magick::Image& pinged) {
  SourceInfo info;
  info.swapped = SidesSwapped(pinged);
  info.columns = static_cast<int>(info.swapped ? pinged.rows() : pinged.columns());
  info.rows = static_cast<int>(info.swapped ? pinged.columns() : pinged.rows());
  return info;
}

SourceInfo ReadJpegForTarget(const std::string& path, const SourceInfo& source, int width,
                             int height, Magick::Image& image) {
  SourceInfo info = source;
  const bool large =
      width > 0 && height > 0 && source.columns >= 2 * width && source.rows >= 2 * height;
  // The decoder picks the smallest of its reduced sizes that still covers the target, on the
  // sides as they are stored.
  if (large) {
    if (source.swapped) std::swap(width, height);
    image.size(Magick::Geometry(static_cast<unsigned>(width), static_cast<unsigned>(height)));
  }
  CountDecode();
  image.read(path);
  TurnUpright(image);
  info.reduced = static_cast<int>(image.columns()) != source.columns ||
                 static_cast<int>(image.rows()) != source.rows;
  return info;
}

SourceInfo ReadForPreset(const std::string& path, int box, std::list<Magick::Image>& frames) {
  SourceInfo info;
  if (!LooksLikeJpeg(path)) {
    ReadSourceFrames(path, frames);
    return info;
  }
  Magick::Image pinged;
  pinged.ping(path);
  info = DescribeJpeg(pinged);
  int width = 0;
  int height = 0;
  if (std::max(info.columns, info.rows) > box) {
    width = box;
    height = box;
    FitSides(info.columns, info.rows, width, height);
  }
  Magick::Image image;
  info = ReadJpegForTarget(path, info, width, height, image);
  frames.push_back(image);
  return info;
}

void ScaleForSource(Magick::Image& image, const SourceInfo& source, int box) {
  int width = box;
  int height = box;
  if (source.reduced) {
    FitSides(source.columns, source.rows, width, height);
  } else {
    FitSides(static_cast<int>(image.columns()), static_cast<int>(image.rows()), width, height);
  }
  image.scale(ExactGeometry(width, height));
}

}  // namespace imaging
