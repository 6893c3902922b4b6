#pragma once

#include <list>
#include <memory>
#include <string>

#include "imaging/ThumbnailBitmap.h"

namespace Magick {  // NOLINT(readability-identifier-naming): the library's own name
class Image;
class Geometry;
}  // namespace Magick

namespace imaging {

struct SourceInfo;

// One upload entry's view of its file through GraphicsMagick: is it an image and of which
// format, what does it look like as a thumbnail, and how is it converted before upload (scaled
// into a box, re-encoded as JPEG, or shrunk until it fits a byte limit). Not thread-safe: one
// adapter is used by one thread at a time. Library failures never leave the adapter as
// exceptions from IsImage, Convert, MakeThumbnailBitmap and MakeSingleJpeg.
class ImageAdapter {
 public:
  static constexpr int kPresetBox = 400;
  static constexpr int kLargeImageThreshold = 1500;
  static constexpr int kReducedQuality = 50;
  static constexpr double kFrameSizeTolerance = 0.2;
  static constexpr double kByteLimitStep = 0.1;
  static constexpr int kSingleImageRetries = 50;
  static constexpr int kFirstFrameRetries = 20;
  static constexpr double kSizeRatioExponent = 0.5263157894736842;  // 1 / 1.9
  static constexpr double kRatioOffset = 0.02;
  static constexpr double kSafetyFactor = 0.99;
  static constexpr double kSmallResultThreshold = 100.0;
  static constexpr int kMinResetValue = 999999999;
  // Every bit set: the animation loops for ever.
  static constexpr unsigned kLoopForever = 4294967295u;

  ImageAdapter() = default;
  // A copy takes every field, the output path included, so both adapters then name the same
  // converted copy and the first one destroyed removes it.
  ImageAdapter(const ImageAdapter& other) = default;
  // Moving hands the converted copy over: the moved-from adapter no longer owns a file.
  ImageAdapter(ImageAdapter&& other) noexcept;
  // Assigning removes the converted copy this adapter owned, unless the other names the same file.
  ImageAdapter& operator=(const ImageAdapter& other);
  ImageAdapter& operator=(ImageAdapter&& other) noexcept;
  // Deletes the file at the output path, if any; a failure to delete is ignored.
  virtual ~ImageAdapter();

  // Binds the adapter to `path` and forgets the cached image test.
  virtual void SetSourcePath(const std::string& path);
  virtual std::string GetSourcePath() const;
  // Reads the first frame once and caches the answer until SetSourcePath or a JPEG conversion.
  // After a JPEG conversion it describes the converted output instead of the source.
  virtual bool IsImage();
  // Writes the converted copy to `outputPath` (whose extension may be changed to ".jpg").
  // Answers 1 on success (which may mean nothing was written), 0 on failure. sizeText is a box
  // such as "800x600"; sizeType 2 also enlarges; toJpeg turns the copy into a JPEG;
  // scaleDynamic 1 with controlType 1 selects the byte-limit mode with byteLimit in bytes.
  // A copy written under a new name replaces (and deletes) the one the adapter wrote before.
  virtual int Convert(const std::string& sizeText, int sizeType, std::string& outputPath,
                      int fileSize, int toJpeg, int scaleDynamic, int byteLimit);
  virtual std::string GetOutputPath() const;
  // A thumbnail fitted into width x height (small images are enlarged); on return width and
  // height hold its size. nullptr when the file is not an image or cannot be read. scratchPath
  // (a writable path without ".bmp") is accepted for callers that name a scratch file; the
  // bitmap is built in memory and nothing is left there.
  virtual std::unique_ptr<ThumbnailBitmap> MakeThumbnailBitmap(int& width, int& height,
                                                               const std::string& scratchPath);
  // One JPEG, longest side at most 400; answers the written size (0 when nothing was read).
  // Sets reducedQuality to 1 when it lowered the JPEG quality. Library exceptions propagate.
  virtual int ShrinkToJpeg(const std::string& outputPath, int& reducedQuality);
  // The source's own format with frames at most 400x400; answers the written file's size, 0 when
  // an animation's frames differ too much to be scaled alike. Library exceptions propagate.
  virtual int ShrinkKeepFormat(const std::string& outputPath, int& reducedQuality);
  // Shrinks the file a preset wrote at outputPath until it is at most byteLimit bytes; answers 1
  // when the written file is not empty and fits, else 0. Library exceptions propagate.
  virtual int ReduceToByteLimit(const std::string& outputPath, int reducedQuality, int byteLimit);
  // The linear scale factor expected to bring an encoded size down by `ratio`.
  virtual double ScaleFactorForRatio(double ratio);

  virtual int GetMinRows() const;
  virtual void SetMinRows(int value);
  virtual int GetMinColumns() const;
  virtual void SetMinColumns(int value);
  virtual int GetMaxRows() const;
  virtual void SetMaxRows(int value);
  virtual int GetMaxColumns() const;
  virtual void SetMaxColumns(int value);
  virtual int GetFrameRows() const;
  virtual void SetFrameRows(int value);
  virtual int GetFrameColumns() const;
  virtual void SetFrameColumns(int value);
  virtual int GetFrameCounter() const;
  virtual void SetFrameCounter(int value);

  // Called by Convert whenever it answers a failure; a hook for subclasses.
  virtual void OnConversionFailed();
  // Encodes the image into memory at its current format and quality and reads it back, so that
  // fileSize() tells its encoded size.
  virtual void Reencode(Magick::Image& image);
  // Columns and rows of the picture as it is meant to be seen: a camera photo stored turned by a
  // quarter (and not yet turned upright) answers its stored sides swapped.
  virtual void GetDimensions(const Magick::Image& image, int& width, int& height);
  // The aspect-keeping size of `image` (upright) inside the box width x height (FitSides of
  // SourceReader.h).
  // Answers 1 and fills width, height and geometry when the image is to be scaled; 0 when it
  // already fits (sizeType other than 2), when the file is not an image, or for an empty box
  // (0x0), which keeps the image at its own size. The geometry asks for exactly width x height.
  virtual int FitToBox(const Magick::Image& image, int& width, int& height, int sizeType,
                       Magick::Geometry& geometry);

  // Announces how the conversion pass is about to use the source: a conversion with sizeText,
  // sizeType and scaleDynamic as Convert takes them, and a thumbnail into thumbnailWidth x
  // thumbnailHeight (0 x 0 for none). The first of IsImage, MakeThumbnailBitmap and Convert that
  // needs the source's pixels then decodes them once, a JPEG at the smallest reduced size that
  // serves both the conversion and the thumbnail, and the others work from those pixels. Convert
  // lets them go when it returns; a new announcement or SetSourcePath replaces them.
  void ExpectConversion(const std::string& sizeText, int sizeType, int scaleDynamic,
                        int thumbnailWidth, int thumbnailHeight);

  // The lower-case format name ("jpeg", "png", ...) when IsImage() holds, else empty.
  std::string GetFormatName();
  // Reduces `images` to one JPEG image (animations flattened). 0 for an empty list or a library
  // failure.
  int MakeSingleJpeg(std::list<Magick::Image>& images);

  // The owner's ControlType: decides the byte-limit mode and the outcome of library failures.
  void SetControlType(short value) { controlType_ = value; }
  short GetControlType() const { return controlType_; }
  // True once the output has been re-encoded as JPEG.
  bool IsConvertedToJpeg() const { return convertedToJpeg_ != 0; }

 private:
  struct HeldSource;
  // The announced pass's pixels, decoded on first use; nullptr when no pass was announced.
  // Library exceptions propagate (and the announcement is dropped).
  const HeldSource* HeldPixels();
  // The decoder's target for the announced pass on a source of `columns` x `rows` (upright):
  // what covers both the conversion and the thumbnail, 0 x 0 for a full decode.
  void HeldDecodeTarget(const HeldSource& held, int columns, int rows, int& width,
                        int& height) const;
  // Frames for a preset from the held pixels; answers their SourceInfo.
  bool TakeHeldFrames(std::list<Magick::Image>& frames, SourceInfo& info);
  // FitToBox on an upright size rather than on an image.
  static int FitSidesToBox(int columns, int rows, int& width, int& height, int sizeType,
                           Magick::Geometry& geometry);
  // The single-image control's byte-limit conversion (its presets) rather than a box conversion.
  bool ByteLimitMode(int scaleDynamic) const;
  int ConvertByteLimit(std::string& targetPath, int fileSize, int toJpeg, int byteLimit);
  // Makes `frames` one JPEG image to be written to `targetPath`, its extension then ".jpg"; a
  // failed re-encode leaves everything as it was.
  void ReencodeAsJpeg(std::list<Magick::Image>& frames, std::string& targetPath);
  int ConvertToBox(const std::string& sizeText, int sizeType, std::string& targetPath, int toJpeg,
                   bool testWhileReading);
  bool RecordImageTest(const Magick::Image& image);
  void FrameSizePass(const std::list<Magick::Image>& frames);
  void MinimumPass(const std::list<Magick::Image>& frames);
  bool FramesWithinTolerance() const;
  void RemoveOutputFile();

  int valid_ = 0;
  int evaluated_ = 0;
  std::string formatName_;
  std::string sourcePath_;
  std::string outputPath_;
  int convertedToJpeg_ = 0;
  int minRows_ = kMinResetValue;
  int minColumns_ = kMinResetValue;
  int maxRows_ = 0;
  int maxColumns_ = 0;
  int frameCounter_ = 0;
  int frameRows_ = 0;
  int frameColumns_ = 0;
  int minResetValue_ = kMinResetValue;
  short controlType_ = 0;
  // Shared by copies: the held pixels are only read, every change is made on a copy.
  std::shared_ptr<HeldSource> held_;
};

}  // namespace imaging
