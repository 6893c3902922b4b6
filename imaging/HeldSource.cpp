// The pixels an image adapter holds for one conversion pass: what the pass announced, the one
// decode of the source that serves the image test, the thumbnail and the copy, and the check
// that the file has not changed since.

#include "imaging/HeldSource.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace imaging {
namespace {

// The file's size and modification time, from one status read.
bool StampFile(const std::string& path, std::uintmax_t& size, std::int64_t& modified) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  size = static_cast<std::uintmax_t>(status.st_size);
  modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  return true;
}

}  // namespace

void ImageAdapter::ExpectConversion(const std::string& sizeText, int sizeType, int scaleDynamic,
                                    int thumbnailWidth, int thumbnailHeight) {
  held_ = std::make_shared<HeldSource>();
  held_->sizeText = sizeText;
  held_->sizeType = sizeType;
  held_->scaleDynamic = scaleDynamic;
  held_->thumbnailWidth = std::max(thumbnailWidth, 0);
  held_->thumbnailHeight = std::max(thumbnailHeight, 0);
}

void ImageAdapter::HeldDecodeTarget(const HeldSource& held, int columns, int rows, int& width,
                                    int& height) const {
  width = 0;
  height = 0;
  if (columns <= 0 || rows <= 0) return;
  int convertWidth = 0;
  int convertHeight = 0;
  if (ByteLimitMode(held.scaleDynamic)) {
    // The presets fit anything larger than their box into it and keep the rest at its size.
    if (std::max(columns, rows) <= kPresetBox) return;
    convertWidth = kPresetBox;
    convertHeight = kPresetBox;
    FitSides(columns, rows, convertWidth, convertHeight);
  } else {
    const Magick::Geometry box(held.sizeText);
    convertWidth = box.isValid() ? static_cast<int>(box.width()) : 0;
    convertHeight = box.isValid() ? static_cast<int>(box.height()) : 0;
    // No box keeps the picture at its own size.
    if (convertWidth <= 0 || convertHeight <= 0) return;
    // A picture left at its size is written (when at all) from its full pixels.
    Magick::Geometry fitted;
    if (FitSidesToBox(columns, rows, convertWidth, convertHeight, held.sizeType, fitted) == 0) {
      return;
    }
  }
  width = convertWidth;
  height = convertHeight;
  if (held.thumbnailWidth > 0 && held.thumbnailHeight > 0) {
    int thumbnailWidth = held.thumbnailWidth;
    int thumbnailHeight = held.thumbnailHeight;
    FitSides(columns, rows, thumbnailWidth, thumbnailHeight);
    width = std::max(width, thumbnailWidth);
    height = std::max(height, thumbnailHeight);
  }
}

const ImageAdapter::HeldSource* ImageAdapter::HeldPixels() {
  if (!held_) return nullptr;
  if (held_->loaded) return held_.get();
  // A failed read drops the announcement: the caller's exception handling takes over as if it
  // had read the file itself.
  std::shared_ptr<HeldSource> held = std::move(held_);
  StampFile(sourcePath_, held->fileSize, held->modified);
  if (LooksLikeJpeg(sourcePath_)) {
    Magick::Image pinged;
    pinged.ping(sourcePath_);
    const SourceInfo described = DescribeJpeg(pinged);
    int width = 0;
    int height = 0;
    HeldDecodeTarget(*held, described.columns, described.rows, width, height);
    Magick::Image image;
    held->info = ReadJpegForTarget(sourcePath_, described, width, height, image);
    held->frames.push_back(image);
  } else {
    ReadSourceFrames(sourcePath_, held->frames);
  }
  held->loaded = true;
  held_ = std::move(held);
  return held_.get();
}

bool ImageAdapter::TakeHeldFrames(std::list<Magick::Image>& frames, SourceInfo& info) {
  const HeldSource* held = HeldPixels();
  if (held == nullptr) return false;
  // The copy is made of the file as it is now: one that changed after its test (the pass pumps
  // in between) is read again.
  std::uintmax_t size = 0;
  std::int64_t modified = 0;
  if (!StampFile(sourcePath_, size, modified) || size != held->fileSize ||
      modified != held->modified) {
    held_.reset();
    return false;
  }
  frames = held->frames;
  info = held->info;
  return true;
}

}  // namespace imaging
