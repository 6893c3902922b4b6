/*
 * Writes and reads the file-drop block carried by the file list's drags: a 20-byte header of
 * little-endian 32-bit fields, then zero-terminated paths, then a closing zero byte. A block that
 * BuildFileDropBlock writes is one that ReadFileDropBlock accepts.
 */
#include "panels/FileDropBlock.h"

#include <cstdint>

namespace panels {
namespace {

constexpr std::size_t kBlockGranule = 32;

void PutLittleEndian32(std::string& block, std::size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) block[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

uint32_t GetLittleEndian32(const std::string& block, std::size_t offset) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    value |= static_cast<uint32_t>(static_cast<unsigned char>(block[offset + i])) << (8 * i);
  }
  return value;
}

}  // namespace

std::string BuildFileDropBlock(const std::vector<std::string>& paths) {
  std::size_t listLength = 0;
  for (const std::string& path : paths) listLength += path.size() + 1;
  // For the paths "a" and "bc", L = 2 + 3 = 5 and (5 + 22) / 32 = 0, so the block is 32 bytes: 20
  // of header, 5 of list and the final zero, with the rest zero fill.
  const std::size_t size = ((listLength + 22) / kBlockGranule + 1) * kBlockGranule;
  std::string block(size, '\0');
  PutLittleEndian32(block, 0, static_cast<uint32_t>(kFileDropHeaderSize));
  // Drop point, non-client flag and wide-character flag stay zero.
  std::size_t offset = kFileDropHeaderSize;
  for (const std::string& path : paths) {
    // Only the path's bytes are copied; its terminating zero is the zero fill already in place,
    // which is why offset skips one byte more.
    block.replace(offset, path.size(), path);
    offset += path.size() + 1;
  }
  return block;
}

std::vector<std::string> ReadFileDropBlock(const std::string& block) {
  std::vector<std::string> paths;
  if (block.size() < kFileDropHeaderSize) return paths;
  const uint32_t listOffset = GetLittleEndian32(block, 0);
  const uint32_t wide = GetLittleEndian32(block, 16);
  // Wide-character blocks, and list offsets inside the header or past the end, yield no paths.
  if (wide != 0 || listOffset < kFileDropHeaderSize || listOffset >= block.size()) return paths;
  std::size_t offset = listOffset;
  while (offset < block.size() && block[offset] != '\0') {
    const std::size_t end = block.find('\0', offset);
    // A list without its terminating zero byte is cut off: nothing of it is trusted.
    if (end == std::string::npos) return {};
    paths.push_back(block.substr(offset, end - offset));
    offset = end + 1;
  }
  // The loop also stops at the block's end, so a list whose final zero byte lies outside the block
  // is refused.
  if (offset >= block.size()) return {};
  return paths;
}

}  // namespace panels
