/*
 * Implements CDIB, a bitmap kept as a fixed 1064-byte header block (the 40-byte info header plus a
 * 256-entry colour table) and a vector of raw pixel rows. Read parses a BMP stream: it turns
 * 12-byte core headers into info headers, cuts longer info headers down to 40 bytes, checks
 * everything through PlausibleHeader and against the stream's length, and assigns header_ and
 * bits_ only once everything has passed. Load and LoadFromResource hand Read a file, chosen by
 * path or by dialog, or a byte string registered under an id. Write and Save emit the file header,
 * the block and the rows, and the accessors decode the block's fields in little-endian order.
 */
#include "imaging/DIB.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <sstream>

#include "platform/DialogService.h"

namespace imaging {
namespace {

// Pairs of description and patterns separated by "|", with the list ended by "||".
constexpr const char* kFileFilter = "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||";
constexpr unsigned kOfnHideReadOnly = 0x4;

// Offsets inside the 40-byte info header.
constexpr size_t kSizeField = 0;
constexpr size_t kWidthField = 4;
constexpr size_t kHeightField = 8;
constexpr size_t kPlanesField = 12;
constexpr size_t kBitCountField = 14;
constexpr size_t kCompressionField = 16;
constexpr size_t kColorsUsedField = 32;

// Offsets inside the 14-byte file header.
constexpr size_t kFileSizeField = 2;
constexpr size_t kPixelOffsetField = 10;

// Later versions of the info header (V2, V3, V4, V5): their first 40 bytes are the info header.
constexpr uint32_t kLongerInfoHeaders[] = {52, 56, 108, 124};

// Fields are read and written little-endian, byte 0 lowest.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Rows are rounded up to whole 32-bit words: 24 bits at width 5 gives 120+31=151, /32=4, x4=16
// bytes. The 64-bit product cannot overflow.
uint64_t StrideFor(uint32_t bitCount, uint32_t width) {
  return ((static_cast<uint64_t>(bitCount) * width + 31) / 32) * 4;
}

// Colours in the table for a header block, by the rule the whole class uses.
uint32_t ColorCount(const uint8_t* info) {
  // The table defaults to 2, 16 or 256 entries for 1, 4 or 8 bits and to 0 otherwise. A non-zero
  // colours-used field overrides the default only in a 40-byte header, and for paletted formats it
  // is capped at the default: 8 bits with colours-used 20 gives 20, with 300 gives 256. For 16, 24
  // or 32 bits the field is returned as it stands.
  const uint16_t bitCount = Get16(info + kBitCountField);
  uint32_t d = 0;
  if (bitCount == 1)
    d = 2;
  else if (bitCount == 4)
    d = 16;
  else if (bitCount == 8)
    d = 256;
  uint32_t c = d;
  if (Get32(info + kSizeField) == CDIB::kInfoHeaderSize && Get32(info + kColorsUsedField) != 0) {
    c = Get32(info + kColorsUsedField);
  }
  if (bitCount == 1 || bitCount == 4 || bitCount == 8) return c < d ? c : d;
  return c;
}

// A read that hits the end sets failbit and leaves gcount short, so either check catches truncated
// data.
bool ReadExactly(std::istream& file, uint8_t* buffer, size_t count) {
  file.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(count));
  return file && static_cast<size_t>(file.gcount()) == count;
}

// Checks a 40-byte info header for what the pixel rows and the colour table may be trusted with.
bool PlausibleHeader(const uint8_t* info) {
  const int32_t width = static_cast<int32_t>(Get32(info + kWidthField));
  const int32_t height = static_cast<int32_t>(Get32(info + kHeightField));
  // A negative height, meaning top-down rows, is refused along with zero and oversized sides.
  if (width <= 0 || height <= 0 || width > CDIB::kMaxSide || height > CDIB::kMaxSide) return false;
  switch (Get16(info + kBitCountField)) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return false;
  }
  // Compressed rows cannot be painted as a plain view of the bits, and their length says
  // nothing about the picture size, so they are refused rather than half-trusted.
  if (Get32(info + kCompressionField) != 0) return false;
  // Only a 16-, 24- or 32-bit header with a large colours-used field can exceed 256 here.
  return ColorCount(info) <= 256;
}

std::mutex& ResourceLock() {
  static std::mutex lock;
  return lock;
}

std::map<int, std::string>& Resources() {
  // The map is allocated once and never destroyed, so it stays usable even while static objects
  // are being torn down.
  static auto* resources = new std::map<int, std::string>();
  return *resources;
}

}  // namespace

// Create(16, 16) passes every check, so a new object always holds a valid block and 256 zero bytes
// of rows.
CDIB::CDIB() { Create(16, 16, nullptr); }

bool CDIB::Create(int32_t width, int32_t height, const std::vector<PaletteEntry>* palette) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  if (palette && palette->size() > 256) return false;
  // Rows of 8-bit pixels are padded to a multiple of 4 bytes: width 5 gives 8. This equals
  // StrideFor(8, width).
  const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
  std::vector<uint8_t> header(kHeaderBlockSize, 0);
  Put32(header.data() + kSizeField, kInfoHeaderSize);
  Put32(header.data() + kWidthField, static_cast<uint32_t>(width));
  Put32(header.data() + kHeightField, static_cast<uint32_t>(height));
  Put16(header.data() + kPlanesField, 1);
  Put16(header.data() + kBitCountField, 8);
  uint8_t* table = header.data() + kInfoHeaderSize;
  for (int i = 0; i < 256; ++i) {
    // Entry i becomes (i, i, i), and the reserved byte stays at its zero initial value.
    table[i * 4] = table[i * 4 + 1] = table[i * 4 + 2] = static_cast<uint8_t>(i);
  }
  if (palette) {
    for (size_t i = 0; i < palette->size(); ++i) {
      table[i * 4] = (*palette)[i].blue;
      table[i * 4 + 1] = (*palette)[i].green;
      table[i * 4 + 2] = (*palette)[i].red;
    }
    // An empty palette writes 0 here, so NumColors reports the full 256 grey entries.
    Put32(header.data() + kColorsUsedField, static_cast<uint32_t>(palette->size()));
  }
  // Both blocks are made before either is taken: a failed allocation must not leave the new
  // header describing the old, smaller rows.
  std::vector<uint8_t> bits;
  try {
    bits.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  header_ = std::move(header);
  bits_ = std::move(bits);
  return true;
}

bool CDIB::Read(std::istream& file) {
  // All offsets are taken relative to `start`, so a BMP embedded later in a longer stream is read
  // correctly.
  const std::streampos start = file.tellg();
  if (start == std::streampos(-1)) return false;
  // The length of what follows bounds every size the file claims.
  file.seekg(0, std::ios::end);
  const std::streampos end = file.tellg();
  if (end == std::streampos(-1) || end < start) return false;
  const uint64_t available = static_cast<uint64_t>(end - start);
  file.seekg(start);

  uint8_t fileHeader[kFileHeaderSize];
  if (!ReadExactly(file, fileHeader, sizeof fileHeader)) return false;
  if (Get16(fileHeader) != kBmType) return false;
  const uint32_t fileSize = Get32(fileHeader + kFileSizeField);
  const uint32_t pixelOffset = Get32(fileHeader + kPixelOffsetField);

  uint8_t info[kInfoHeaderSize] = {};
  // Peeks at the header's size field. A short read gives 0, which matches no known size and fails
  // below.
  const uint32_t headerSize = [&]() -> uint32_t {
    uint8_t first[4];
    if (!ReadExactly(file, first, 4)) return 0;
    return Get32(first);
  }();
  bool core = false;
  if (headerSize == kCoreHeaderSize) {
    uint8_t coreHeader[kCoreHeaderSize];
    file.seekg(start + std::streamoff(kFileHeaderSize));
    if (!ReadExactly(file, coreHeader, sizeof coreHeader)) return false;
    Put32(info + kSizeField, kInfoHeaderSize);
    // The core header's 16-bit sides and fields are widened into the info layout. Compression and
    // colours-used stay 0.
    Put32(info + kWidthField, Get16(coreHeader + 4));
    Put32(info + kHeightField, Get16(coreHeader + 6));
    Put16(info + kPlanesField, Get16(coreHeader + 8));
    Put16(info + kBitCountField, Get16(coreHeader + 10));
    core = true;
  } else {
    bool known = headerSize == kInfoHeaderSize;
    // The accepted sizes are 40 and the four longer versions.
    for (uint32_t size : kLongerInfoHeaders) known = known || headerSize == size;
    if (!known) return false;
    file.seekg(start + std::streamoff(kFileHeaderSize));
    if (!ReadExactly(file, info, sizeof info)) return false;
    // Only the first 40 bytes are kept, so the block describes itself as an info header.
    Put32(info + kSizeField, kInfoHeaderSize);
    // Skips the rest of a longer header so that the colour table is read next.
    file.seekg(start + std::streamoff(kFileHeaderSize + headerSize));
  }
  if (!PlausibleHeader(info)) return false;

  const uint32_t colors = ColorCount(info);
  std::vector<uint8_t> header(kHeaderBlockSize, 0);
  std::copy(info, info + kInfoHeaderSize, header.begin());
  uint8_t* table = header.data() + kInfoHeaderSize;
  // Core tables use 3-byte entries. Each is stored into a 4-byte slot whose reserved byte stays 0.
  const uint64_t tableBytes = static_cast<uint64_t>(colors) * (core ? 3 : 4);
  if (core) {
    for (uint32_t i = 0; i < colors; ++i) {
      if (!ReadExactly(file, table + i * 4, 3)) return false;
    }
  } else if (colors > 0 && !ReadExactly(file, table, colors * 4)) {
    return false;
  }

  // The rows must start after the colour table, lie inside the file, and hold the whole picture.
  const uint64_t headerEnd = kFileHeaderSize + (core ? kCoreHeaderSize : headerSize) + tableBytes;
  if (pixelOffset < headerEnd || fileSize < pixelOffset || fileSize > available) return false;
  const uint64_t rowBytes = StrideFor(Get16(info + kBitCountField), Get32(info + kWidthField)) *
                            Get32(info + kHeightField);
  // Everything from the pixel offset to the declared file size is kept, which may be more than the
  // rows need.
  const uint64_t bitsSize = fileSize - pixelOffset;
  if (bitsSize < rowBytes) return false;

  std::vector<uint8_t> bits;
  try {
    bits.resize(static_cast<size_t>(bitsSize));
  } catch (const std::bad_alloc&) {
    return false;
  }
  file.seekg(start + std::streamoff(pixelOffset));
  if (!ReadExactly(file, bits.data(), bits.size())) return false;

  // Reached only after every check and read has passed, so a failure anywhere above leaves the old
  // picture intact.
  header_ = std::move(header);
  bits_ = std::move(bits);
  return true;
}

bool CDIB::Load(const std::string& path) {
  std::string chosen = path;
  if (chosen.empty()) {
    platform::FileDialogRequest request;
    request.filter = kFileFilter;
    request.flags = platform::kOfnFileMustExist | kOfnHideReadOnly;
    std::vector<std::string> paths;
    // A cancelled dialog, or one that returns no path, counts as failure. Otherwise the first path
    // returned is used.
    if (!platform::DialogService().FileDialog(request, paths) || paths.empty()) return false;
    chosen = paths.front();
  }
  std::ifstream file(chosen, std::ios::binary);
  if (!file) return false;
  return Read(file);
}

bool CDIB::Write(std::ostream& file) const {
  // Refuses the block left empty after a failed Create.
  if (header_.size() != kHeaderBlockSize) return false;
  const uint64_t rowBytes = static_cast<uint64_t>(GetStride()) * static_cast<uint32_t>(GetHeight());
  if (bits_.size() < rowBytes) return false;
  uint8_t fileHeader[kFileHeaderSize] = {};
  Put16(fileHeader, kBmType);
  // Only rowBytes of the rows are written, and any extra bytes kept by Read are dropped. A 16x16
  // 8-bit picture gives 256 + 1078 = 1334 bytes.
  Put32(fileHeader + kFileSizeField, static_cast<uint32_t>(rowBytes + kWrittenPixelOffset));
  Put32(fileHeader + kPixelOffsetField, kWrittenPixelOffset);
  file.write(reinterpret_cast<const char*>(fileHeader), sizeof fileHeader);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(header_.data()), kHeaderBlockSize);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bits_.data()), static_cast<std::streamsize>(rowBytes));
  return static_cast<bool>(file);
}

bool CDIB::Save(const std::string& path) const {
  std::string chosen = path;
  if (chosen.empty()) {
    platform::FileDialogRequest request;
    request.save = true;
    request.filter = kFileFilter;
    request.flags = platform::kOfnOverwritePrompt | kOfnHideReadOnly;
    std::vector<std::string> paths;
    if (!platform::DialogService().FileDialog(request, paths) || paths.empty()) return false;
    chosen = paths.front();
  }
  // Truncating makes sure no tail of a longer earlier file survives the write.
  std::ofstream file(chosen, std::ios::binary | std::ios::trunc);
  if (!file) {
    platform::ShowMessageText(0, "Failed to open file", 0, platform::kMbOk);
    return false;
  }
  bool written = Write(file);
  file.close();
  // Closing flushes the stream, so a write error that shows up only then still counts as failure.
  written = written && !file.fail();
  if (!written) {
    // A short file must not look like a whole picture; only a regular file is ours to remove.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(chosen, ignored)) std::filesystem::remove(chosen, ignored);
    platform::ShowMessageText(0, "Failed to save file", 0, platform::kMbOk);
  }
  return written;
}

bool CDIB::LoadFromResource(int id) {
  std::string bytes;
  {
    // The bytes are copied under the lock and parsed after it is released, so a long Read never
    // blocks RegisterResource.
    std::lock_guard<std::mutex> guard(ResourceLock());
    auto it = Resources().find(id);
    if (it == Resources().end()) return false;
    bytes = it->second;
  }
  // The resource is a whole BMP file; reading it as one applies every size check of Read.
  std::istringstream stream(std::move(bytes));
  return Read(stream);
}

int32_t CDIB::GetWidth() const {
  // With an empty block, each accessor answers 0.
  return header_.empty() ? 0 : static_cast<int32_t>(Get32(header_.data() + kWidthField));
}

int32_t CDIB::GetHeight() const {
  return header_.empty() ? 0 : static_cast<int32_t>(Get32(header_.data() + kHeightField));
}

uint32_t CDIB::GetStride() const {
  if (header_.empty()) return 0;
  return static_cast<uint32_t>(StrideFor(GetBitCount(), static_cast<uint32_t>(GetWidth())));
}

uint16_t CDIB::GetBitCount() const {
  return header_.empty() ? 0 : Get16(header_.data() + kBitCountField);
}

uint32_t CDIB::GetCompression() const {
  return header_.empty() ? 0 : Get32(header_.data() + kCompressionField);
}

uint32_t CDIB::NumColors() const { return header_.empty() ? 0 : ColorCount(header_.data()); }

uint32_t CDIB::ColorAt(size_t index) const {
  // An empty block or an index of 256 or more gives opaque black.
  if (header_.empty() || index >= 256) return 0xFF000000u;
  const uint8_t* entry = header_.data() + kInfoHeaderSize + index * 4;
  // The table's blue, green, red order is turned into ARGB: blue 10, green 20, red 30 gives
  // 0xFF1E140A.
  return 0xFF000000u | (static_cast<uint32_t>(entry[2]) << 16) |
         (static_cast<uint32_t>(entry[1]) << 8) | entry[0];
}

void CDIB::RegisterResource(int id, std::string bmpFile) {
  std::lock_guard<std::mutex> guard(ResourceLock());
  // Registering an id again replaces the earlier bytes.
  Resources()[id] = std::move(bmpFile);
}

}  // namespace imaging
