#include "widgets/DesignFont.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>

namespace widgets {

QFont MakeDesignFont(const QString& face, int height, int weight) {
  QFont font(face);
  font.setStyleHint(QFont::SansSerif);
  font.setWeight(static_cast<QFont::Weight>(weight));
  if (height < 0) {
    font.setPixelSize(-height);
    return font;
  }
  const int cell = height > 0 ? height : kDefaultFontPixelSize;
  font.setPixelSize(cell);
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    while (font.pixelSize() > 1 && QFontMetrics(font).height() > cell) {
      font.setPixelSize(font.pixelSize() - 1);
    }
  }
  return font;
}

QFont MakeDesignFont(const FontSpec& spec) {
  return MakeDesignFont(QString::fromLatin1(spec.face), spec.height, spec.weight);
}

}  // namespace widgets
