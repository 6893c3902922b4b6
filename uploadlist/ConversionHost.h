#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imaging/ThumbnailBitmap.h"
#include "platform/WindowHandle.h"

namespace uploadlist {

// What the conversion pass asks of the box that hosts it (the converter box): the properties it
// reads, the progress panel, the picture, the cancel flag and the message pump. The box
// implements it; tests hand in a fake. All calls are made on the UI thread.
class IConversionHost {
 public:
  virtual ~IConversionHost() = default;

  virtual int16_t ControlType() const = 0;
  // The standard control's box text: the status box's choice without "Max. ", empty for
  // "[nicht anpassen]".
  virtual std::string CurrentConversionSize() const = 0;
  // The ConversionSize property (the drop zone's box text).
  virtual std::string ConversionSize() const = 0;
  virtual int16_t ConversionSizeType() const = 0;
  virtual int16_t ScaleDynamic() const = 0;
  virtual int32_t ConvertSize() const = 0;

  // The progress panel: its range (from 0) once per pass, the file's text, the bar's position.
  virtual void SetProgressRange(int maximum) = 0;
  virtual void SetProgressText(const std::string& name, uint32_t size, uint32_t total, int index,
                               int count) = 0;
  virtual void SetProgressPosition(int filePosition, int batchPosition) = 0;

  // The picture area's client size, and the thumbnail shown there (nullptr shows nothing).
  virtual void GetPictureSize(int& width, int& height) = 0;
  virtual void ShowThumbnail(std::unique_ptr<imaging::ThumbnailBitmap> thumbnail) = 0;
  virtual void HideThumbnail() = 0;

  // The box's cancel flag: cleared when a pass starts, set by the cancel question.
  virtual bool IsCancelRequested() const = 0;
  virtual void ClearCancelRequest() = 0;
  // Lets pending window messages through. The control, and this box with it, may be destroyed
  // inside: the pass then reads only the cancellation registry before it returns.
  virtual void PumpPendingMessages() = 0;
  // The control's cancellation key ("%x" of its window handle).
  virtual std::string CancelKey() const = 0;
  // The owner window of the notices the pass shows.
  virtual platform::WindowHandle Owner() const = 0;
};

}  // namespace uploadlist
