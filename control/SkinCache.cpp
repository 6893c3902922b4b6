/*
 * Maps skin image URLs to files in a cache under the temporary folder, and keeps a registry record
 * of each cached file's name and size per slot and path. SkinCachePath accepts only http or https
 * URLs whose host lies in the given domain. It then turns the optional port and each path segment
 * into one folder or file name, and refuses any segment that could escape or merge levels. The
 * record helpers build one registry key per slot and path below the user settings key.
 */
#include "control/SkinCache.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "control/Persistence.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "uploadlist/TextUtil.h"

#ifndef UPLOAD_SKIN_DOMAIN
// Used as SkinDomain() when no other value is defined at build time; SkinDomain lower-cases it
// once.
#define UPLOAD_SKIN_DOMAIN "localhost"
#endif

namespace control {
namespace {

constexpr char kRecordsKey[] = "\\PixwerkNg\\Bitmaps\\";

using uploadlist::ToLowerAscii;

// The authority of a URL between `start` and `end` (npos: the rest), its user part left out.
std::string Authority(const std::string& url, size_t start, size_t end) {
  // With end npos, substr takes the rest of the URL; the last '@' counts, so "a@b@host:81" gives
  // "host:81".
  std::string authority = url.substr(start, end == std::string::npos ? end : end - start);
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) authority.erase(0, at + 1);
  return authority;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The segment with its %XX escapes decoded (a "%" without two hex digits stays as it is).
std::string Decoded(const std::string& segment) {
  std::string out;
  for (size_t i = 0; i < segment.size(); ++i) {
    // Needs two characters after the '%': "%2e" becomes "." while a trailing "%2" or "%zz" is
    // copied unchanged.
    if (segment[i] == '%' && i + 2 < segment.size()) {
      const int high = HexValue(segment[i + 1]);
      const int low = HexValue(segment[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(segment[i]);
  }
  return out;
}

// A segment becomes one folder or file name inside the cache: it must name something of its
// own, also after decoding, since a server or a later reader may decode it.
bool IsPlainSegment(const std::string& segment) {
  if (segment.find('\\') != std::string::npos || segment.find('\0') != std::string::npos) {
    return false;
  }
  const std::string decoded = Decoded(segment);
  // Decoding first means "%2e%2e" is refused like ".."; an empty segment, as in "a//b" or a
  // trailing "/", is refused too.
  if (decoded.empty() || decoded == "." || decoded == "..") return false;
  return decoded.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    // Each separator ends one part, so "a/b/" gives "a", "b" and an empty part, and empty text
    // gives one empty part.
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

bool IsDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

const std::string& SkinDomain() {
  static const std::string domain = ToLowerAscii(UPLOAD_SKIN_DOMAIN);
  return domain;
}

std::string SkinFolderUrl(const std::string& basePath) {
  std::string url = basePath.rfind("http", 0) == 0 ? basePath : "http:" + basePath;
  if (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string UrlHost(const std::string& url) {
  const std::string lower = ToLowerAscii(url);
  const size_t scheme = lower.find("://");
  if (scheme == std::string::npos) return {};
  const size_t start = scheme + 3;
  const size_t end = lower.find_first_of("/?#", start);
  std::string authority = Authority(lower, start, end);
  const size_t colon = authority.find(':');
  if (colon != std::string::npos) authority.erase(colon);
  return authority;
}

bool IsHostInDomain(const std::string& host, const std::string& domain) {
  if (host.empty() || domain.empty()) return false;
  if (host == domain) return true;
  // The host must end in '.' plus the domain, with something before the dot: with domain "b.net",
  // "a.b.net" matches and "ab.net" does not.
  return host.size() > domain.size() + 1 &&
         host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

std::string SkinCachePath(const std::string& url, bool createFolders, const std::string& domain) {
  // The whole URL is lower-cased first, so cached folder and file names are lower-case too.
  const std::string lower = ToLowerAscii(url);
  const size_t scheme = lower.find("://");
  if (scheme == std::string::npos) return {};
  const std::string schemeName = lower.substr(0, scheme);
  if (schemeName != "http" && schemeName != "https") return {};
  if (!IsHostInDomain(UrlHost(lower), ToLowerAscii(domain))) return {};

  const size_t authorityStart = scheme + 3;
  const size_t pathStart = lower.find_first_of("/?#", authorityStart);
  if (pathStart == std::string::npos || lower[pathStart] != '/') return {};
  const std::string authority = Authority(lower, authorityStart, pathStart);
  std::string port;
  const size_t colon = authority.find(':');
  if (colon != std::string::npos) {
    port = authority.substr(colon + 1);
    // A ':' with no digits after it, or with other characters, refuses the URL.
    if (!IsDigits(port)) return {};
  }
  // The query and fragment are no part of the file's name.
  std::string path = lower.substr(pathStart + 1);
  const size_t query = path.find_first_of("?#");
  if (query != std::string::npos) path.erase(query);

  // The port, when given, is the first folder level.
  const std::string rest = port.empty() ? path : port + "/" + path;
  const size_t lastSlash = rest.rfind('/');
  if (lastSlash == std::string::npos) return {};
  const std::vector<std::string> segments = Split(rest, '/');
  for (const std::string& segment : segments) {
    if (!IsPlainSegment(segment)) return {};
  }

  std::string temp = platform::TempFolder();
  if (!temp.empty() && temp.back() == '/') temp.pop_back();
  const std::string folder = temp + "/" + rest.substr(0, lastSlash);
  if (createFolders) {
    std::error_code error;
    // A folder that cannot be created is not reported; the path is still returned.
    std::filesystem::create_directories(folder, error);
  }
  return folder + "/" + rest.substr(lastSlash + 1);
}

std::string SkinRecordKey(int slot, const std::string& path) {
  // Slot 3 and "/tmp/a/b.png" give the name "3__tmp_a_b.png", one key level below the records key.
  std::string name = std::to_string(slot) + "_" + path;
  for (char& c : name) {
    if (c == '\\' || c == '/') c = '_';
  }
  return std::string(kSettingsKey) + kRecordsKey + name;
}

SkinRecord ReadSkinRecord(int slot, const std::string& path) {
  using platform::Registry;
  using platform::RegistryRoot;
  const std::string key = SkinRecordKey(slot, path);
  SkinRecord record;
  // A missing record reads as an empty name and size 0.
  record.fileName = Registry::GetString(RegistryRoot::CurrentUser, key, "FileName").value_or("");
  record.fileSize = Registry::GetDword(RegistryRoot::CurrentUser, key, "FileSize").value_or(0);
  return record;
}

bool WriteSkinRecord(int slot, const std::string& path, uint32_t size) {
  using platform::Registry;
  using platform::RegistryRoot;
  const std::string key = SkinRecordKey(slot, path);
  // Both values are written even if the first write fails; the result is true only when both
  // succeeded.
  const bool name = Registry::SetString(RegistryRoot::CurrentUser, key, "FileName", path);
  const bool value = Registry::SetDword(RegistryRoot::CurrentUser, key, "FileSize", size);
  return name && value;
}

}  // namespace control
