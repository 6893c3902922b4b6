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
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return font;
  // The largest pixel size whose line height fits the cell; searched by halving, so even the
  // largest 16-bit height takes a handful of measurements.
  int fits = 1, tooLarge = cell + 1;
  while (tooLarge - fits > 1) {
    const int middle = fits + (tooLarge - fits) / 2;
    font.setPixelSize(middle);
    // Metrics of huge sizes overflow to nothing or less: those do not fit either.
    const int lineHeight = QFontMetrics(font).height();
    if (lineHeight > 0 && lineHeight <= cell) {
      fits = middle;
    } else {
      tooLarge = middle;
    }
  }
  font.setPixelSize(fits);
  return font;
}

QFont MakeDesignFont(const FontSpec& spec) {
  return MakeDesignFont(QString::fromLatin1(spec.face), spec.height, spec.weight);
}

}  // namespace widgets
