#pragma once

#include <QPointer>
#include <QRect>
#include <QStyle>
#include <cstdint>

class QPainter;
class QWidget;

namespace widgets {

// Results of the visual-style calls.
using ThemeResult = int32_t;
inline constexpr ThemeResult kThemeOk = 0;
inline constexpr ThemeResult kThemeFail = static_cast<ThemeResult>(0x80004005);  // E_FAIL

// The theme classes the buttons draw with, and the part and states of a push button.
enum class ThemeClass { Button, Toolbar };
inline constexpr int kPartPushButton = 1;
enum class ThemeButtonState : int { Normal = 1, Hot = 2, Pressed = 3, Disabled = 4, Defaulted = 5 };

// Open theme data: the style it was opened with and the class; empty when none was opened.
struct ThemeHandle {
  QStyle* style = nullptr;
  ThemeClass themeClass = ThemeClass::Button;
  explicit operator bool() const { return style != nullptr; }
};

// The visual-style services over the current QStyle. A library without a style (or one whose
// style was destroyed) answers every call with its fallback, so callers draw the classic look:
// no theme data, E_FAIL, no background, not themed. The classic "Windows" style counts as the
// unthemed desktop. Nothing is cached between calls; each call asks the style anew. Each panel
// that owns buttons owns one and hands it to them. UI thread only.
class CThemeLibrary {
 public:
  // Follows the application's style, whichever it is at the time of each call.
  CThemeLibrary();
  // Draws with `style` (not owned); nullptr gives a library that is not there.
  explicit CThemeLibrary(QStyle* style);

  // Theme data for a semicolon-separated class list ("BUTTON", "TOOLBAR"); the first class the
  // library knows wins. Empty when the library is missing or knows none of them.
  ThemeHandle OpenThemeData(QWidget* window, const char* classList) const;
  ThemeResult CloseThemeData(ThemeHandle& theme) const;
  // Draws the themed background of `part` in `state` over `rect`. The parent's background is
  // already behind the window: a button that is not opaque shows what its parent painted.
  ThemeResult DrawThemeBackground(const ThemeHandle& theme, QWidget* window, QPainter& painter,
                                  int part, int state, const QRect& rect) const;
  // Whether the desktop draws with visual styles: a style is present and it is not the classic one.
  bool IsAppThemed() const;

  // Whether there is a style behind the library at all.
  bool IsLoaded() const { return CurrentStyle() != nullptr; }

 private:
  QStyle* CurrentStyle() const;

  bool followApplication_;
  QPointer<QStyle> style_;
};

}  // namespace widgets
