#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace transfer {

// File names as they travel in the filename attribute of a part header and on a check line.
// The wire separates the folder levels of a relative name with '\'. Inside a level, the bytes
// that could end the quoted attribute, start a line, be read as a separator or a field end, or
// be trimmed away from a reply's name are percent-encoded; so is '%' itself, which makes the
// encoding one-to-one: two different local names never share a wire name, and the service gets
// every name back exactly. A name without such bytes is sent as it is.

inline constexpr char kWireFolderSeparator = '\\';

// `localName` holds folder levels separated by '/' (a bare file name is one level). Inside each
// level '%', '"', '\\', ';' and every control byte (below 0x20, and 0x7F) become %XX with
// upper-case hex digits, as does a blank that begins or ends the whole name (a check reply's
// name is trimmed); the levels are joined by '\'.
std::string EncodeWireName(std::string_view localName);

// The service's side: splits a wire name at '\' and turns every %XX (hex digits of either case)
// back into its byte. A '%' that is not followed by two hex digits stays as it is, so a name a
// browser sent without encoding comes through unchanged. DecodeWireName(EncodeWireName(n)) gives
// the levels of n.
std::vector<std::string> DecodeWireName(std::string_view wireName);

// The local form of a name the upload list holds for the file at `path`. The list writes the
// folder separators of a relative name as '\', which a Linux file name may itself contain; the
// relative name is the path's tail with its '/' written as '\', so the path tells the two
// apart. `relativeName` is the entry's relative name and `name` that name or one derived from it
// by changing its extension (the converted relative name).
std::string LocalRelativeName(std::string_view path, std::string_view relativeName,
                              std::string_view name);

}  // namespace transfer
