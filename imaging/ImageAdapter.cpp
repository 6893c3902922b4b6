#include "imaging/ImageAdapter.h"

#include <Magick++.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <utility>

#include "imaging/HeldSource.h"
#include "imaging/SourceReader.h"
#include "platform/ControlValues.h"

namespace imaging {

namespace {

// Size of a file in bytes, 0 when it is missing or unreadable; sizes past 2 GB are capped, since
// the callers compare against signed 32-bit limits.
int GetFileSize(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return 0;
  return static_cast<int>(std::min<std::uintmax_t>(size, std::numeric_limits<int>::max()));
}

// A geometry of width x height, no offsets, no flags, marked valid.
Magick::Geometry MakeGeometry(int width, int height) {
  Magick::Geometry geometry(static_cast<unsigned>(std::max(width, 0)),
                            static_cast<unsigned>(std::max(height, 0)));
  geometry.isValid(true);
  return geometry;
}

// Truncates a scaled side; a side never goes below one pixel, so a scale is never asked for an
// empty picture.
int ScaledSide(double side, double factor) { return std::max(1, static_cast<int>(side * factor)); }

// After a JPEG conversion the copy carries ".jpg"; only the file name's own extension is
// replaced, never a dot in a folder name.
void ReplaceExtensionWithJpg(std::string& path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot == std::string::npos) return;
  if (slash != std::string::npos && dot < slash) return;
  path.replace(dot, std::string::npos, ".jpg");
}

}  // namespace

ImageAdapter::ImageAdapter(ImageAdapter&& other) noexcept
    : valid_(other.valid_),
      evaluated_(other.evaluated_),
      formatName_(std::move(other.formatName_)),
      sourcePath_(std::move(other.sourcePath_)),
      outputPath_(std::exchange(other.outputPath_, std::string())),
      convertedToJpeg_(other.convertedToJpeg_),
      minRows_(other.minRows_),
      minColumns_(other.minColumns_),
      maxRows_(other.maxRows_),
      maxColumns_(other.maxColumns_),
      frameCounter_(other.frameCounter_),
      frameRows_(other.frameRows_),
      frameColumns_(other.frameColumns_),
      minResetValue_(other.minResetValue_),
      controlType_(other.controlType_),
      held_(std::move(other.held_)) {}

// A copy names the same file as `other`; moving it in removes our own copy when the names differ
// and leaves the temporary owning nothing, so nothing is deleted twice.
ImageAdapter& ImageAdapter::operator=(const ImageAdapter& other) {
  if (this == &other) return *this;
  return *this = ImageAdapter(other);
}

ImageAdapter& ImageAdapter::operator=(ImageAdapter&& other) noexcept {
  if (this == &other) return *this;
  if (outputPath_ != other.outputPath_) RemoveOutputFile();
  valid_ = other.valid_;
  evaluated_ = other.evaluated_;
  formatName_ = std::move(other.formatName_);
  sourcePath_ = std::move(other.sourcePath_);
  outputPath_ = std::exchange(other.outputPath_, std::string());
  convertedToJpeg_ = other.convertedToJpeg_;
  minRows_ = other.minRows_;
  minColumns_ = other.minColumns_;
  maxRows_ = other.maxRows_;
  maxColumns_ = other.maxColumns_;
  frameCounter_ = other.frameCounter_;
  frameRows_ = other.frameRows_;
  frameColumns_ = other.frameColumns_;
  minResetValue_ = other.minResetValue_;
  controlType_ = other.controlType_;
  held_ = std::move(other.held_);
  return *this;
}

ImageAdapter::~ImageAdapter() { RemoveOutputFile(); }

void ImageAdapter::RemoveOutputFile() {
  if (outputPath_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(outputPath_, ignored);
  outputPath_.clear();
}

void ImageAdapter::SetSourcePath(const std::string& path) {
  sourcePath_ = path;
  valid_ = 0;
  evaluated_ = 0;
  held_.reset();
}

std::string ImageAdapter::GetSourcePath() const { return sourcePath_; }

std::string ImageAdapter::GetOutputPath() const { return outputPath_; }

bool ImageAdapter::IsImage() {
  if (evaluated_ == 1) return valid_ != 0;
  const bool ofOutput = convertedToJpeg_ == 1 && !outputPath_.empty();
  const std::string& path = ofOutput ? outputPath_ : sourcePath_;
  Magick::Image image;
  try {
    if (!ofOutput && held_) {
      const HeldSource* held = HeldPixels();
      if (held != nullptr && !held->frames.empty()) image = held->frames.front();
    } else {
      ReadFirstFrameForTest(path, image);
    }
  } catch (const Magick::Exception&) {
    image = Magick::Image();
  }
  return RecordImageTest(image);
}

bool ImageAdapter::RecordImageTest(const Magick::Image& image) {
  valid_ = (image.isValid() && image.columns() > 0 && image.rows() > 0) ? 1 : 0;
  if (valid_ == 1) {
    formatName_ = image.magick();
    std::transform(formatName_.begin(), formatName_.end(), formatName_.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  } else {
    formatName_.clear();
  }
  evaluated_ = 1;
  return valid_ != 0;
}

std::string ImageAdapter::GetFormatName() { return IsImage() ? formatName_ : std::string(); }

double ImageAdapter::ScaleFactorForRatio(double ratio) {
  if (ratio - kRatioOffset >= kRatioOffset) {
    return std::pow(ratio - kRatioOffset, kSizeRatioExponent) * kSafetyFactor;
  }
  return std::pow(ratio, kSizeRatioExponent);
}

void ImageAdapter::Reencode(Magick::Image& image) {
  Magick::Blob blob;
  image.write(&blob);
  image.ping(blob);
  image.read(blob);
}

void ImageAdapter::GetDimensions(const Magick::Image& image, int& width, int& height) {
  const bool swapped = SidesSwapped(image);
  width = static_cast<int>(swapped ? image.rows() : image.columns());
  height = static_cast<int>(swapped ? image.columns() : image.rows());
}

int ImageAdapter::FitToBox(const Magick::Image& image, int& width, int& height, int sizeType,
                           Magick::Geometry& geometry) {
  if (!IsImage()) return 0;
  int columns = 0;
  int rows = 0;
  GetDimensions(image, columns, rows);
  return FitSidesToBox(columns, rows, width, height, sizeType, geometry);
}

int ImageAdapter::FitSidesToBox(int columns, int rows, int& width, int& height, int sizeType,
                                Magick::Geometry& geometry) {
  if (columns <= 0 || rows <= 0) return 0;
  // An empty box (no or an unreadable size text) keeps the picture at its own size; it is still
  // written when the copy is to be re-encoded.
  if (width <= 0 || height <= 0) {
    width = columns;
    height = rows;
    geometry = ExactGeometry(width, height);
    return 1;
  }
  const float ratio = std::min(static_cast<float>(width) / static_cast<float>(columns),
                               static_cast<float>(height) / static_cast<float>(rows));
  if (ratio >= 1.0f && sizeType != 2) return 0;
  FitSides(columns, rows, width, height);
  geometry = ExactGeometry(width, height);
  return 1;
}

bool ImageAdapter::ByteLimitMode(int scaleDynamic) const {
  return platform::ControlTypeOf(controlType_) == platform::ControlType::SingleImage &&
         static_cast<std::int16_t>(scaleDynamic) == 1;
}

int ImageAdapter::MakeSingleJpeg(std::list<Magick::Image>& images) {
  if (images.empty()) return 0;
  try {
    Magick::Image single;
    if (images.size() == 1) {
      single = images.front();
    } else {
      Magick::flattenImages(&single, images.begin(), images.end());
    }
    single.magick("JPEG");
    images.clear();
    images.push_back(single);
    return 1;
  } catch (const Magick::Exception&) {
    return 0;
  }
}

void ImageAdapter::FrameSizePass(const std::list<Magick::Image>& frames) {
  MinimumPass(frames);
  maxRows_ = 0;
  maxColumns_ = 0;
  for (const auto& frame : frames) {
    maxRows_ = std::max(maxRows_, static_cast<int>(frame.rows()));
    maxColumns_ = std::max(maxColumns_, static_cast<int>(frame.columns()));
  }
}

void ImageAdapter::MinimumPass(const std::list<Magick::Image>& frames) {
  minRows_ = minResetValue_;
  minColumns_ = minResetValue_;
  for (const auto& frame : frames) {
    minRows_ = std::min(minRows_, static_cast<int>(frame.rows()));
    minColumns_ = std::min(minColumns_, static_cast<int>(frame.columns()));
  }
}

bool ImageAdapter::FramesWithinTolerance() const {
  if (maxRows_ - minRows_ > kFrameSizeTolerance * maxRows_) return false;
  if (maxColumns_ - minColumns_ > kFrameSizeTolerance * maxColumns_) return false;
  return true;
}

namespace {

// The copies of the byte-limit presets are meant to be small: camera metadata and colour profiles
// (tens of kilobytes in some photos) would take the byte budget before a single pixel does.
void DropMetadata(std::list<Magick::Image>& frames) {
  for (auto& frame : frames) frame.strip();
}

// Crops every frame to the common smallest size and lets the animation loop for ever.
void CropAndLoop(std::list<Magick::Image>& frames, int columns, int rows) {
  for (auto& frame : frames) {
    Magick::Geometry crop = MakeGeometry(columns, rows);
    frame.crop(crop);
    frame.animationIterations(ImageAdapter::kLoopForever);
  }
}

}  // namespace

int ImageAdapter::ShrinkToJpeg(const std::string& targetPath, int& reducedQuality) {
  std::list<Magick::Image> frames;
  SourceInfo source;
  if (!TakeHeldFrames(frames, source)) source = ReadForPreset(sourcePath_, kPresetBox, frames);
  if (frames.empty()) return 0;
  DropMetadata(frames);
  Magick::Image image;
  if (frames.size() == 1) {
    image = frames.front();
  } else {
    Magick::flattenImages(&image, frames.begin(), frames.end());
  }
  frames.clear();
  image.magick("JPEG");
  const int longest = source.reduced ? std::max(source.columns, source.rows)
                                     : static_cast<int>(std::max(image.columns(), image.rows()));
  if (longest > kPresetBox) {
    if (longest >= kLargeImageThreshold) {
      image.quality(kReducedQuality);
      reducedQuality = 1;
    }
    ScaleForSource(image, source, kPresetBox);
  }
  // Recorded before writing, so that even a write that breaks off leaves no file behind.
  outputPath_ = targetPath;
  image.write(targetPath);
  return GetFileSize(targetPath);
}

int ImageAdapter::ShrinkKeepFormat(const std::string& targetPath, int& reducedQuality) {
  std::list<Magick::Image> frames;
  SourceInfo source;
  if (!TakeHeldFrames(frames, source)) source = ReadForPreset(sourcePath_, kPresetBox, frames);
  if (frames.empty()) return 0;
  DropMetadata(frames);
  if (frames.size() == 1) {
    Magick::Image& frame = frames.front();
    const int longest = source.reduced ? std::max(source.columns, source.rows)
                                       : static_cast<int>(std::max(frame.columns(), frame.rows()));
    if (longest > kPresetBox) {
      if (longest >= kLargeImageThreshold) {
        frame.quality(kReducedQuality);
        reducedQuality = 1;
      }
      ScaleForSource(frame, source, kPresetBox);
    }
  } else {
    FrameSizePass(frames);
    if (maxRows_ > kPresetBox || maxColumns_ > kPresetBox) {
      if (!FramesWithinTolerance()) return 0;
      for (auto& frame : frames) ScaleForSource(frame, SourceInfo(), kPresetBox);
      MinimumPass(frames);
      CropAndLoop(frames, minColumns_, minRows_);
    }
  }
  outputPath_ = targetPath;
  Magick::writeImages(frames.begin(), frames.end(), targetPath, true);
  return GetFileSize(targetPath);
}

int ImageAdapter::ReduceToByteLimit(const std::string& targetPath, int reducedQuality,
                                    int byteLimit) {
  // A limit of nothing cannot be met, and the ratio below would not be positive.
  if (byteLimit <= 0) return 0;
  std::list<Magick::Image> frames;
  Magick::readImages(&frames, targetPath);
  if (frames.empty()) return 0;

  if (frames.size() > 1) {
    FrameSizePass(frames);
    if (!FramesWithinTolerance()) return 0;
    frameCounter_ = 0;
    frameRows_ = 0;
    frameColumns_ = 0;
    const int perFrame = byteLimit / static_cast<int>(frames.size());
    const double budget = perFrame;
    if (budget <= 0.0) return 0;
    for (auto& frame : frames) {
      if (frameCounter_ > 0) {
        frame.crop(MakeGeometry(minColumns_, minRows_));
        Reencode(frame);
        frame.scale(ExactGeometry(frameColumns_, frameRows_));
        Reencode(frame);
        continue;
      }
      frameCounter_ = 1;
      frame.crop(MakeGeometry(minColumns_, minRows_));
      Reencode(frame);
      frameRows_ = static_cast<int>(frame.rows());
      frameColumns_ = static_cast<int>(frame.columns());
      frame.scale(ExactGeometry(frameColumns_, frameRows_));
      Reencode(frame);
      double encoded = static_cast<double>(frame.fileSize());
      if (encoded > budget) {
        const double f = ScaleFactorForRatio(budget / encoded);
        frameRows_ = ScaledSide(frame.rows(), f);
        frameColumns_ = ScaledSide(frame.columns(), f);
        frame.scale(ExactGeometry(frameColumns_, frameRows_));
        Reencode(frame);
        encoded = static_cast<double>(frame.fileSize());
        for (int g = 1; encoded > budget && g < kFirstFrameRetries; ++g) {
          const double k = 1.0 - g * kByteLimitStep;
          if (k <= 0.0) break;
          // The factor compounds on the frame already shrunk.
          frameRows_ = ScaledSide(frame.rows(), k);
          frameColumns_ = ScaledSide(frame.columns(), k);
          frame.scale(ExactGeometry(frameColumns_, frameRows_));
          Reencode(frame);
          encoded = static_cast<double>(frame.fileSize());
        }
      }
    }
    MinimumPass(frames);
    CropAndLoop(frames, minColumns_, minRows_);
    std::list<Magick::Image> deconstructed;
    Magick::deconstructImages(&deconstructed, frames.begin(), frames.end());
    frames = std::move(deconstructed);
  } else {
    Magick::Image& first = frames.front();
    int width = 0;
    int height = 0;
    GetDimensions(first, width, height);
    double encoded = static_cast<double>(first.fileSize());
    if (encoded > byteLimit) {
      const double f = ScaleFactorForRatio(byteLimit / encoded);
      if (reducedQuality == 1) first.quality(kReducedQuality);
      first.scale(ExactGeometry(ScaledSide(width, f), ScaledSide(height, f)));
      Reencode(first);
      GetDimensions(first, width, height);
      encoded = static_cast<double>(first.fileSize());
      if (encoded > byteLimit) {
        Magick::Image retry;
        bool retried = false;
        for (int g = 1; g < kSingleImageRetries; ++g) {
          const double k = 1.0 - g * kByteLimitStep;
          if (k <= 0.0) break;
          // Every attempt starts again from the preset's pixels, not from the last attempt.
          retry.read(targetPath);
          const double columns = static_cast<double>(retry.columns()) * k;
          const double rows = static_cast<double>(retry.rows()) * k;
          retry.scale(ExactGeometry(ScaledSide(retry.columns(), k), ScaledSide(retry.rows(), k)));
          if (std::max(columns, rows) < kSmallResultThreshold) retry.quality(kReducedQuality);
          Reencode(retry);
          retried = true;
          encoded = static_cast<double>(retry.fileSize());
          if (encoded <= byteLimit) break;
        }
        if (retried) first = retry;
      }
    }
  }
  outputPath_ = targetPath;
  Magick::writeImages(frames.begin(), frames.end(), targetPath, true);
  const int written = GetFileSize(targetPath);
  return (written > 0 && written <= byteLimit) ? 1 : 0;
}

std::unique_ptr<ThumbnailBitmap> ImageAdapter::MakeThumbnailBitmap(
    int& width, int& height, const std::string& /*scratchPath*/) {
  if (width <= 0 || height <= 0) return nullptr;
  try {
    if (!IsImage()) return nullptr;
    int boxWidth = width;
    int boxHeight = height;
    Magick::Image image;
    Magick::Geometry geometry;
    if (const HeldSource* held = HeldPixels()) {
      // The pass's pixels, decoded for the conversion and this box at once.
      if (held->frames.empty()) return nullptr;
      image = held->frames.front();
      int columns = held->info.columns;
      int rows = held->info.rows;
      if (!held->info.reduced) GetDimensions(image, columns, rows);
      if (FitSidesToBox(columns, rows, boxWidth, boxHeight, 2, geometry) == 0) return nullptr;
    } else if (LooksLikeJpeg(sourcePath_)) {
      Magick::Image pinged;
      pinged.ping(sourcePath_);
      if (FitToBox(pinged, boxWidth, boxHeight, 2, geometry) == 0) return nullptr;
      ReadJpegForTarget(sourcePath_, DescribeJpeg(pinged), boxWidth, boxHeight, image);
    } else {
      ReadSourceFirstFrame(sourcePath_, image);
      if (FitToBox(image, boxWidth, boxHeight, 2, geometry) == 0) return nullptr;
    }
    image.sample(geometry);
    auto bitmap = std::make_unique<ThumbnailBitmap>();
    bitmap->width = static_cast<int>(image.columns());
    bitmap->height = static_cast<int>(image.rows());
    bitmap->bitCount = 24;
    bitmap->stride = ThumbnailBitmap::StrideFor(bitmap->width, 24);
    if (bitmap->width <= 0 || bitmap->height <= 0) return nullptr;
    std::vector<std::uint8_t> topDown(static_cast<std::size_t>(bitmap->width) * bitmap->height * 3);
    image.write(0, 0, bitmap->width, bitmap->height, "BGR", Magick::CharPixel, topDown.data());
    bitmap->bits.assign(static_cast<std::size_t>(bitmap->stride) * bitmap->height, 0);
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap->width) * 3;
    for (int y = 0; y < bitmap->height; ++y) {
      std::copy_n(
          topDown.data() + y * rowBytes, rowBytes,
          bitmap->bits.data() + static_cast<std::size_t>(bitmap->height - 1 - y) * bitmap->stride);
    }
    width = bitmap->width;
    height = bitmap->height;
    return bitmap;
  } catch (const Magick::Exception&) {
    return nullptr;
  }
}

int ImageAdapter::Convert(const std::string& sizeText, int sizeType, std::string& targetPath,
                          int fileSize, int toJpeg, int scaleDynamic, int byteLimit) {
  const std::string previousOutput = outputPath_;
  // Pixels held for another conversion than this one may be too small for it.
  if (held_ &&
      (held_->sizeText != sizeText || held_->sizeType != sizeType ||
       static_cast<std::int16_t>(held_->scaleDynamic) != static_cast<std::int16_t>(scaleDynamic))) {
    held_.reset();
  }
  // The held pixels serve this one conversion; whatever the outcome, they go with it.
  struct Release {
    std::shared_ptr<HeldSource>& held;
    ~Release() { held.reset(); }
  } release{held_};
  try {
    const bool byteLimitMode = ByteLimitMode(scaleDynamic);
    // A JPEG not yet tested is tested by the box conversion's own read: decoding it twice would
    // double the cost of the whole conversion. Held pixels answer the test themselves.
    const bool testWhileReading = !held_ && !byteLimitMode && evaluated_ == 0 &&
                                  !(convertedToJpeg_ == 1 && !outputPath_.empty()) &&
                                  LooksLikeJpeg(sourcePath_);
    if (!testWhileReading && !IsImage()) {
      OnConversionFailed();
      return 0;
    }
    int result = 0;
    if (byteLimitMode) {
      result = ConvertByteLimit(targetPath, fileSize, toJpeg, byteLimit);
    } else {
      result = ConvertToBox(sizeText, sizeType, targetPath, toJpeg, testWhileReading);
    }
    // A pass that wrote a copy under a new name (a second conversion numbers its copy past the
    // first) supersedes the copy this adapter wrote before: it would otherwise stay in the
    // temporary folder, owned by nobody.
    if (!previousOutput.empty() && outputPath_ != previousOutput) {
      std::error_code ignored;
      std::filesystem::remove(previousOutput, ignored);
    }
    if (result == 0) OnConversionFailed();
    return result;
  } catch (const Magick::Exception&) {
    // Whatever this call began to write is not a whole copy: it must not be uploaded.
    if (!outputPath_.empty() && outputPath_ != previousOutput) {
      std::error_code ignored;
      std::filesystem::remove(outputPath_, ignored);
      outputPath_ = previousOutput;
    }
    if (platform::HoldsControlType(controlType_, platform::ControlType::Standard)) return 1;
    OnConversionFailed();
    return 0;
  }
}

int ImageAdapter::ConvertByteLimit(std::string& targetPath, int fileSize, int toJpeg,
                                   int byteLimit) {
  if (byteLimit <= 0) return 0;
  int reducedQuality = 0;
  int written = 0;
  if (toJpeg) {
    written = ShrinkToJpeg(targetPath, reducedQuality);
    if (written <= 0) return 0;
    convertedToJpeg_ = 1;
    evaluated_ = 0;
  } else {
    if (fileSize <= byteLimit) return 1;
    written = ShrinkKeepFormat(targetPath, reducedQuality);
  }
  if (written <= 0) return 0;
  if (written <= byteLimit) return 1;
  return ReduceToByteLimit(targetPath, reducedQuality, byteLimit);
}

void ImageAdapter::ReencodeAsJpeg(std::list<Magick::Image>& frames, std::string& targetPath) {
  if (MakeSingleJpeg(frames) != 1) return;
  ReplaceExtensionWithJpg(targetPath);
  convertedToJpeg_ = 1;
  outputPath_ = targetPath;
}

int ImageAdapter::ConvertToBox(const std::string& sizeText, int sizeType, std::string& targetPath,
                               int toJpeg, bool testWhileReading) {
  const Magick::Geometry box(sizeText);
  int width = box.isValid() ? static_cast<int>(box.width()) : 0;
  int height = box.isValid() ? static_cast<int>(box.height()) : 0;

  std::list<Magick::Image> frames;
  Magick::Geometry geometry;
  int fitted = 0;
  bool reduced = false;
  SourceInfo held;
  if (TakeHeldFrames(frames, held)) {
    // Decoded once for the pass (and tested by IsImage from those pixels): a reduced JPEG is
    // fitted on its full size, so that it ends up exactly as a full decode would.
    reduced = held.reduced;
    if (toJpeg) ReencodeAsJpeg(frames, targetPath);
    if (frames.empty()) return 1;
    int columns = held.columns;
    int rows = held.rows;
    if (!reduced) GetDimensions(frames.front(), columns, rows);
    fitted = IsImage() ? FitSidesToBox(columns, rows, width, height, sizeType, geometry) : 0;
  } else if (LooksLikeJpeg(sourcePath_)) {
    // A JPEG holds one frame, so its fit is known from the header before the pixels are decoded,
    // and a large one is decoded straight at about twice the box.
    Magick::Image pinged;
    Magick::Image image;
    try {
      pinged.ping(sourcePath_);
      // Nothing observes the adapter between here and the read below, whose failure takes the
      // answer back.
      if (testWhileReading && !RecordImageTest(pinged)) return 0;
      fitted = FitToBox(pinged, width, height, sizeType, geometry);
      // Without a fit the picture keeps its size: read in full.
      const int targetWidth = fitted == 1 ? width : 0;
      const int targetHeight = fitted == 1 ? height : 0;
      reduced =
          ReadJpegForTarget(sourcePath_, DescribeJpeg(pinged), targetWidth, targetHeight, image)
              .reduced;
    } catch (const Magick::Exception&) {
      if (!testWhileReading) throw;
      // The file fails the image test: a plain failure, whatever the control type.
      RecordImageTest(Magick::Image());
      return 0;
    }
    if (testWhileReading && !RecordImageTest(image)) return 0;
    frames.push_back(image);
    if (toJpeg) ReencodeAsJpeg(frames, targetPath);
  } else {
    ReadSourceFrames(sourcePath_, frames);
    if (toJpeg) ReencodeAsJpeg(frames, targetPath);
    if (frames.empty()) return 1;
    fitted = FitToBox(frames.front(), width, height, sizeType, geometry);
  }
  if (frames.empty()) return 1;

  if (fitted == 1) {
    if (frames.size() > 1) frames.erase(std::next(frames.begin()), frames.end());
    Magick::Image& first = frames.front();
    // A box of nothing keeps the picture's own size: there is nothing to scale.
    if (reduced || geometry.width() != first.columns() || geometry.height() != first.rows()) {
      first.scale(geometry);
    }
    outputPath_ = targetPath;
    Magick::writeImages(frames.begin(), frames.end(), targetPath, true);
    if (convertedToJpeg_) evaluated_ = 0;
  } else if (convertedToJpeg_) {
    outputPath_ = targetPath;
    Magick::writeImages(frames.begin(), frames.end(), targetPath, true);
    evaluated_ = 0;
  }
  return 1;
}

void ImageAdapter::OnConversionFailed() {}

int ImageAdapter::GetMinRows() const { return minRows_; }
void ImageAdapter::SetMinRows(int value) { minRows_ = value; }
int ImageAdapter::GetMinColumns() const { return minColumns_; }
void ImageAdapter::SetMinColumns(int value) { minColumns_ = value; }
int ImageAdapter::GetMaxRows() const { return maxRows_; }
void ImageAdapter::SetMaxRows(int value) { maxRows_ = value; }
int ImageAdapter::GetMaxColumns() const { return maxColumns_; }
void ImageAdapter::SetMaxColumns(int value) { maxColumns_ = value; }
int ImageAdapter::GetFrameRows() const { return frameRows_; }
void ImageAdapter::SetFrameRows(int value) { frameRows_ = value; }
int ImageAdapter::GetFrameColumns() const { return frameColumns_; }
void ImageAdapter::SetFrameColumns(int value) { frameColumns_ = value; }
int ImageAdapter::GetFrameCounter() const { return frameCounter_; }
void ImageAdapter::SetFrameCounter(int value) { frameCounter_ = value; }

}  // namespace imaging
