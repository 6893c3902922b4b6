/*
 * Draws the four sample skin pictures in code and writes them to disk. Each picture function gives
 * MakeBmp8 a palette and a per-pixel rule. MakeBmp8 writes the header, the palette and the padded
 * rows. SampleSkinFiles pairs the pictures with their file names, and WriteSampleSkin stores them.
 */
#include "service/SampleSkin.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace service {
namespace {

// Writes the low two bytes little-endian, the byte order of every BMP header field.
void Put16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Palette indices of the sample pictures.
enum : uint8_t { kIndexCopper = 0, kIndexDark = 1, kIndexWhite = 2, kIndexRed = 3 };
// Listed in the order of the index enum above, so each index picks its colour.
const std::vector<SkinColor> kPalette = {kCopper, kCopperDark, kSkinWhite, kSkinKeyRed};

std::string Banner() {
  return MakeBmp8(150, 24, kPalette, [](int x, int y) -> uint8_t {
    // The bottom three rows, 21 to 23, form a dark strip.
    if (y >= 21) return kIndexDark;
    // Three white squares, 8 pixels wide, from x = 6 on, 4 pixels apart.
    for (int square = 0; square < 3; ++square) {
      const int left = 6 + square * 12;
      if (x >= left && x < left + 8 && y >= 7 && y < 15) return kIndexWhite;
    }
    return kIndexCopper;
  });
}

std::string BandArrow() {
  return MakeBmp8(30, 28, kPalette, [](int x, int y) -> uint8_t {
    // A white triangle pointing down, its tip at (15, 24).
    if (y >= 8 && y <= 24 && std::abs(x - 15) <= (24 - y) / 2) return kIndexWhite;
    return kIndexCopper;
  });
}

std::string Band() {
  // Sixteen shades from copper (top) to the dark copper (bottom).
  std::vector<SkinColor> shades;
  for (int i = 0; i < 16; ++i) {
    const auto mix = [i](uint8_t from, uint8_t to) {
      // The bytes are promoted to int, so a darker target gives a negative step: red at i = 1 is
      // 184 + (-74) * 1 / 15 = 180, and i = 15 reaches the target exactly.
      return static_cast<uint8_t>(from + (to - from) * i / 15);
    };
    shades.push_back({mix(kCopper.red, kCopperDark.red), mix(kCopper.green, kCopperDark.green),
                      mix(kCopper.blue, kCopperDark.blue)});
  }
  // Row y takes shade y * 15 / 29, so row 0 gets shade 0 and row 29 gets shade 15.
  return MakeBmp8(1024, 30, shades,
                  [](int, int y) -> uint8_t { return static_cast<uint8_t>(y * 15 / 29); });
}

std::string DropArrow() {
  return MakeBmp8(59, 24, kPalette, [](int x, int y) -> uint8_t {
    // A copper arrow pointing right: the shaft from x 4 to 31, rows 7 to 12; the head from
    // x 32 to 47, its tip at (47, 10).
    if (x >= 4 && x < 32 && y >= 7 && y <= 12) return kIndexCopper;
    // The head narrows linearly: at x = 32 it covers rows 2 to 18, and at x = 47 only row 10.
    if (x >= 32 && x <= 47 && std::abs(y - 10) <= (47 - x) * 8 / 15) return kIndexCopper;
    return kIndexRed;
  });
}

}  // namespace

std::string MakeBmp8(int width, int height, const std::vector<SkinColor>& palette,
                     const std::function<uint8_t(int x, int y)>& pixel) {
  // Each row is padded to a multiple of four bytes: width 150 gives a stride of 152, width 59 a
  // stride of 60.
  const uint32_t stride = (static_cast<uint32_t>(width) + 3) / 4 * 4;
  const uint32_t colors = static_cast<uint32_t>(palette.size());
  // Pixel data starts after the 14-byte file header, the 40-byte info header and four bytes per
  // palette entry: 70 for four colours, 118 for sixteen.
  const uint32_t offset = 14 + 40 + 4 * colors;
  const uint32_t imageSize = stride * static_cast<uint32_t>(height);
  std::string out;
  out += "BM";
  Put32(out, offset + imageSize);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, 0);  // no compression
  Put32(out, imageSize);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, colors);
  Put32(out, colors);
  for (const SkinColor& color : palette) {
    out.push_back(static_cast<char>(color.blue));
    out.push_back(static_cast<char>(color.green));
    out.push_back(static_cast<char>(color.red));
    out.push_back('\0');
  }
  // Rows bottom-up, each padded to four bytes.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) out.push_back(static_cast<char>(pixel(x, y)));
    out.append(stride - static_cast<uint32_t>(width), '\0');
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> SampleSkinFiles() {
  return {{"1.bmp", Banner()},
          {"2.bmp", BandArrow()},
          {"pfeil.bmp", Band()},
          {"arrow.bmp", DropArrow()}};
}

bool WriteSampleSkin(const std::string& folder, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const auto& [name, bytes] : SampleSkinFiles()) {
    const std::string path = folder + "/" + name;
    // A failure to open or to write leaves the stream failed, which the check after close catches.
    // A folder that could not be made shows up the same way.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
      error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace service
