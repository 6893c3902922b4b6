/*
 * Draws themed push-button backgrounds through a QStyle, either the application's current style or
 * one fixed style held by a guarded pointer. Every call first resolves the style through
 * CurrentStyle and fails, or returns an empty result, when there is none. OpenThemeData maps a
 * class list to a handle, DrawThemeBackground maps a button state to style-option flags, and
 * CloseThemeData empties the handle, so callers open, draw and close in that order.
 */
#include "widgets/ThemeLibrary.h"

#include <QApplication>
#include <QPainter>
#include <QStringList>
#include <QStyleOption>

namespace widgets {
namespace {

// The style that stands for a desktop without visual styles.
constexpr char kClassicStyleName[] = "windows";

}  // namespace

CThemeLibrary::CThemeLibrary() : followApplication_(true) {}

CThemeLibrary::CThemeLibrary(QStyle* style) : followApplication_(false), style_(style) {}

// The guarded pointer becomes null once the fixed style is destroyed. The following mode returns
// null when the running application is not a QApplication, for example a plain QCoreApplication.
QStyle* CThemeLibrary::CurrentStyle() const {
  if (!followApplication_) return style_.data();
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  return QApplication::style();
}

ThemeHandle CThemeLibrary::OpenThemeData(QWidget*, const char* classList) const {
  QStyle* style = CurrentStyle();
  if (!style || !classList) return {};
  // Example: " toolbar ;;BUTTON" splits into " toolbar " and "BUTTON"; the empty piece is skipped,
  // and the trimmed, case-insensitive match on "toolbar" returns a Toolbar handle first.
  const QStringList classes =
      QString::fromLatin1(classList).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (const QString& name : classes) {
    const QString trimmed = name.trimmed();
    if (trimmed.compare(QLatin1String("BUTTON"), Qt::CaseInsensitive) == 0) {
      return ThemeHandle{style, ThemeClass::Button};
    }
    if (trimmed.compare(QLatin1String("TOOLBAR"), Qt::CaseInsensitive) == 0) {
      return ThemeHandle{style, ThemeClass::Toolbar};
    }
  }
  return {};
}

ThemeResult CThemeLibrary::CloseThemeData(ThemeHandle& theme) const {
  // Closing fails for an empty handle or when the style has gone; otherwise the caller's handle is
  // emptied.
  if (!theme || !CurrentStyle()) return kThemeFail;
  theme = ThemeHandle{};
  return kThemeOk;
}

ThemeResult CThemeLibrary::DrawThemeBackground(const ThemeHandle& theme, QWidget* window,
                                               QPainter& painter, int part, int state,
                                               const QRect& rect) const {
  QStyle* style = CurrentStyle();
  // Only the push-button part is drawn; any other part fails.
  if (!theme || !style || part != kPartPushButton) return kThemeFail;
  QStyle::State flags = QStyle::State_None;
  // Disabled keeps the raised look but drops State_Enabled. Any number outside 1 to 5 fails
  // without drawing.
  switch (static_cast<ThemeButtonState>(state)) {
    case ThemeButtonState::Normal:
      flags = QStyle::State_Enabled | QStyle::State_Raised;
      break;
    case ThemeButtonState::Hot:
      flags = QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_MouseOver;
      break;
    case ThemeButtonState::Pressed:
      flags = QStyle::State_Enabled | QStyle::State_Sunken | QStyle::State_MouseOver;
      break;
    case ThemeButtonState::Disabled:
      flags = QStyle::State_Raised;
      break;
    case ThemeButtonState::Defaulted:
      flags = QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_HasFocus;
      break;
    default:
      return kThemeFail;
  }
  // The active flag follows the window's own activation, so an inactive window gets the style's
  // inactive look.
  if (window && window->isActiveWindow()) flags |= QStyle::State_Active;
  if (theme.themeClass == ThemeClass::Toolbar) {
    QStyleOptionToolButton option;
    if (window) option.initFrom(window);
    option.rect = rect;
    // The toolbar class draws an auto-raise tool-button panel, and the Defaulted state shows it as
    // checked (State_On).
    option.state = flags | QStyle::State_AutoRaise;
    if (static_cast<ThemeButtonState>(state) == ThemeButtonState::Defaulted) {
      option.state |= QStyle::State_On;
    }
    style->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, window);
    return kThemeOk;
  }
  QStyleOptionButton option;
  if (window) option.initFrom(window);
  option.rect = rect;
  option.state = flags;
  if (static_cast<ThemeButtonState>(state) == ThemeButtonState::Defaulted) {
    // For the button class, Defaulted also marks the option as the default button, besides the
    // focus flag from the state mapping.
    option.features |= QStyleOptionButton::DefaultButton;
  }
  style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, window);
  return kThemeOk;
}

bool CThemeLibrary::IsAppThemed() const {
  QStyle* style = CurrentStyle();
  if (!style) return false;
  // Any style whose name is not "windows" (case-insensitive) counts as themed.
  return style->name().compare(QLatin1String(kClassicStyleName), Qt::CaseInsensitive) != 0;
}

}  // namespace widgets
