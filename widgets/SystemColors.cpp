/*
 * Builds the set of system colours from a widget's palette, mapping each to a palette role.
 */
#include "widgets/SystemColors.h"

#include <QApplication>

namespace widgets {

SystemColors SystemColors::From(const QPalette& palette) {
  SystemColors colors;
  colors.buttonFace = palette.color(QPalette::Button);
  colors.buttonText = palette.color(QPalette::ButtonText);
  colors.highlight3D = palette.color(QPalette::Light);
  colors.light3D = palette.color(QPalette::Midlight);
  colors.darkShadow3D = palette.color(QPalette::Shadow);
  colors.buttonShadow = palette.color(QPalette::Dark);
  // The menu colour comes from the application's QMenu palette, not from `palette`, so it ignores
  // a palette set on the widget.
  colors.menu = QApplication::palette("QMenu").color(QPalette::Window);
  return colors;
}

}  // namespace widgets
