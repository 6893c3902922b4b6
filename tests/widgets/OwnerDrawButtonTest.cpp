// The owner-drawn button: its pictures per state, its hover rules and its answers.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QTest>
#include <functional>

#include "tests/widgets/WidgetFixture.h"
#include "widgets/OwnerDrawButton.h"

namespace {

using widgets::ButtonStyle;
using widgets::ColorPair;
using widgets::ColorState;
using widgets::COwnerDrawButton;
using widgettest::Pixel;

// The button's size, so (kWidth - 1, kHeight - 1) is the bottom-right pixel of every grabbed
// picture, and (5, 5) lies inside every frame drawn.
constexpr int kWidth = 100;
constexpr int kHeight = 40;
// Used as the backgrounds of the hover-or-pressed and focused colour pairs, so a sampled fill
// pixel shows which pair painted it.
const QColor kHoverBackground(255, 255, 0);
const QColor kFocusBackground(0, 255, 255);

class OwnerDrawButtonTest : public ::testing::Test {
 protected:
  // The button is a child of window_, which deletes it; button_ is a plain pointer and owns
  // nothing.
  void SetUp() override {
    window_.resize(300, 100);
    button_ = new COwnerDrawButton(&window_);
    button_->setPalette(widgettest::DistinctPalette());
    button_->setGeometry(10, 10, kWidth, kHeight);
    button_->SetText(QStringLiteral("Knopf"));
    // The Normal pair is not set here, so an idle button fills with the palette's button face,
    // which is what the hover-ending test checks after each ending.
    button_->SetColors(ColorState::HoverOrPressed, {kHoverBackground, Qt::black});
    button_->SetColors(ColorState::Focused, {kFocusBackground, Qt::black});
    window_.show();
    // Read after setPalette, so Resolve maps every expectation onto the same palette the button
    // paints with.
    colors_ = widgets::SystemColors::From(button_->palette());
  }

  // A plain move with no mouse button held, the only kind of move that starts a hover.
  void Hover() { widgettest::SendMouse(*button_, QEvent::MouseMove, {20, 20}); }

  QWidget window_;
  COwnerDrawButton* button_ = nullptr;
  widgets::SystemColors colors_;
};

// Which system colour a pixel must show; resolved against the button's palette.
enum class Expect { Highlight, Light, DarkShadow, Shadow, Face, Black, Hover, Focus };

// Turns an expectation into a colour; the trailing return is reached only for a value outside the
// enum.
QColor Resolve(Expect expect, const widgets::SystemColors& colors) {
  switch (expect) {
    case Expect::Highlight:
      return colors.highlight3D;
    case Expect::Light:
      return colors.light3D;
    case Expect::DarkShadow:
      return colors.darkShadow3D;
    case Expect::Shadow:
      return colors.buttonShadow;
    case Expect::Face:
      return colors.buttonFace;
    case Expect::Black:
      return Qt::black;
    case Expect::Hover:
      return kHoverBackground;
    case Expect::Focus:
      return kFocusBackground;
  }
  return {};
}

// One state: a set-up step and the colours of four sample pixels, the outer corner, the pixel
// diagonally inside it, the far corner and the fill.
struct StateCase {
  const char* name;
  std::function<void(COwnerDrawButton&)> setUp;
  Expect topLeft;      // (0, 0)
  Expect inner;        // (1, 1)
  Expect bottomRight;  // (w-1, h-1)
  Expect fill;         // (5, 5), inside every frame
};

// For example, the "default" case expects a black outer frame at (0, 0) with the highlight one
// pixel inside, while "pressed" swaps both corners to the shadow and fills with the hover colour.
TEST_F(OwnerDrawButtonTest, EachStateDrawsItsFrameAndFill) {
  const StateCase cases[] = {
      {"normal", [](COwnerDrawButton&) {}, Expect::Highlight, Expect::Light, Expect::DarkShadow,
       Expect::Face},
      {"default", [](COwnerDrawButton& b) { b.SetButtonStyle(ButtonStyle::DefaultPush); },
       Expect::Black, Expect::Highlight, Expect::Black, Expect::Face},
      {"pressed", [](COwnerDrawButton& b) { b.setDown(true); }, Expect::Shadow, Expect::Hover,
       Expect::Shadow, Expect::Hover},
      {"hover",
       [](COwnerDrawButton& b) {
         widgettest::SendMouse(b, QEvent::MouseMove, {20, 20});
       },
       Expect::Highlight, Expect::Light, Expect::DarkShadow, Expect::Hover},
      {"disabled", [](COwnerDrawButton& b) { b.setEnabled(false); }, Expect::Highlight,
       Expect::Light, Expect::DarkShadow, Expect::Face},
      {"flat", [](COwnerDrawButton& b) { b.SetFlat(true); }, Expect::Face, Expect::Face,
       Expect::Face, Expect::Face},
      {"flat hovered with flat border",
       [](COwnerDrawButton& b) {
         b.SetFlat(true);
         widgettest::SendMouse(b, QEvent::MouseMove, {20, 20});
       },
       Expect::Highlight, Expect::Hover, Expect::Shadow, Expect::Hover},
      {"flat hovered without flat border",
       [](COwnerDrawButton& b) {
         b.SetFlat(true);
         b.SetFlatBorder(false);
         widgettest::SendMouse(b, QEvent::MouseMove, {20, 20});
       },
       Expect::Hover, Expect::Hover, Expect::Hover, Expect::Hover},
      {"flat pressed with flat border",
       [](COwnerDrawButton& b) {
         b.SetFlat(true);
         b.setDown(true);
       },
       Expect::Shadow, Expect::Hover, Expect::Highlight, Expect::Hover},
      {"default flat",
       [](COwnerDrawButton& b) {
         b.SetButtonStyle(ButtonStyle::DefaultPush);
         b.SetFlat(true);
       },
       Expect::Face, Expect::Face, Expect::Face, Expect::Face},
  };
  // Each case gets its own button, destroyed at the end of the iteration, so no state leaks from
  // one case into the next.
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    COwnerDrawButton button(&window_);
    button.setPalette(widgettest::DistinctPalette());
    // Only the hover-or-pressed pair is set because no case here gives the button focus; pressed
    // and hovered fills both come from this pair.
    button.SetColors(ColorState::HoverOrPressed, {kHoverBackground, Qt::black});
    // Placed at y = 60 so it lies below the fixture's button in the same window.
    button.setGeometry(10, 60, kWidth, kHeight);
    button.show();
    c.setUp(button);
    // grab() paints the button afresh, so the picture shows the state the case's set-up step left.
    const QImage image = button.grab().toImage();
    EXPECT_EQ(Pixel(image, 0, 0), Resolve(c.topLeft, colors_));
    EXPECT_EQ(Pixel(image, 1, 1), Resolve(c.inner, colors_));
    EXPECT_EQ(Pixel(image, kWidth - 1, kHeight - 1), Resolve(c.bottomRight, colors_));
    EXPECT_EQ(Pixel(image, 5, 5), Resolve(c.fill, colors_));
  }
}

// Qt reports focus only inside the active window, so the window is activated first and both steps
// are asserted before any pixel is read.
TEST_F(OwnerDrawButtonTest, FocusDrawsTheBlackFrameAndTheFocusRectangleOnlyWhilePressed) {
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  button_->setFocus();
  ASSERT_TRUE(button_->hasFocus());
  QImage image = button_->grab().toImage();
  // Focused but not pressed: a black outer frame, the focus pair's fill and no black in the focus
  // row.
  EXPECT_EQ(Pixel(image, 0, 0), QColor(Qt::black));
  EXPECT_EQ(Pixel(image, 5, 5), kFocusBackground);
  // A one-pixel row three pixels in from the top, 94 pixels long; black pixels there mark the
  // focus rectangle.
  const QRect focusRow(3, 3, kWidth - 6, 1);
  EXPECT_EQ(widgettest::CountColor(image, focusRow, Qt::black), 0);

  button_->setDown(true);
  image = button_->grab().toImage();
  // More than 10 black pixels in the row means the focus rectangle is drawn.
  EXPECT_GT(widgettest::CountColor(image, focusRow, Qt::black), 10);

  // Flat buttons draw it only with flat focus.
  button_->SetFlat(true);
  image = button_->grab().toImage();
  // A flat button draws no focus rectangle while flat focus is off.
  EXPECT_EQ(widgettest::CountColor(image, focusRow, Qt::black), 0);
  button_->SetFlatFocus(true);
  image = button_->grab().toImage();
  EXPECT_GT(widgettest::CountColor(image, focusRow, Qt::black), 10);
}

TEST_F(OwnerDrawButtonTest, PressedTextMovesByTheOffsetAndDisabledTextIsEmbossed) {
  // The area inside the three-pixel frame, so only the text's pixels are counted and bounded.
  const QRect inside(3, 3, kWidth - 6, kHeight - 6);
  const QRect normal = widgettest::BoundsOf(button_->grab().toImage(), inside, Qt::black);
  ASSERT_FALSE(normal.isNull());
  button_->setDown(true);
  const QRect pressed = widgettest::BoundsOf(button_->grab().toImage(), inside, Qt::black);
  // With no offset set, a pressed caption moves one pixel right and one down.
  EXPECT_EQ(pressed, normal.translated(1, 1));
  // A new offset replaces the default one: here the text moves 3 right and 2 down.
  button_->SetPressedTextOffset({3, 2});
  EXPECT_EQ(widgettest::BoundsOf(button_->grab().toImage(), inside, Qt::black),
            normal.translated(3, 2));

  button_->setDown(false);
  button_->setEnabled(false);
  const QImage disabled = button_->grab().toImage();
  // A disabled caption has no black pixels at all.
  EXPECT_EQ(widgettest::CountColor(disabled, inside, Qt::black), 0);
  // The text in the shadow colour over a copy in the highlight colour one pixel down and right.
  const QRect shadow = widgettest::BoundsOf(disabled, inside, colors_.buttonShadow);
  const QRect light = widgettest::BoundsOf(disabled, inside, colors_.highlight3D);
  ASSERT_FALSE(shadow.isNull());
  ASSERT_FALSE(light.isNull());
  // The highlight copy reaches further down and further right than the shadow text, which is how
  // the one-pixel shift appears in the bounds.
  EXPECT_GT(light.bottom(), shadow.bottom());
  EXPECT_GT(light.right(), shadow.right());
}

TEST_F(OwnerDrawButtonTest, HoverStartsOnAPlainMoveOnly) {
  // The fifth argument is the set of buttons held during the move; here the left button is down.
  widgettest::SendMouse(*button_, QEvent::MouseMove, {20, 20}, Qt::NoButton, Qt::LeftButton);
  EXPECT_FALSE(button_->IsHover()) << "a move with the left button held starts no hover";
  Hover();
  EXPECT_TRUE(button_->IsHover());
  widgettest::SendMouse(*button_, QEvent::MouseMove, {21, 20}, Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(button_->IsHover()) << "an existing hover stays while the button is held";

  // A button with the drop-zone id ignores plain moves for its hover look.
  COwnerDrawButton dropZone(&window_);
  dropZone.SetChildId(widgets::kDropZoneButtonId);
  dropZone.show();
  widgettest::SendMouse(dropZone, QEvent::MouseMove, {5, 5});
  EXPECT_FALSE(dropZone.IsHover());
}

TEST_F(OwnerDrawButtonTest, LeavingLosingFocusDeactivatingBlockingAndDisablingCancelHover) {
  // The endings run in this order against one button; each must leave the hover cancelled and the
  // fill back at the button face.
  const std::pair<const char*, std::function<void()>> endings[] = {
      {"leave",
       [this] {
         QEvent e(QEvent::Leave);
         QApplication::sendEvent(button_, &e);
       }},
      {"focus loss",
       [this] {
         QFocusEvent e(QEvent::FocusOut);
         QApplication::sendEvent(button_, &e);
       }},
      {"deactivation",
       [this] {
         // The window must be active first so that showing and activating a second window takes
         // activation away from it; `other` is destroyed when the lambda returns.
         window_.activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
         QWidget other;
         other.show();
         other.activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
       }},
      {"modal window",
       [this] {
         QEvent e(QEvent::WindowBlocked);
         QApplication::sendEvent(button_, &e);
       }},
      {"disabling", [this] { button_->setEnabled(false); }},
      {"the parent's call", [this] { button_->CancelHover(); }},
  };
  for (const auto& [name, end] : endings) {
    SCOPED_TRACE(name);
    // Re-enabled each round because the "disabling" ending leaves the button disabled and later
    // endings need an enabled button to hover.
    button_->setEnabled(true);
    Hover();
    ASSERT_TRUE(button_->IsHover());
    end();
    EXPECT_FALSE(button_->IsHover());
    // Idle again, the button fills with the palette's button face.
    EXPECT_EQ(Pixel(button_->grab().toImage(), 5, 5), colors_.buttonFace);
  }
}

TEST_F(OwnerDrawButtonTest, DisablingTheFocusedButtonPassesTheFocusOn) {
  // Created after button_, so it comes after it in the window's tab order and is where the focus
  // should go.
  COwnerDrawButton next(&window_);
  next.setGeometry(150, 10, kWidth, kHeight);
  next.show();
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  button_->setFocus();
  ASSERT_TRUE(button_->hasFocus());
  button_->setEnabled(false);
  EXPECT_TRUE(next.hasFocus());
}

TEST_F(OwnerDrawButtonTest, TheDefaultButtonAnswersTheDialogManagerAsSuch) {
  // An ordinary push button answers with the button flag and the undefined-push-button flag.
  EXPECT_EQ(button_->DialogCode(), widgets::kDlgcButton | widgets::kDlgcUndefPushButton);
  button_->SetButtonStyle(ButtonStyle::DefaultPush);
  EXPECT_TRUE(button_->IsDefault());
  // Both the widget's own IsDefault and isDefault report the default style.
  EXPECT_TRUE(button_->isDefault());
  EXPECT_EQ(button_->DialogCode(), widgets::kDlgcButton | widgets::kDlgcDefPushButton);
  button_->SetButtonStyle(ButtonStyle::Push);
  EXPECT_FALSE(button_->IsDefault());
  EXPECT_EQ(button_->DialogCode(), widgets::kDlgcButton | widgets::kDlgcUndefPushButton);

  // The style given to the constructor has the same effect as a later SetButtonStyle.
  COwnerDrawButton created(&window_, ButtonStyle::DefaultPush);
  EXPECT_EQ(created.DialogCode(), widgets::kDlgcButton | widgets::kDlgcDefPushButton);
}

TEST_F(OwnerDrawButtonTest, APaletteChangeResetsAllThreeColourPairs) {
  QPalette changed = widgettest::DistinctPalette();
  changed.setColor(QPalette::Button, QColor(10, 20, 30));
  changed.setColor(QPalette::ButtonText, QColor(250, 240, 230));
  // This also overwrites the hover and focus colours SetUp set, leaving all three pairs on the new
  // palette's button colours.
  button_->setPalette(changed);
  for (ColorState state : {ColorState::HoverOrPressed, ColorState::Normal, ColorState::Focused}) {
    const ColorPair pair = button_->Colors(state);
    EXPECT_EQ(pair.background, QColor(10, 20, 30));
    EXPECT_EQ(pair.text, QColor(250, 240, 230));
  }
  // The new button colour reaches the painted fill, not only the stored pairs.
  EXPECT_EQ(Pixel(button_->grab().toImage(), 5, 5), QColor(10, 20, 30));
}

TEST_F(OwnerDrawButtonTest, TheAccessibleNameIsTheCaptionOrElseTheTooltip) {
  // With a caption, the caption is the accessible name.
  EXPECT_EQ(button_->accessibleName(), QStringLiteral("Knopf"));
  COwnerDrawButton icon(&window_);
  icon.SetTooltipText(QStringLiteral("Upload abbrechen"));
  EXPECT_EQ(icon.accessibleName(), QStringLiteral("Upload abbrechen"));
  // A caption set later takes over from the tooltip.
  icon.SetText(QStringLiteral("Abbrechen"));
  EXPECT_EQ(icon.accessibleName(), QStringLiteral("Abbrechen"));
}

}  // namespace
