#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace service {

// A colour of the sample skin.
struct SkinColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const SkinColor&) const = default;
};

// The sample skin "Kupfer": our own pictures for the four skin files, drawn by code as 8-bit
// BMP files (the panels read palette bitmaps): a copper banner with three white squares
// (1.bmp, 150 x 24), a copper arrow tile pointing down (2.bmp, 30 x 28), a copper band shading
// from light to dark (pfeil.bmp, 1024 x 30) and a copper drop-zone arrow pointing right on pure
// red, which the drop-zone strip shows in the background colour (arrow.bmp, 59 x 24).
inline constexpr SkinColor kCopper{0xB8, 0x73, 0x33};
inline constexpr SkinColor kCopperDark{0x6E, 0x3B, 0x12};
inline constexpr SkinColor kSkinWhite{0xFF, 0xFF, 0xFF};
inline constexpr SkinColor kSkinKeyRed{0xFF, 0x00, 0x00};

// An 8-bit BMP file of `width` x `height` with `palette` (at most 256 colours); `pixel` gives
// the palette index of each pixel (x from the left, y from the top).
std::string MakeBmp8(int width, int height, const std::vector<SkinColor>& palette,
                     const std::function<uint8_t(int x, int y)>& pixel);

// The four files by name ("1.bmp", "2.bmp", "pfeil.bmp", "arrow.bmp") and their bytes.
std::vector<std::pair<std::string, std::string>> SampleSkinFiles();

// Writes the four files into `folder` (made when missing); answers false with `error` set when
// a file cannot be written.
bool WriteSampleSkin(const std::string& folder, std::string& error);

}  // namespace service
