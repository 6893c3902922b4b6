#pragma once

#include <string>
#include <vector>

namespace panels {

// The MIME type under which the file list's drags carry the file-drop block, beside
// text/uri-list.
inline constexpr char kFileDropMimeType[] = "application/x-quento-file-drop";

// The size of the block's header: offset of the file list, drop point (x, y), the non-client
// flag and the wide-character flag, each a little-endian 32-bit number.
inline constexpr std::size_t kFileDropHeaderSize = 20;

// The file-drop block for `paths`: the header (file list at offset 20, drop point 0, 0, not in a
// non-client area, narrow characters), then each path with a terminating zero byte, then a
// final zero byte, zero-filled up to ((L + 22) / 32 + 1) * 32 bytes, where L is the sum of the
// path lengths plus one per path.
std::string BuildFileDropBlock(const std::vector<std::string>& paths);

// The paths a file-drop block holds, in order; none when the block is malformed.
std::vector<std::string> ReadFileDropBlock(const std::string& block);

}  // namespace panels
