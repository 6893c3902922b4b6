#pragma once

#include <QBrush>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "panels/InertDropTarget.h"
#include "widgets/ThemeLibrary.h"

namespace widgets {
class CDragTipButton;
class CTipButton;
class ISkinBitmapOwner;
}  // namespace widgets

namespace panels {

class CFileCollectorBox;
class CTransferList;
class IBoxOwner;

// The child id of every transfer-area panel, and of the panels' static windows.
inline constexpr int kTransferPanelId = 1;
inline constexpr int kStaticWindowId = 65535;

// What a hover button of a panel is made with.
struct PanelButtonSpec {
  int imageIndex;
  const char* caption;
  const char* tooltip;
  int commandId;
  // Whether the button hands the focus to the transfer list when a press ends outside it.
  bool focusesTransferList;
};

// The part the three transfer-area panels share: the collector box and its owner, the panel's
// visual-style library, its hover buttons and their coordination (a button's hover message
// takes the tip from the others; a pointer moving over the panel cancels the hover of every
// button it is not over), and the commands the buttons send. UI thread only.
class CTransferPanel : public QWidget {
  Q_OBJECT

 public:
  CTransferPanel(CFileCollectorBox& box, IBoxOwner& owner, QWidget* parent);
  ~CTransferPanel() override;

  virtual CTransferList* List() const = 0;
  // A button was pressed; ids the panel does not handle are ignored. The shared answers: the
  // file dialog, the upload, removing the selected rows or all of them.
  virtual void OnCommand(int id);
  // The rows were rebuilt from the upload list (the standard panel updates its status box).
  virtual void Refreshed(uint32_t count, uint32_t totalBytes, int seconds);
  virtual void SetPanelBitmap(int slot, const std::string& fileName);
  virtual void ApplyContentSettings();
  virtual void ShowConversionFailure(int kind, const std::string& fileName);
  virtual std::string CurrentConversionSize() const;
  virtual void SyncStatusRows();
  virtual void TogglePreview();
  // A preview became ready: the preview pane, where the panel has one, repaints.
  virtual void RefreshPreview();

  const std::vector<QPointer<widgets::CTipButton>>& Buttons() const { return buttons_; }
  // The button with that command id, or nullptr.
  widgets::CTipButton* Button(int commandId) const;

 protected:
  widgets::CDragTipButton* MakeButton(const PanelButtonSpec& spec, const QBrush& background);
  // The control as the fetcher of skin bitmaps, when it is one.
  widgets::ISkinBitmapOwner* SkinOwner() const;
  // The display font of the single-image and drop-zone lists.
  static QFont DisplayFont(const std::string& face, int16_t size);

  bool event(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

  CFileCollectorBox& box_;
  IBoxOwner& owner_;
  std::string cancelKey_;
  widgets::CThemeLibrary theme_;
  // Registered by the panels whose own window refuses drops.
  CInertDropTarget dropGuard_;
  std::vector<QPointer<widgets::CTipButton>> buttons_;
  // Set once every child exists; size changes before that (a child that shows itself while
  // the panel is being built) lay nothing out.
  bool built_ = false;
};

}  // namespace panels
