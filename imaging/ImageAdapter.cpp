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

#include "imaging/SourceReader.h"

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

// A geometry of exactly width x height, no offsets, no flags, marked valid.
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
    : valid(other.valid),
      evaluated(other.evaluated),
      formatName(std::move(other.formatName)),
      sourcePath(std::move(other.sourcePath)),
      outputPath(std::exchange(other.outputPath, std::string())),
      convertedToJpeg(other.convertedToJpeg),
      minRows(other.minRows),
      minColumns(other.minColumns),
      maxRows(other.maxRows),
      maxColumns(other.maxColumns),
      frameCounter(other.frameCounter),
      frameRows(other.frameRows),
      frameColumns(other.frameColumns),
      minResetValue(other.minResetValue),
      controlType(other.controlType) {}

ImageAdapter& ImageAdapter::operator=(const ImageAdapter& other) {
  if (this == &other) return *this;
  if (outputPath != other.outputPath) RemoveOutputFile();
  valid = other.valid;
  evaluated = other.evaluated;
  formatName = other.formatName;
  sourcePath = other.sourcePath;
  outputPath = other.outputPath;
  convertedToJpeg = other.convertedToJpeg;
  minRows = other.minRows;
  minColumns = other.minColumns;
  maxRows = other.maxRows;
  maxColumns = other.maxColumns;
  frameCounter = other.frameCounter;
  frameRows = other.frameRows;
  frameColumns = other.frameColumns;
  minResetValue = other.minResetValue;
  controlType = other.controlType;
  return *this;
}

ImageAdapter& ImageAdapter::operator=(ImageAdapter&& other) noexcept {
  if (this == &other) return *this;
  if (outputPath != other.outputPath) RemoveOutputFile();
  valid = other.valid;
  evaluated = other.evaluated;
  formatName = std::move(other.formatName);
  sourcePath = std::move(other.sourcePath);
  outputPath = std::exchange(other.outputPath, std::string());
  convertedToJpeg = other.convertedToJpeg;
  minRows = other.minRows;
  minColumns = other.minColumns;
  maxRows = other.maxRows;
  maxColumns = other.maxColumns;
  frameCounter = other.frameCounter;
  frameRows = other.frameRows;
  frameColumns = other.frameColumns;
  minResetValue = other.minResetValue;
  controlType = other.controlType;
  return *this;
}

ImageAdapter::~ImageAdapter() { RemoveOutputFile(); }

void ImageAdapter::RemoveOutputFile() {
  if (outputPath.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(outputPath, ignored);
  outputPath.clear();
}

void ImageAdapter::SetSourcePath(const std::string& path) {
  sourcePath = path;
  valid = 0;
  evaluated = 0;
}

std::string ImageAdapter::GetSourcePath() const { return sourcePath; }

std::string ImageAdapter::GetOutputPath() const { return outputPath; }

bool ImageAdapter::IsImage() {
  if (evaluated == 1) return valid != 0;
  const std::string& path = (convertedToJpeg == 1 && !outputPath.empty()) ? outputPath : sourcePath;
  Magick::Image image;
  try {
    ReadFirstFrameForTest(path, image);
  } catch (const Magick::Exception&) {
    image = Magick::Image();
  }
  return RecordImageTest(image);
}

bool ImageAdapter::RecordImageTest(const Magick::Image& image) {
  valid = (image.isValid() && image.columns() > 0 && image.rows() > 0) ? 1 : 0;
  if (valid == 1) {
    formatName = image.magick();
    std::transform(formatName.begin(), formatName.end(), formatName.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  } else {
    formatName.clear();
  }
  evaluated = 1;
  return valid != 0;
}

std::string ImageAdapter::GetFormatName() { return IsImage() ? formatName : std::string(); }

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
  width = static_cast<int>(image.columns());
  height = static_cast<int>(image.rows());
}

int ImageAdapter::FitToBox(const Magick::Image& image, int& width, int& height, int sizeType,
                           Magick::Geometry& geometry) {
  if (!IsImage()) return 0;
  int columns = 0;
  int rows = 0;
  GetDimensions(image, columns, rows);
  if (columns <= 0 || rows <= 0) return 0;
  // An empty box (no or an unreadable size text) keeps the picture at its own size; it is still
  // written when the copy is to be re-encoded.
  if (width <= 0 || height <= 0) {
    width = columns;
    height = rows;
    geometry = MakeGeometry(width, height);
    return 1;
  }
  const float c = static_cast<float>(columns);
  const float r = static_cast<float>(rows);
  const float rw = static_cast<float>(width) / c;
  const float rh = static_cast<float>(height) / r;
  const float ratio = std::min(rw, rh);
  if (ratio >= 1.0f && sizeType != 2) return 0;
  width = static_cast<int>(c * ratio);
  height = static_cast<int>(r * ratio);
  geometry = MakeGeometry(width, height);
  return 1;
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
  maxRows = 0;
  maxColumns = 0;
  for (const auto& frame : frames) {
    maxRows = std::max(maxRows, static_cast<int>(frame.rows()));
    maxColumns = std::max(maxColumns, static_cast<int>(frame.columns()));
  }
}

void ImageAdapter::MinimumPass(const std::list<Magick::Image>& frames) {
  minRows = minResetValue;
  minColumns = minResetValue;
  for (const auto& frame : frames) {
    minRows = std::min(minRows, static_cast<int>(frame.rows()));
    minColumns = std::min(minColumns, static_cast<int>(frame.columns()));
  }
}

bool ImageAdapter::FramesWithinTolerance() const {
  if (maxRows - minRows > kFrameSizeTolerance * maxRows) return false;
  if (maxColumns - minColumns > kFrameSizeTolerance * maxColumns) return false;
  return true;
}

namespace {

// Crops every frame to the common smallest size and lets the animation loop for ever.
void CropAndLoop(std::list<Magick::Image>& frames, int columns, int rows) {
  for (auto& frame : frames) {
    Magick::Geometry crop = MakeGeometry(columns, rows);
    frame.crop(crop);
    frame.animationIterations(ImageAdapter::kLoopForever);
  }
}

// Reads every frame of the source for the 400x400 presets; a large JPEG is decoded reduced.
SourceInfo ReadForPreset(const std::string& path, std::list<Magick::Image>& frames) {
  SourceInfo info;
  if (LooksLikeJpeg(path)) {
    Magick::Image pinged;
    pinged.ping(path);
    info.columns = static_cast<int>(pinged.columns());
    info.rows = static_cast<int>(pinged.rows());
    int width = 0;
    int height = 0;
    if (std::max(info.columns, info.rows) > ImageAdapter::kPresetBox) {
      ScaledSize(MakeGeometry(ImageAdapter::kPresetBox, ImageAdapter::kPresetBox), info.columns,
                 info.rows, width, height);
    }
    Magick::Image image;
    info = ReadJpegForTarget(path, info.columns, info.rows, width, height, image);
    frames.push_back(image);
    return info;
  }
  Magick::readImages(&frames, path);
  return info;
}

// Scales to `box` as Image::scale would scale the full-size picture, also when the pixels were
// decoded reduced: then the exact final size is asked for.
void ScaleForSource(Magick::Image& image, const SourceInfo& source, const Magick::Geometry& box) {
  if (!source.reduced) {
    image.scale(box);
    return;
  }
  int width = 0;
  int height = 0;
  ScaledSize(box, source.columns, source.rows, width, height);
  Magick::Geometry exact = MakeGeometry(width, height);
  exact.aspect(true);
  image.scale(exact);
}

}  // namespace

int ImageAdapter::ShrinkToJpeg(const std::string& targetPath, int& reducedQuality) {
  std::list<Magick::Image> frames;
  const SourceInfo source = ReadForPreset(sourcePath, frames);
  if (frames.empty()) return 0;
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
    ScaleForSource(image, source, MakeGeometry(kPresetBox, kPresetBox));
  }
  // Recorded before writing, so that even a write that breaks off leaves no file behind.
  outputPath = targetPath;
  image.write(targetPath);
  return GetFileSize(targetPath);
}

int ImageAdapter::ShrinkKeepFormat(const std::string& targetPath, int& reducedQuality) {
  std::list<Magick::Image> frames;
  const SourceInfo source = ReadForPreset(sourcePath, frames);
  if (frames.empty()) return 0;
  if (frames.size() == 1) {
    Magick::Image& frame = frames.front();
    const int longest = source.reduced ? std::max(source.columns, source.rows)
                                       : static_cast<int>(std::max(frame.columns(), frame.rows()));
    if (longest > kPresetBox) {
      if (longest >= kLargeImageThreshold) {
        frame.quality(kReducedQuality);
        reducedQuality = 1;
      }
      ScaleForSource(frame, source, MakeGeometry(kPresetBox, kPresetBox));
    }
  } else {
    FrameSizePass(frames);
    if (maxRows > kPresetBox || maxColumns > kPresetBox) {
      if (!FramesWithinTolerance()) return 0;
      for (auto& frame : frames) frame.scale(MakeGeometry(kPresetBox, kPresetBox));
      MinimumPass(frames);
      CropAndLoop(frames, minColumns, minRows);
    }
  }
  outputPath = targetPath;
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
    frameCounter = 0;
    frameRows = 0;
    frameColumns = 0;
    const double budget = static_cast<double>(byteLimit / static_cast<int>(frames.size()));
    if (budget <= 0.0) return 0;
    for (auto& frame : frames) {
      if (frameCounter > 0) {
        frame.crop(MakeGeometry(minColumns, minRows));
        Reencode(frame);
        frame.scale(MakeGeometry(frameColumns, frameRows));
        Reencode(frame);
        continue;
      }
      frameCounter = 1;
      frame.crop(MakeGeometry(minColumns, minRows));
      Reencode(frame);
      frameRows = static_cast<int>(frame.rows());
      frameColumns = static_cast<int>(frame.columns());
      frame.scale(MakeGeometry(frameColumns, frameRows));
      Reencode(frame);
      double encoded = static_cast<double>(frame.fileSize());
      if (encoded > budget) {
        const double f = ScaleFactorForRatio(budget / encoded);
        frameRows = ScaledSide(frame.rows(), f);
        frameColumns = ScaledSide(frame.columns(), f);
        frame.scale(MakeGeometry(frameColumns, frameRows));
        Reencode(frame);
        encoded = static_cast<double>(frame.fileSize());
        for (int g = 1; encoded > budget && g < kFirstFrameRetries; ++g) {
          const double k = 1.0 - g * kByteLimitStep;
          if (k <= 0.0) break;
          // The factor compounds on the frame already shrunk.
          frameRows = ScaledSide(frame.rows(), k);
          frameColumns = ScaledSide(frame.columns(), k);
          frame.scale(MakeGeometry(frameColumns, frameRows));
          Reencode(frame);
          encoded = static_cast<double>(frame.fileSize());
        }
      }
    }
    MinimumPass(frames);
    CropAndLoop(frames, minColumns, minRows);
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
      first.scale(MakeGeometry(ScaledSide(width, f), ScaledSide(height, f)));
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
          retry.scale(MakeGeometry(ScaledSide(retry.columns(), k), ScaledSide(retry.rows(), k)));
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
  outputPath = targetPath;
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
    if (LooksLikeJpeg(sourcePath)) {
      Magick::Image pinged;
      pinged.ping(sourcePath);
      if (FitToBox(pinged, boxWidth, boxHeight, 2, geometry) == 0) return nullptr;
      int columns = 0;
      int rows = 0;
      GetDimensions(pinged, columns, rows);
      int targetWidth = 0;
      int targetHeight = 0;
      ScaledSize(geometry, columns, rows, targetWidth, targetHeight);
      const SourceInfo source =
          ReadJpegForTarget(sourcePath, columns, rows, targetWidth, targetHeight, image);
      if (source.reduced) {
        geometry = MakeGeometry(targetWidth, targetHeight);
        geometry.aspect(true);
      }
    } else {
      image.subRange(1);
      image.read(sourcePath);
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
  const std::string previousOutput = outputPath;
  try {
    const bool byteLimitMode = controlType == 1 && static_cast<std::int16_t>(scaleDynamic) == 1;
    // A JPEG not yet tested is tested by the box conversion's own read: decoding it twice would
    // double the cost of the whole conversion.
    const bool testWhileReading = !byteLimitMode && evaluated == 0 &&
                                  !(convertedToJpeg == 1 && !outputPath.empty()) &&
                                  LooksLikeJpeg(sourcePath);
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
    if (result == 0) OnConversionFailed();
    return result;
  } catch (const Magick::Exception&) {
    // Whatever this call began to write is not a whole copy: it must not be uploaded.
    if (!outputPath.empty() && outputPath != previousOutput) {
      std::error_code ignored;
      std::filesystem::remove(outputPath, ignored);
      outputPath = previousOutput;
    }
    if (controlType == 0) return 1;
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
    convertedToJpeg = 1;
    evaluated = 0;
  } else {
    if (fileSize <= byteLimit) return 1;
    written = ShrinkKeepFormat(targetPath, reducedQuality);
  }
  if (written <= 0) return 0;
  if (written <= byteLimit) return 1;
  return ReduceToByteLimit(targetPath, reducedQuality, byteLimit);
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
  if (LooksLikeJpeg(sourcePath)) {
    // A JPEG holds one frame, so its fit is known from the header before the pixels are decoded,
    // and a large one is decoded straight at about twice the box.
    Magick::Image pinged;
    Magick::Image image;
    int columns = 0;
    int rows = 0;
    int targetWidth = 0;
    int targetHeight = 0;
    try {
      pinged.ping(sourcePath);
      // Nothing observes the adapter between here and the read below, whose failure takes the
      // answer back.
      if (testWhileReading && !RecordImageTest(pinged)) return 0;
      fitted = FitToBox(pinged, width, height, sizeType, geometry);
      GetDimensions(pinged, columns, rows);
      if (fitted == 1) ScaledSize(geometry, columns, rows, targetWidth, targetHeight);
      reduced =
          ReadJpegForTarget(sourcePath, columns, rows, targetWidth, targetHeight, image).reduced;
    } catch (const Magick::Exception&) {
      if (!testWhileReading) throw;
      // The file fails the image test: a plain failure, whatever the control type.
      RecordImageTest(Magick::Image());
      return 0;
    }
    if (testWhileReading && !RecordImageTest(image)) return 0;
    if (reduced) {
      geometry = MakeGeometry(targetWidth, targetHeight);
      geometry.aspect(true);
    }
    frames.push_back(image);
    if (toJpeg && MakeSingleJpeg(frames) == 1) {
      ReplaceExtensionWithJpg(targetPath);
      convertedToJpeg = 1;
      outputPath = targetPath;
    }
  } else {
    Magick::readImages(&frames, sourcePath);
    if (toJpeg && MakeSingleJpeg(frames) == 1) {
      ReplaceExtensionWithJpg(targetPath);
      convertedToJpeg = 1;
      outputPath = targetPath;
    }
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
    outputPath = targetPath;
    Magick::writeImages(frames.begin(), frames.end(), targetPath, true);
    if (convertedToJpeg) evaluated = 0;
  } else if (convertedToJpeg) {
    outputPath = targetPath;
    Magick::writeImages(frames.begin(), frames.end(), targetPath, true);
    evaluated = 0;
  }
  return 1;
}

void ImageAdapter::OnConversionFailed() {}

int ImageAdapter::GetMinRows() const { return minRows; }
void ImageAdapter::SetMinRows(int value) { minRows = value; }
int ImageAdapter::GetMinColumns() const { return minColumns; }
void ImageAdapter::SetMinColumns(int value) { minColumns = value; }
int ImageAdapter::GetMaxRows() const { return maxRows; }
void ImageAdapter::SetMaxRows(int value) { maxRows = value; }
int ImageAdapter::GetMaxColumns() const { return maxColumns; }
void ImageAdapter::SetMaxColumns(int value) { maxColumns = value; }
int ImageAdapter::GetFrameRows() const { return frameRows; }
void ImageAdapter::SetFrameRows(int value) { frameRows = value; }
int ImageAdapter::GetFrameColumns() const { return frameColumns; }
void ImageAdapter::SetFrameColumns(int value) { frameColumns = value; }
int ImageAdapter::GetFrameCounter() const { return frameCounter; }
void ImageAdapter::SetFrameCounter(int value) { frameCounter = value; }

}  // namespace imaging
