#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace imaging {

// One colour of a palette handed to CDIB::Create.
struct PaletteEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// One device-independent bitmap held in memory in the layout of a BMP file: a 40-byte info
// header followed by a 256-entry colour table (blue, green, red, reserved), and bottom-up pixel
// rows padded to 4 bytes. Carries the preview thumbnail from the graphic worker to the pane.
// Not thread-safe; painting lives in imaging/qt (DIBPainter.h) so this class stays free of Qt.
class CDIB {
 public:
  static constexpr size_t kInfoHeaderSize = 40;
  static constexpr size_t kCoreHeaderSize = 12;
  static constexpr size_t kFileHeaderSize = 14;
  static constexpr size_t kColorTableSize = 256 * 4;
  static constexpr size_t kHeaderBlockSize = kInfoHeaderSize + kColorTableSize;        // 1064
  static constexpr uint32_t kWrittenPixelOffset = kFileHeaderSize + kHeaderBlockSize;  // 1078
  static constexpr uint16_t kBmType = 19778;                                           // "BM"
  // Pictures wider or higher than this are refused by Read and Create.
  static constexpr int32_t kMaxSide = 32768;

  // A 16x16 8-bit picture, all black, with the grey-ramp colour table.
  CDIB();
  virtual ~CDIB() = default;
  CDIB(const CDIB&) = default;
  CDIB& operator=(const CDIB&) = default;

  // Replaces the picture by a zeroed 8-bit one with the grey ramp (or `palette` over its first
  // entries, setting colours-used). Answers false, changing nothing, for sizes outside
  // 1..kMaxSide, a palette of more than 256 entries, or rows that memory cannot hold.
  bool Create(int32_t width, int32_t height, const std::vector<PaletteEntry>* palette = nullptr);

  // Reads a BMP file from the stream's current position. On any failure (not "BM", short data,
  // sizes that do not agree with each other or with the stream, compressed or unknown pixel
  // formats, more than 256 colours) answers false and keeps the old picture.
  virtual bool Read(std::istream& file);
  // Opens `path` (an empty path asks with the file-open dialog) and reads it. Shows no message.
  virtual bool Load(const std::string& path);
  // Writes the file header, the 1064-byte header block and stride x height bytes of rows.
  virtual bool Write(std::ostream& file) const;
  // Creates `path` (an empty path asks with the file-save dialog) and writes it; shows "Failed to
  // open file" or "Failed to save file" on failure and then removes the half-written file.
  virtual bool Save(const std::string& path) const;
  // Reads the BMP file registered under `id` as a "DIB" resource (RegisterResource).
  virtual bool LoadFromResource(int id);

  virtual int32_t GetWidth() const;
  virtual int32_t GetHeight() const;
  // Bytes per pixel row: ((bit count x width + 31) / 32) x 4.
  virtual uint32_t GetStride() const;
  uint16_t GetBitCount() const;
  uint32_t GetCompression() const;
  // Entries of the colour table in use (2, 16 or 256 at most for 1, 4, 8 bits per pixel).
  uint32_t NumColors() const;

  // The 1064-byte header block (empty only after a failed Create) and the pixel rows.
  const std::vector<uint8_t>& HeaderBlock() const { return header_; }
  const std::vector<uint8_t>& Bits() const { return bits_; }
  // Colour table entry `index` as 0xAARRGGBB with alpha 255 (Qt's QRgb layout).
  uint32_t ColorAt(size_t index) const;

  // Makes `bmpFile` (a whole BMP file) available to LoadFromResource under `id`; the compiled-in
  // resources register theirs at start-up. Thread-safe.
  static void RegisterResource(int id, std::string bmpFile);

 private:
  std::vector<uint8_t> header_;
  std::vector<uint8_t> bits_;
};

}  // namespace imaging
