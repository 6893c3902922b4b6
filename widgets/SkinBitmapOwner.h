#pragma once

#include <string>

namespace widgets {

// What a button with a skin-bitmap slot asks of the control that fetches skin bitmaps: the
// local paths of the fetched files by slot, and a new fetch of a file it could not load.
// UI thread only.
class ISkinBitmapOwner {
 public:
  virtual ~ISkinBitmapOwner() = default;

  // How many slot paths the control knows, and the path of one (empty when not fetched).
  virtual int SkinBitmapCount() const = 0;
  virtual std::string SkinBitmapPath(int slot) const = 0;
  // Queues the download of `fileName` from the skin folder into `slot` again.
  virtual void RefetchSkinBitmap(int slot, const std::string& fileName) = 0;
};

}  // namespace widgets
