#include "imaging/SourceReader.h"

#include <Magick++.h>

#include <fstream>

namespace imaging {

bool LooksLikeJpeg(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char signature[3] = {0, 0, 0};
  if (!file.read(reinterpret_cast<char*>(signature), sizeof signature)) return false;
  return signature[0] == 0xFF && signature[1] == 0xD8 && signature[2] == 0xFF;
}

void ScaledSize(const Magick::Geometry& geometry, int columns, int rows, int& width, int& height) {
  long x = 0;
  long y = 0;
  unsigned long scaledWidth = static_cast<unsigned long>(columns);
  unsigned long scaledHeight = static_cast<unsigned long>(rows);
  const std::string text = geometry;
  MagickLib::GetMagickGeometry(text.c_str(), &x, &y, &scaledWidth, &scaledHeight);
  width = static_cast<int>(scaledWidth);
  height = static_cast<int>(scaledHeight);
}

void ReadFirstFrameForTest(const std::string& path, Magick::Image& image) {
  if (LooksLikeJpeg(path)) {
    // The test needs a decodable first frame, not its pixels at full size.
    image.size(Magick::Geometry(1, 1));
  }
  // Only the first frame is asked for: a long animation need not be decoded to the end.
  image.subRange(1);
  image.read(path);
}

SourceInfo ReadJpegForTarget(const std::string& path, int columns, int rows, int width, int height,
                             Magick::Image& image) {
  SourceInfo info;
  info.columns = columns;
  info.rows = rows;
  const bool large = width > 0 && height > 0 && columns >= 2 * width && rows >= 2 * height;
  // The decoder picks the smallest of its reduced sizes that still covers the target.
  if (large)
    image.size(Magick::Geometry(static_cast<unsigned>(width), static_cast<unsigned>(height)));
  image.read(path);
  info.reduced =
      static_cast<int>(image.columns()) != columns || static_cast<int>(image.rows()) != rows;
  return info;
}

}  // namespace imaging
