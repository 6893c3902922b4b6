#pragma once

#include "panels/TransferPanel.h"

namespace panels {

// The single-image picker: one list without a header, greeting with the two content lines in
// the display font, and "Hinzufügen..." below it. Files dropped on the list are uploaded at
// once; a failed conversion or a cancelled transfer is told in four red rows. UI thread only.
class CSingleImagePanel : public CTransferPanel {
  Q_OBJECT

 public:
  CSingleImagePanel(CFileCollectorBox& box, IBoxOwner& owner, QWidget* parent);

  CTransferList* List() const override { return list_; }
  // Re-reads the content lines and the display font; the lines replace rows 0 and 1 when the
  // list holds more than one row.
  void ApplyContentSettings() override;
  void ShowConversionFailure(int kind, const std::string& fileName) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Layout();

  CTransferList* list_ = nullptr;
};

}  // namespace panels
