// The theme library over QStyle with its fallbacks, and the themed button's states and looks.
#include <gtest/gtest.h>

#include <QPainter>
#include <QStyleFactory>
#include <memory>

#include "tests/widgets/WidgetFixture.h"
#include "widgets/ThemedButton.h"

namespace {

using widgets::ButtonStyle;
using widgets::CThemedButton;
using widgets::CThemeLibrary;
using widgets::DrawRequest;
using widgets::ThemeButtonState;

// The size every drawing in this file uses, so pictures from two buttons compare pixel for pixel.
constexpr int kWidth = 100;
constexpr int kHeight = 30;

// Exposes the drawing steps.
class ProbeButton : public CThemedButton {
 public:
  using CThemedButton::CThemedButton;
  using CThemedButton::DrawBorder;
};

// Paints onto a fully transparent image, so any pixel left transparent was not drawn; the image is
// returned so two drawings can be compared with ==.
QImage Draw(widgets::COwnerDrawButton& button, const DrawRequest& request) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  button.DrawItem(painter, request);
  return image;
}

// A request for the whole button area with the given pressed, focused and disabled states.
DrawRequest Request(bool pressed = false, bool focused = false, bool disabled = false) {
  return DrawRequest{QRect(0, 0, kWidth, kHeight), pressed, focused, disabled};
}

class ThemedButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both styles are created through QStyleFactory and owned here; the asserts stop a test whose
    // platform lacks either style.
    fusion_.reset(QStyleFactory::create(QStringLiteral("Fusion")));
    classic_.reset(QStyleFactory::create(QStringLiteral("Windows")));
    ASSERT_TRUE(fusion_);
    ASSERT_TRUE(classic_);
  }
  std::unique_ptr<QStyle> fusion_;
  std::unique_ptr<QStyle> classic_;
};

// Neither a missing style nor the classic Windows style counts as an application theme.
TEST_F(ThemedButtonTest, AMissingLibraryAnswersEveryCallWithItsFallback) {
  for (CThemeLibrary* library : {new CThemeLibrary(nullptr), new CThemeLibrary(classic_.get())}) {
    // Takes ownership of each library so both are deleted at the end of their iteration.
    std::unique_ptr<CThemeLibrary> owned(library);
    EXPECT_FALSE(library->IsAppThemed());
  }
  const CThemeLibrary missing(nullptr);
  // Every call on a missing library fails: no handle, closing reports failure, and drawing leaves
  // all 100 pixels transparent.
  widgets::ThemeHandle theme = missing.OpenThemeData(nullptr, "BUTTON");
  EXPECT_FALSE(theme);
  EXPECT_EQ(missing.CloseThemeData(theme), widgets::kThemeFail);
  QImage image(10, 10, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  EXPECT_EQ(missing.DrawThemeBackground(theme, nullptr, painter, widgets::kPartPushButton, 1,
                                        image.rect()),
            widgets::kThemeFail);
  painter.end();
  EXPECT_EQ(widgettest::CountColor(image, image.rect(), Qt::transparent), 100);

  // A style that goes away leaves a library that is not there.
  auto style = std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")));
  // The library follows its style's lifetime: once the style is deleted it reports no theme and
  // opens nothing.
  const CThemeLibrary orphan(style.get());
  EXPECT_TRUE(orphan.IsAppThemed());
  style.reset();
  EXPECT_FALSE(orphan.IsAppThemed());
  EXPECT_FALSE(orphan.OpenThemeData(nullptr, "BUTTON"));
}

// The class list is matched regardless of case, and in a semicolon list a later known class still
// opens; an unknown or empty list opens nothing.
TEST_F(ThemedButtonTest, ThemeDataOpensForTheKnownClassesAndDraws) {
  const CThemeLibrary library(fusion_.get());
  EXPECT_TRUE(library.IsAppThemed());
  struct Case {
    const char* classList;
    bool opens;
    widgets::ThemeClass themeClass;
  } cases[] = {{"BUTTON", true, widgets::ThemeClass::Button},
               {"toolbar", true, widgets::ThemeClass::Toolbar},
               {"FOO;TOOLBAR", true, widgets::ThemeClass::Toolbar},
               {"FOO", false, widgets::ThemeClass::Button},
               {"", false, widgets::ThemeClass::Button}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classList);
    widgets::ThemeHandle theme = library.OpenThemeData(nullptr, c.classList);
    ASSERT_EQ(static_cast<bool>(theme), c.opens);
    if (!c.opens) continue;
    EXPECT_EQ(theme.themeClass, c.themeClass);
    // Closing succeeds and clears the handle.
    EXPECT_EQ(library.CloseThemeData(theme), widgets::kThemeOk);
    EXPECT_FALSE(theme);
  }
  widgets::ThemeHandle theme = library.OpenThemeData(nullptr, "BUTTON");
  QImage image(60, 24, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  EXPECT_EQ(library.DrawThemeBackground(theme, nullptr, painter, widgets::kPartPushButton,
                                        static_cast<int>(ThemeButtonState::Normal), image.rect()),
            widgets::kThemeOk);
  painter.end();
  // Drawing a push button covers more than half of the 60 by 24 pixels.
  EXPECT_LT(widgettest::CountColor(image, image.rect(), Qt::transparent), 60 * 24 / 2);
}

// The order is disabled, then pressed, then hot, then focused or default; the "hover" case is also
// focused and still comes out hot.
TEST_F(ThemedButtonTest, TheThemedStateFollowsDisabledPressedHotFocusedDefault) {
  const CThemeLibrary library(fusion_.get());
  QWidget window;
  struct Case {
    const char* name;
    bool hover, pressed, focused, disabled, isDefault, toolbar, flatBorder;
    ThemeButtonState state;
  } cases[] = {
      {"normal", false, false, false, false, false, false, false, ThemeButtonState::Normal},
      {"disabled wins over hover", true, false, false, true, false, false, false,
       ThemeButtonState::Disabled},
      {"disabled wins over pressed", false, true, false, true, false, false, false,
       ThemeButtonState::Disabled},
      {"pressed wins over hover", true, true, false, false, false, false, false,
       ThemeButtonState::Pressed},
      {"hover", true, false, true, false, false, false, false, ThemeButtonState::Hot},
      {"focused", false, false, true, false, false, false, false, ThemeButtonState::Defaulted},
      {"default button", false, false, false, false, true, false, false,
       ThemeButtonState::Defaulted},
      {"default toolbar button", false, false, false, false, true, true, false,
       ThemeButtonState::Normal},
      {"default toolbar button with flat border", false, false, false, false, true, true, true,
       ThemeButtonState::Defaulted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CThemedButton button(&window, c.isDefault ? ButtonStyle::DefaultPush : ButtonStyle::Push);
    button.SetThemeLibrary(&library);
    button.SetToolbarStyle(c.toolbar);
    button.SetFlatBorder(c.flatBorder);
    button.resize(kWidth, kHeight);
    if (c.hover) widgettest::SendMouse(button, QEvent::MouseMove, {5, 5});
    // The themed state is worked out while drawing, so the drawing comes before reading
    // ThemeState.
    Draw(button, Request(c.pressed, c.focused, c.disabled));
    EXPECT_EQ(button.ThemeState(), c.state);
  }
}

// With the classic style or no style at all, the themed button's drawings equal an owner-drawn
// button's for the normal, pressed, focused and disabled requests.
TEST_F(ThemedButtonTest, WithoutVisualStylesItDrawsExactlyTheOwnerDrawnLook) {
  QWidget window;
  const CThemeLibrary classic(classic_.get());
  const CThemeLibrary missing(nullptr);
  const DrawRequest requests[] = {Request(), Request(true), Request(false, true),
                                  Request(false, false, true)};
  for (const CThemeLibrary* library : {&classic, &missing}) {
    CThemedButton themed(&window, ButtonStyle::DefaultPush);
    themed.SetThemeLibrary(library);
    themed.SetBackgroundBrush(QBrush(Qt::white));
    // With no visual styles the themed button keeps a flat border of its own.
    EXPECT_TRUE(themed.HasFlatBorder());
    widgets::COwnerDrawButton plain(&window, ButtonStyle::DefaultPush);
    // Both buttons get the same palette, caption and size so their pictures can only differ
    // through how they draw.
    for (auto* button : {static_cast<widgets::COwnerDrawButton*>(&themed), &plain}) {
      button->setPalette(widgettest::DistinctPalette());
      button->SetText(QStringLiteral("Hochladen"));
      button->resize(kWidth, kHeight);
    }
    for (const DrawRequest& request : requests) {
      EXPECT_EQ(Draw(themed, request), Draw(plain, request));
    }
  }
}

// With Fusion the themed button reports no flat border, and its border step paints nothing.
TEST_F(ThemedButtonTest, AThemedButtonDrawsNoBorderOfItsOwn) {
  QWidget window;
  const CThemeLibrary library(fusion_.get());
  ProbeButton button(&window);
  button.SetThemeLibrary(&library);
  EXPECT_FALSE(button.HasFlatBorder());
  button.resize(kWidth, kHeight);
  for (const DrawRequest& request : {Request(), Request(true)}) {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Its own image is discarded; the call only gives the button the request's states before the
    // border step.
    Draw(button, request);  // takes the request's states
    button.DrawBorder(painter, image.rect());
    painter.end();
    // Every one of the 3000 pixels is still transparent.
    EXPECT_EQ(widgettest::CountColor(image, image.rect(), Qt::transparent), kWidth * kHeight);
  }
  // Unthemed, the same step draws the frame.
  const CThemeLibrary missing(nullptr);
  // Switching to a missing library makes the same border step draw a visible frame.
  button.SetThemeLibrary(&missing);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  button.DrawBorder(painter, image.rect());
  painter.end();
  EXPECT_LT(widgettest::CountColor(image, image.rect(), Qt::transparent), kWidth * kHeight);
}

}  // namespace
