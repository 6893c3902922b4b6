#pragma once

#include <QLabel>

namespace widgets {

// A small framed label: a double 3D frame, a button-face fill and its text in the module's
// normal font at 4 pixels from the left and 1 from the top. UI thread only.
class CCaptionLabel : public QLabel {
  Q_OBJECT

 public:
  explicit CCaptionLabel(const QString& text = QString(), QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace widgets
