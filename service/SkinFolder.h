#pragma once

#include <filesystem>
#include <string>

namespace service {

// The skin folder served read-only at /skins/: the control fetches its replacement bitmaps
// ("1.bmp", "2.bmp", "pfeil.bmp", "arrow.bmp", possibly in sub-folders) from there.
class SkinFolder {
 public:
  explicit SkinFolder(std::filesystem::path folder);

  bool IsConfigured() const { return !folder_.empty(); }

  // The regular file that the (already URL-decoded) path below /skins/ names, or empty when it
  // does not exist or would leave the folder: empty levels, "." or "..", NUL, or a symbolic
  // link pointing outside.
  std::filesystem::path Resolve(const std::string& subPath) const;

  // Content type by extension; bitmaps are "image/bmp".
  static std::string ContentType(const std::filesystem::path& file);

 private:
  std::filesystem::path folder_;
};

}  // namespace service
