/*
 * Maps a request path below /skins/ onto a file inside the configured folder. Resolve first
 * rejects suspicious path levels by their text. It then lets the file system resolve links and
 * checks that the result still lies under the folder. ContentType picks a media type from the
 * extension.
 */
#include "service/SkinFolder.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace service {

namespace fs = std::filesystem;

SkinFolder::SkinFolder(fs::path folder) : folder_(std::move(folder)) {}

fs::path SkinFolder::Resolve(const std::string& subPath) const {
  if (folder_.empty() || subPath.empty() || subPath.find('\0') != std::string::npos) return {};
  fs::path candidate = folder_;
  std::size_t start = 0;
  while (true) {
    const std::size_t sep = subPath.find('/', start);
    const std::string level =
        subPath.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
    // This also rejects a leading, trailing or doubled slash.
    if (level.empty() || level == "." || level == "..") return {};
    candidate /= level;
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  std::error_code ec;
  const fs::path base = fs::canonical(folder_, ec);
  if (ec) return {};
  // canonical resolves symbolic links and fails for a missing file.
  const fs::path resolved = fs::canonical(candidate, ec);
  if (ec || !fs::is_regular_file(resolved, ec)) return {};
  auto r = resolved.begin();
  // Comparing whole components keeps a sibling such as /srv/skins2 from passing as inside
  // /srv/skins.
  for (auto b = base.begin(); b != base.end(); ++b, ++r) {
    if (r == resolved.end() || *r != *b) return {};
  }
  return resolved;
}

std::string SkinFolder::ContentType(const fs::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".bmp") return "image/bmp";
  if (ext == ".png") return "image/png";
  if (ext == ".gif") return "image/gif";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".ico") return "image/x-icon";
  return "application/octet-stream";
}

}  // namespace service
