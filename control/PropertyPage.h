#pragma once

#include <QWidget>

class QLabel;

namespace control {

// The control's one property page: a child page without caption of its own that carries only a
// placeholder text; it exchanges no data with the control.
class CUploadPropPage : public QWidget {
 public:
  explicit CUploadPropPage(QWidget* parent = nullptr);

  // The caption a property sheet shows for the page (string 200, "General").
  static QString PageCaption();
  // The page's help information.
  static constexpr const char* kHelpDescription = "Names to appear in the control";
  static constexpr const char* kHelpFile = "UPLOAD.HLP";
  static constexpr int kHelpContext = 0;

  QLabel* TextLabel() const { return text_; }

 private:
  QLabel* text_ = nullptr;
};

}  // namespace control
