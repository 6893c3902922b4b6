#pragma once

#include <QBrush>

#include "widgets/OwnerDrawButton.h"
#include "widgets/ThemeLibrary.h"

namespace widgets {

// An owner-drawn button that draws its background in the desktop's button style when the
// panel's theme library is themed, and draws no border of its own then; without a library, or
// on the classic desktop, it keeps the 3D look of COwnerDrawButton. UI thread only.
class CThemedButton : public COwnerDrawButton {
  Q_OBJECT

 public:
  explicit CThemedButton(QWidget* parent = nullptr, ButtonStyle style = ButtonStyle::Push);

  // The panel's library (not owned; may be nullptr). Without one, or when the desktop is not
  // themed, the flat-border flag is set.
  void SetThemeLibrary(const CThemeLibrary* library);
  const CThemeLibrary* ThemeLibrary() const { return library_; }
  // Fills the button before the themed background is drawn (the panels pass the white brush).
  void SetBackgroundBrush(const QBrush& brush) {
    backgroundBrush_ = brush;
    update();
  }
  // Draw with the theme class "TOOLBAR" instead of "BUTTON".
  void SetToolbarStyle(bool toolbar) {
    toolbarStyle_ = toolbar;
    update();
  }

  // The themed state for the states of the drawing request being served.
  ThemeButtonState ThemeState() const;

 protected:
  bool IsThemed() const { return library_ && library_->IsAppThemed(); }
  void DrawBackground(QPainter& painter, QRect& rect) override;
  void DrawBorder(QPainter& painter, const QRect& rect) override;

 private:
  const CThemeLibrary* library_ = nullptr;
  QBrush backgroundBrush_{Qt::NoBrush};
  bool toolbarStyle_ = false;
};

}  // namespace widgets
