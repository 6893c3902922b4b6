#pragma once

#include "panels/TransferPanel.h"

namespace widgets {
class CDragTipButton;
}

namespace panels {

// The one-line drop zone: the drop-zone strip (its list stays hidden behind it) and
// "Durchsuchen..." beside it. The panel's own window takes the local files dropped on it (over
// the strip too), adds them in drop order and starts the upload. UI thread only.
class CDropZonePanel : public CTransferPanel {
  Q_OBJECT

 public:
  CDropZonePanel(CFileCollectorBox& box, IBoxOwner& owner, QWidget* parent);

  CTransferList* List() const override { return list_; }
  void OnCommand(int id) override;
  // Slot 3: the strip's arrow.
  void SetPanelBitmap(int slot, const std::string& fileName) override;
  // The panel's own refresh of its content lines and display font; the box does not call it.
  void ApplyContentSettings() override;

  widgets::CDragTipButton* DropZoneButton() const { return dropZone_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void Layout();

  CTransferList* list_ = nullptr;
  widgets::CDragTipButton* dropZone_ = nullptr;
};

}  // namespace panels
