#pragma once

#include <cstdint>
#include <string>

namespace control {

// The service's own domain: a skin URL is accepted only when its host is this name or a name
// below it ("skins.localhost" for "localhost"). Set at build time (UPLOAD_SKIN_DOMAIN).
const std::string& SkinDomain();

// The skin folder URL of a BitmapPath: "http:" in front unless the path begins with "http",
// and one trailing "/" removed.
std::string SkinFolderUrl(const std::string& basePath);

// The host of an http(s) URL in lower case ("" when the URL has no "//" authority), and
// whether it is `domain` or a name below it.
std::string UrlHost(const std::string& url);
bool IsHostInDomain(const std::string& host, const std::string& domain);

// The local file a skin URL is cached in, below the user's temporary folder: the URL in lower
// case, its port (when given) as the first folder level, then the folders and the file of its
// path. Empty when the host is outside `domain`, when the path has no folder part, or when any
// segment would leave the temporary folder or is not a plain name (empty, ".", "..", a "\\",
// or a separator or NUL in percent-encoded form). With `createFolders` the folders are made.
std::string SkinCachePath(const std::string& url, bool createFolders,
                          const std::string& domain = SkinDomain());

// The cache record of a slot's file in the user settings: the sub-key of
// "...\\Settings\\PixwerkNg\\Bitmaps" named "<slot>_<path>" with every "\\" and "/" of the path
// turned into "_", holding "FileName" (text) and "FileSize" (32-bit).
std::string SkinRecordKey(int slot, const std::string& path);
struct SkinRecord {
  std::string fileName;
  uint32_t fileSize = 0;
};
// A missing record or value reads as the defaults (empty name, size 0).
SkinRecord ReadSkinRecord(int slot, const std::string& path);
bool WriteSkinRecord(int slot, const std::string& path, uint32_t size);

}  // namespace control
