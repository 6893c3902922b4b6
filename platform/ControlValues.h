#pragma once

#include <cstdint>

namespace platform {

// The variants of the control that the ControlType property selects.
enum class ControlType { Standard, SingleImage, DropZone };

// The variant a ControlType value selects: 1 the single-image picker, 2 the drop zone, 0 and
// every other value the standard control.
ControlType ControlTypeOf(int16_t value);

// Whether the property holds exactly the value that names `type` (0, 1 or 2). A value outside the
// three borrows the standard control's panels only: it has no conversion stage and no skin
// bitmaps, and BitmapPath writes are ignored.
bool HoldsControlType(int16_t value, ControlType type);

// The values of the DirectoryMode property: which name of a file the upload list shows and keys
// the file by.
struct DirectoryMode {
  static constexpr int16_t kNone = -1;         // a new list's mode: every name is empty
  static constexpr int16_t kPath = 1;          // the local path
  static constexpr int16_t kRelativeName = 2;  // the name below the folder that was added
  static constexpr int16_t kFileName = 3;      // the file name (the property's initial value)
};

}  // namespace platform
