#pragma once

#include <string>

#include "uploadlist/ConversionHost.h"

namespace uploadlist {

class UploadList;

// The single-image control's box and size type: every image is fitted into 100x100.
constexpr const char* kSingleImageBox = "100x100";
constexpr int kSingleImageSizeType = 2;
// The progress ranges: the drop zone's bar runs to 400 while positions go to 100 only.
constexpr int kProgressRange = 100;
constexpr int kDropZoneProgressRange = 400;

// The conversion pass before an upload, in the variant of the host's ControlType (1 single
// image, 2 drop zone, anything else standard): each image entry writes its converted copy into
// the work folder, with progress, thumbnails (standard only) and a cancel check around every
// pump. Answers 1 when the upload may go on, 0 when it must stop. `currentName` receives the key
// of the entry being worked on; `cancelled` becomes 1 when the user cancelled, 0 when a
// conversion failed, and is left alone when the control was closed. In the drop zone, entries
// that are not images are announced and removed from `list`. Entries that leave the list while the
// pass pumps (page script) are skipped. UI thread.
int ConvertAll(IConversionHost& host, UploadList& list, std::string& currentName,
               int& cancelled);

}  // namespace uploadlist
