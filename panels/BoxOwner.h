#pragma once

#include <cstdint>
#include <string>

#include "platform/UploadControl.h"

namespace uploadlist {
class UploadList;
}

namespace panels {

// What the control's three boxes ask of the control that owns them, beyond the property reads
// of IUploadControl: its commands, its upload sequence and the texts the panels are built with.
// CUploadCtrl implements it; panel tests hand in a fake. UI thread only.
class IBoxOwner {
 public:
  virtual ~IBoxOwner() = default;

  virtual platform::IUploadControl& Control() = 0;

  // The page-facing Upload method: runs the sequence over the box's list.
  virtual void Upload() = 0;
  // Command 1025: the open-file dialog; answers false when the control's window went away.
  virtual bool BrowseForFiles() = 0;
  // Command 1040: back to the file view.
  virtual void ShowFileView() = 0;
  // The upload sequence over a given list (a drop with DropDirectUpload); 1 means "empty it".
  virtual int RunUpload(uploadlist::UploadList& list) = 0;
  // Set while a sequence started from the user interface runs; window destruction leaves the
  // cancellation entry for that run to remove.
  virtual void SetRunInProgress(bool running) = 0;
  // Writes the ShowPreview property ("Vorschau an"/"Vorschau aus").
  virtual void SetShowPreview(int16_t show) = 0;

  // Texts and fonts the panels are built with.
  virtual std::string UploadSectionTitle() const = 0;
  virtual std::string WorkspaceSectionTitle() const = 0;
  virtual std::string ContentLine1() const = 0;
  virtual std::string ContentLine2() const = 0;
  virtual std::string DisplayFont() const = 0;
  virtual int16_t DisplayFontSize() const = 0;
};

}  // namespace panels
