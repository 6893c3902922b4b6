#pragma once

#include <QColor>
#include <QPalette>

namespace widgets {

// The desktop's system colours that the hand-drawn widgets use, read from a widget's palette
// so that they follow a palette change.
struct SystemColors {
  QColor buttonFace;    // button background
  QColor buttonText;    // button caption
  QColor highlight3D;   // the lit outer edge of a raised frame
  QColor light3D;       // the lit inner edge
  QColor darkShadow3D;  // the dark outer edge
  QColor buttonShadow;  // the dark inner edge; disabled text
  QColor menu;          // the menu background

  static SystemColors From(const QPalette& palette);
};

}  // namespace widgets
