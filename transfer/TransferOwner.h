#pragma once

#include <cstdint>
#include <string>

#include "platform/UploadControl.h"
#include "transfer/ServerAddress.h"

namespace transfer {

// The progress panel that owns a transfer object: it knows the control, answers where the
// server is, and shows the figures the transfer reports. All calls come from the UI thread,
// from inside the run (between blocks of file data).
class ITransferOwner {
 public:
  virtual ~ITransferOwner() = default;

  // The control whose properties, pump and Refresh event the run uses.
  virtual platform::IUploadControl& Control() = 0;
  // Scheme, host and port from the control's Server text (ParseServerAddress does the work).
  virtual ServerAddress GetServerAddress() = 0;

  // Before each file: the bars' ranges (the batch range is 1.25 times the batch total when each
  // file has its own request).
  virtual void SetTotals(uint32_t batchRange, uint32_t fileRange) = 0;
  // Before each file: its name as shown, its size, the batch total, its position (from 0) and
  // the number of files.
  virtual void SetFile(const std::string& name, uint32_t fileSize, uint32_t batchTotal,
                       int position, int count) = 0;
  // After every block. A percent of -1 is unknown (the bar's total is 0).
  virtual void SetProgress(int batchPercent, int filePercent, uint32_t batchBarValue,
                           uint32_t fileBytes) = 0;
  // After every block; -1 is an unknown time.
  virtual void SetRemaining(int batchSeconds, int fileSeconds) = 0;
  // Before each file, after SetFile: the picture of the file being sent (the file read, which is
  // the converted copy for a converted photo), or an empty path when the file is no image.
  virtual void ShowImage(const std::string& /*path*/) {}
  // Around the check exchange: the wait cursor is shown from the first call until the second.
  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}
};

}  // namespace transfer
