#pragma once

#include <QImage>
#include <QPointer>
#include <array>
#include <string>

#include "panels/TransferPanel.h"

class QLabel;

namespace panels {

class CFileSelectorBox;
class CStatusBox;

// The skin-bitmap slots of the standard panel.
struct CollectorSlot {
  static constexpr int kBanner = 0;  // top left, beside the workspace title
  static constexpr int kArrow = 1;   // inside the band, beside the upload title
  static constexpr int kBand = 2;    // the band between the file selector and the transfer list
  static constexpr int kCount = 3;
};

// The standard control's transfer area: the banner and workspace title over the file selector,
// the band with its arrow and the upload title, the sorted transfer list (greeting with two
// help rows until its first refresh), the status box and the five buttons. Lays itself out on
// every size change. UI thread only.
class CCollectorPanel : public CTransferPanel {
  Q_OBJECT

 public:
  CCollectorPanel(CFileCollectorBox& box, IBoxOwner& owner, QWidget* parent);

  CTransferList* List() const override { return list_; }
  void OnCommand(int id) override;
  void Refreshed(uint32_t count, uint32_t totalBytes, int seconds) override;
  // Slot 0, 1 or 2: the skin file, or the built-in bitmap when the name is empty or the file
  // cannot be loaded (then the control is asked to fetch the slot's file again).
  void SetPanelBitmap(int slot, const std::string& fileName) override;
  std::string CurrentConversionSize() const override;
  void SyncStatusRows() override;
  void TogglePreview() override;
  void RefreshPreview() override;

  CFileSelectorBox* FileSelector() const { return selector_; }
  CStatusBox* StatusBox() const { return status_; }
  QLabel* Banner() const { return banner_; }
  QLabel* Band() const { return band_; }
  QLabel* Arrow() const { return arrow_; }
  QLabel* WorkspaceTitle() const { return workspaceTitle_; }
  QLabel* UploadTitle() const { return uploadTitle_; }
  const QImage& SlotBitmap(int slot) const { return bitmaps_[static_cast<size_t>(slot)]; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Layout();
  QLabel* SlotWindow(int slot) const;

  QLabel* banner_ = nullptr;
  QLabel* workspaceTitle_ = nullptr;
  CFileSelectorBox* selector_ = nullptr;
  QLabel* band_ = nullptr;
  QLabel* arrow_ = nullptr;
  QLabel* uploadTitle_ = nullptr;
  CTransferList* list_ = nullptr;
  CStatusBox* status_ = nullptr;
  std::array<QImage, CollectorSlot::kCount> bitmaps_;
};

}  // namespace panels
