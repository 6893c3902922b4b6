/*
 * Converts file names between their local form and the form that travels to the service, and back.
 * EncodeWireName turns each '/' into kWireFolderSeparator and percent-encodes the bytes that
 * NeedsEscape picks, plus a blank at either end of the whole name. DecodeWireName splits at that
 * separator and undoes every well-formed %XX. LocalRelativeName works on a name from the upload
 * list: it uses the entry's path to tell which '\' are folder separators and turns those into '/'.
 */
#include "transfer/WireName.h"

namespace transfer {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool NeedsEscape(unsigned char c) {
  // Escaping '\' inside a level means that, after encoding, every bare '\' is a separator.
  return c < 0x20 || c == 0x7F || c == '%' || c == '"' || c == '\\' || c == ';';
}

// Answers -1 for any byte that is not a hex digit; the decoder tests for that before it uses the
// value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The high nibble comes first, so '"' (0x22) becomes "%22".
void AppendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHexDigits[c >> 4];
  out += kHexDigits[c & 0xF];
}

}  // namespace

std::string EncodeWireName(std::string_view localName) {
  std::string wire;
  wire.reserve(localName.size());
  for (std::size_t i = 0; i < localName.size(); ++i) {
    const auto c = static_cast<unsigned char>(localName[i]);
    // Only the very first and very last byte count: " a b " encodes to "%20a b%20", and the middle
    // blank stays.
    const bool edgeBlank = c == ' ' && (i == 0 || i + 1 == localName.size());
    if (c == '/') {
      wire += kWireFolderSeparator;
    } else if (NeedsEscape(c) || edgeBlank) {
      AppendEscaped(wire, c);
    } else {
      wire += static_cast<char>(c);
    }
  }
  return wire;
}

std::vector<std::string> DecodeWireName(std::string_view wireName) {
  // Starts with one empty level, so "" decodes to {""} and a trailing separator adds an empty last
  // level.
  std::vector<std::string> levels(1);
  for (std::size_t i = 0; i < wireName.size(); ++i) {
    const char c = wireName[i];
    if (c == kWireFolderSeparator) {
      levels.emplace_back();
      continue;
    }
    // Index i + 2 must exist. A '%' in one of the last two places, or one followed by a non-hex
    // byte, falls through and is copied as it is.
    if (c == '%' && i + 2 < wireName.size() && HexValue(wireName[i + 1]) >= 0 &&
        HexValue(wireName[i + 2]) >= 0) {
      levels.back() +=
          static_cast<char>(HexValue(wireName[i + 1]) * 16 + HexValue(wireName[i + 2]));
      // Skips the two digits just consumed; for example "b%5Cc" yields the one level "b\c".
      i += 2;
      continue;
    }
    levels.back() += c;
  }
  return levels;
}

std::string LocalRelativeName(std::string_view path, std::string_view relativeName,
                              std::string_view name) {
  std::string local(name);
  // Where the relative name starts inside the path; a name that is not the path's tail has no
  // local form to recover, and every '\' in it stays a separator.
  const bool isTail = relativeName.size() <= path.size();
  const std::size_t start = isTail ? path.size() - relativeName.size() : 0;
  for (std::size_t i = 0; i < local.size(); ++i) {
    if (local[i] == '/') continue;
    if (local[i] != kWireFolderSeparator) continue;
    const bool literal =
        isTail && i < relativeName.size() && relativeName[i] == '\\' && path[start + i] == '\\';
    if (!literal) local[i] = '/';
  }
  return local;
}

}  // namespace transfer
