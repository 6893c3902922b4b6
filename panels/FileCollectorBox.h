#pragma once

#include <QListWidget>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/WindowHandle.h"
#include "uploadlist/UploadList.h"

namespace widgets {
class CTipButton;
}

namespace panels {

class IBoxOwner;
class CSkinPictures;

// The transfer area: owns the upload list for the whole life of the control and shows it. The
// box object lives as long as the control; its window (the panel inside it) is built by
// CreateWindow and torn down by DestroyWindow at every rebuild of the control, and the list
// survives that.
class CFileCollectorBox : public QWidget {
  Q_OBJECT

 public:
  CFileCollectorBox(IBoxOwner& owner, QWidget* parent);
  ~CFileCollectorBox() override;

  // Window creation: takes the control's key, ControlType, MaxImageSize and extension lists,
  // builds the panel over the whole box and shows it. Each creation gets a new handle.
  void CreateWindow();
  // Hides the box and discards its panel (deferred, so a panel whose handler is on the stack
  // survives until it returns). The list stays.
  void DestroyWindow();
  bool HasWindow() const { return handle_ != 0; }
  platform::WindowHandle Handle() const { return handle_; }

  uploadlist::UploadList& List() { return list_; }
  int16_t ControlType() const { return controlType_; }

  // Adds one path (a file, or a folder with the control's RecursiveUpload rule) and refreshes;
  // notices of refused files are left for the caller's ShowRefusedNotice.
  void AddPath(const std::string& path);
  // Rebuilds the visible rows from the upload list.
  void RefreshView();
  // "Hochladen": runs the control's Upload with the run-in-progress flag set.
  void StartUpload();
  // Empties the visible rows and the upload list.
  void ClearTransferList();
  // Single-image variant only: four red rows above the list saying what failed.
  void ShowConversionFailure(int kind, const std::string& fileName);
  // The picture size chosen for conversion ("640x480"), empty for "[nicht anpassen]" and in the
  // single-image variant.
  std::string CurrentConversionSize() const;
  // Re-applies the content lines and display font (single-image variant).
  void ApplyContentSettings();
  // Shows or hides the conversion choices (standard variant; no status box yet).
  void SyncStatusRows() {}
  // A preview became ready (message 1125): the preview pane repaints (none yet).
  void RefreshPreview() {}
  // A skin bitmap was fetched: the standard panel shows slots 0 to 2, the drop-zone strip slot 3;
  // a file that cannot be loaded gives the built-in picture and is asked for again.
  void SetPanelBitmap(int slot, const std::string& fileName);
  // The rows as shown (tests and the later panels).
  QListWidget* ListView() const { return view_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  IBoxOwner& owner_;
  uploadlist::UploadList list_;
  int16_t controlType_ = 0;
  std::string cancelKey_;
  platform::WindowHandle handle_ = 0;
  QPointer<QWidget> panel_;
  QPointer<QListWidget> view_;
  std::unique_ptr<CSkinPictures> skinPictures_;
  QPointer<widgets::CTipButton> dropStrip_;
};

}  // namespace panels
