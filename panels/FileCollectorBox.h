#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "panels/InertDropTarget.h"
#include "panels/TransferPanel.h"
#include "platform/WindowHandle.h"
#include "uploadlist/UploadList.h"
#include "widgets/TransferListFocus.h"

namespace panels {

class CTransferList;
class IBoxOwner;

// The transfer area: owns the upload list for the whole life of the control and shows it in
// one of three panels, chosen by ControlType when its window is created (the standard
// collector, the single-image picker, the drop zone). The box object lives as long as the
// control; its window (the panel inside it) is built by CreateWindow and torn down by
// DestroyWindow at every rebuild of the control, and the list survives that. Every change of
// the list ends in RefreshView. UI thread only.
class CFileCollectorBox : public QWidget, public widgets::ITransferListFocus {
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
  // Rebuilds the visible rows from the upload list, and the standard panel's status figures.
  void RefreshView();
  // "Hochladen": runs the control's Upload with the run-in-progress flag set.
  void StartUpload();
  // Empties the visible rows and the upload list.
  void ClearTransferList();
  // "Entfernen": removes the entries of the selected rows.
  void RemoveSelected();
  // "Alle entfernen".
  void RemoveAll();
  // "Vorschau an"/"Vorschau aus" (standard panel).
  void TogglePreview();
  void FocusTransferList() override;
  // Single-image variant only: four red rows above the list saying what failed.
  void ShowConversionFailure(int kind, const std::string& fileName);
  // The picture size chosen in the status box ("640x480"); empty for "[nicht anpassen]" and in
  // the single-image variant.
  std::string CurrentConversionSize() const;
  // Re-applies the content lines and display font (single-image variant).
  void ApplyContentSettings();
  // Shows or hides the status box's conversion choices (standard variant).
  void SyncStatusRows();
  // A skin bitmap arrived for `slot` (empty name: the built-in one).
  void SetPanelBitmap(int slot, const std::string& fileName);
  // A preview became ready (message 1125): the preview pane repaints.
  void RefreshPreview();

  // Local files dropped on a transfer list, in drop order; an add-then-upload list starts the
  // upload afterwards.
  void FilesDroppedOnList(const std::vector<std::string>& paths, bool addThenUpload);
  // Local files dropped on the drop zone, in drop order; the upload starts afterwards.
  void FilesDroppedOnDropZone(const std::vector<std::string>& paths);

  // The active panel and its list (nullptr without a window).
  CTransferPanel* Panel() const { return panel_; }
  CTransferList* ListView() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Sets the directory mode for a path as the standard and drop-zone variants choose it.
  void ChooseDirectoryMode(uploadlist::UploadList& list, const std::string& path) const;
  // Whether the control went away during a modal loop (its key reads closed, or this box was
  // deleted with it); then nothing of the box may be touched.
  static bool IsGone(const QPointer<CFileCollectorBox>& self, const std::string& key);

  IBoxOwner& owner_;
  uploadlist::UploadList list_;
  int16_t controlType_ = 0;
  std::string cancelKey_;
  platform::WindowHandle handle_ = 0;
  CInertDropTarget dropGuard_;
  QPointer<CTransferPanel> panel_;
};

}  // namespace panels
