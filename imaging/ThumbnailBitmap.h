#pragma once

#include <cstdint>
#include <vector>

namespace imaging {

// A device-independent bitmap held in memory the way a BMP file lays it out: rows bottom-up,
// each padded to a multiple of 4 bytes, 24-bit pixels as blue, green, red. It carries the
// converter box's thumbnail from the image adapter to the painting code.
struct ThumbnailBitmap {
  int width = 0;
  int height = 0;
  int bitCount = 24;
  int stride = 0;  // bytes per row, a multiple of 4
  // Rows bottom-up: the first `stride` bytes are the picture's last row.
  std::vector<std::uint8_t> bits;
  // Entries as blue, green, red, reserved; empty for 24-bit pixels.
  std::vector<std::uint8_t> colorTable;

  // Bytes per row for a given width and bit count, padded to 4 bytes.
  static int StrideFor(int width, int bitCount) { return ((bitCount * width + 31) / 32) * 4; }

  // Blue, green, red of the pixel at (x, y), y counted from the top row.
  const std::uint8_t* PixelAt(int x, int y) const {
    return bits.data() + static_cast<std::size_t>(height - 1 - y) * stride +
           static_cast<std::size_t>(x) * (bitCount / 8);
  }
};

}  // namespace imaging
