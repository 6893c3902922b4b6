#pragma once

#include <QFont>
#include <QString>

namespace widgets {

// A font as the panels name one: face, height and weight. A negative height is the character
// height in pixels (the pixel size); a positive height is the full cell height, so the font is
// sized until its line height fits; 0 asks for the default height.
struct FontSpec {
  const char* face;
  int height;
  int weight;
};

// The module's shared fonts, which every panel and widget draws with.
inline constexpr FontSpec kNormalFont{"Verdana", -11, 400};
inline constexpr FontSpec kBoldFont{"Verdana", -11, 700};
inline constexpr FontSpec kMediumFont{"Verdana", 12, 500};

// The pixel size used for a height of 0.
inline constexpr int kDefaultFontPixelSize = 11;

// Makes the font of that face, height and weight (Swiss family: sans-serif when the face is
// missing). Sizing a positive height needs the GUI application; without one the cell height
// stands in for the pixel size.
QFont MakeDesignFont(const QString& face, int height, int weight);
QFont MakeDesignFont(const FontSpec& spec);

}  // namespace widgets
