// The tip buttons: the tooltip's rest, place and timeout, the hover messages to the panel, the
// drop-zone strip with its recoloured arrow, and the focus hand-back of the drag variant.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <fstream>

#include "imaging/DIB.h"
#include "platform/ProcessValues.h"
#include "platform/WindowMessages.h"
#include "tests/support/Sandbox.h"
#include "tests/widgets/WidgetFixture.h"
#include "widgets/BuiltinBitmaps.h"
#include "widgets/DragTipButton.h"
#include "widgets/Drawing.h"
#include "widgets/SkinBitmapOwner.h"
#include "widgets/TrackingTip.h"
#include "widgets/TransferListFocus.h"

namespace {

using widgets::CDragTipButton;
using widgets::CTipButton;
using widgets::TipTimer;

// Records every refetch request; SkinBitmapPath throws for a slot past the end of paths.
class FakeSkinOwner : public widgets::ISkinBitmapOwner {
 public:
  std::vector<std::string> paths;
  std::vector<std::pair<int, std::string>> refetched;
  int SkinBitmapCount() const override { return static_cast<int>(paths.size()); }
  std::string SkinBitmapPath(int slot) const override { return paths.at(slot); }
  void RefetchSkinBitmap(int slot, const std::string& name) override {
    refetched.emplace_back(slot, name);
  }
};

// Counts how often the transfer list is asked to take the focus.
class FakeTransferArea : public widgets::ITransferListFocus {
 public:
  int focused = 0;
  void FocusTransferList() override { ++focused; }
};

class TipButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel_.resize(300, 100);
    // Owned by panel_ as its child.
    button_ = new CTipButton(&panel_);
    button_->setGeometry(10, 10, 100, 20);
    // Tip 4 is the identifier the hover messages carry to the panel.
    button_->SetTipText(4, QStringLiteral("Alle Dateien entfernen"));
    button_->SetHoverNotify(&panel_, nullptr);
    // The button asks this source where the pointer is, so tests decide that position instead of
    // the real cursor.
    button_->SetPointerSource([this] { return pointer_; });
    panel_.show();
  }

  // The pointer rests at `local` (button coordinates) and the button sees it move there.
  void MoveTo(QPoint local) {
    // The pointer is moved before the event, so the button's source and the event agree on where
    // the pointer rests.
    pointer_ = button_->mapToGlobal(local);
    widgettest::SendMouse(*button_, QEvent::MouseMove, local);
  }

  widgettest::RecordingPanel panel_;
  CTipButton* button_ = nullptr;
  QPoint pointer_;
};

// A fresh button is armed, and an armed button starts no rest wait; only after ShowTip(false) does
// a move start the wait and arm the button again.
TEST_F(TipButtonTest, AFreshButtonIsArmedAndShowsItsFirstTipOnlyAfterThePanelResetIt) {
  EXPECT_FALSE(button_->IsShown());
  EXPECT_TRUE(button_->IsArmed());
  MoveTo({10, 10});
  EXPECT_FALSE(button_->IsTimerActive(TipTimer::Rest)) << "armed: no new wait starts";
  button_->ShowTip(false);
  EXPECT_FALSE(button_->IsArmed());
  MoveTo({12, 10});
  EXPECT_TRUE(button_->IsTimerActive(TipTimer::Rest));
  EXPECT_TRUE(button_->IsArmed());
  EXPECT_FALSE(button_->IsShown());
}

TEST_F(TipButtonTest, RestingShowsTheTipBelowThePointerAndItFollowsAndHidesAfterItsTime) {
  button_->ShowTip(false);
  MoveTo({30, 8});
  ASSERT_TRUE(button_->IsTimerActive(TipTimer::Rest));
  // Calling the timer step directly stands for the wait running out.
  button_->OnTimer(TipTimer::Rest);  // the second of rest has passed
  EXPECT_TRUE(button_->IsShown());
  EXPECT_TRUE(button_->Tooltip().isVisible());
  EXPECT_EQ(button_->Tooltip().text(), QStringLiteral("Alle Dateien entfernen"));
  // The tip sits 20 pixels below the pointer: a rest at (30, 8) puts it at (30, 28) in button
  // coordinates, mapped to the screen.
  EXPECT_EQ(button_->Tooltip().pos(), button_->mapToGlobal(QPoint(30, 8 + 20)));
  EXPECT_FALSE(button_->IsTimerActive(TipTimer::Rest));
  // Once shown, the rest wait stops and the hide wait starts.
  EXPECT_TRUE(button_->IsTimerActive(TipTimer::Hide));

  // While shown, the tip follows each move, keeping the 20-pixel drop.
  MoveTo({50, 12});
  EXPECT_EQ(button_->Tooltip().pos(), button_->mapToGlobal(QPoint(50, 12 + 20)));
  EXPECT_TRUE(button_->IsShown());

  button_->OnTimer(TipTimer::Hide);  // five seconds later, the pointer still there
  // The hide step hides the tip and leaves the button disarmed until the panel resets it.
  EXPECT_FALSE(button_->IsShown());
  EXPECT_FALSE(button_->IsArmed());
  EXPECT_FALSE(button_->Tooltip().isVisible());
}

// Uses the real timer, waiting up to 30 seconds for the tip to appear.
TEST_F(TipButtonTest, TheRestTimerRunsTheTimerStep) {
  button_->ShowTip(false);
  MoveTo({30, 8});
  EXPECT_TRUE(QTest::qWaitFor([this] { return button_->IsShown(); }, 30000));
  EXPECT_TRUE(button_->IsTimerActive(TipTimer::Hide));
}

TEST_F(TipButtonTest, LeavingBeforeTheSecondShowsNothingUntilThePanelResetsTheButton) {
  button_->ShowTip(false);
  MoveTo({30, 8});
  // The pointer source now reports a point outside the button, so the rest step finds the pointer
  // gone.
  pointer_ = button_->mapToGlobal(QPoint(30, 80));  // gone before the second was over
  button_->OnTimer(TipTimer::Rest);
  EXPECT_FALSE(button_->IsShown());
  // Nothing is shown and the button stays armed, so later moves start no wait until ShowTip(false)
  // resets it.
  EXPECT_TRUE(button_->IsArmed());
  MoveTo({31, 8});
  EXPECT_FALSE(button_->IsTimerActive(TipTimer::Rest));
  button_->ShowTip(false);
  MoveTo({32, 8});
  EXPECT_TRUE(button_->IsTimerActive(TipTimer::Rest));
}

TEST_F(TipButtonTest, APressOrAReleaseHidesTheTip) {
  // ShowTip(true) shows the tip at once; a press or a release must hide it again.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    button_->ShowTip(true);
    ASSERT_TRUE(button_->IsShown());
    widgettest::SendMouse(*button_, type, {5, 5}, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton);
    EXPECT_FALSE(button_->IsShown());
    EXPECT_FALSE(button_->Tooltip().isVisible());
  }
}

TEST_F(TipButtonTest, MovesAndShownTipsTellThePanelTheTipIdentifier) {
  MoveTo({5, 5});
  button_->ShowTip(true);
  // The move and the shown tip each send one message; hiding sends none, hence two.
  button_->ShowTip(false);  // hiding tells nothing
  ASSERT_EQ(panel_.messages.size(), 2u);
  for (const auto& m : panel_.messages) {
    EXPECT_EQ(m.message, platform::kMsgHover);
    EXPECT_EQ(static_cast<intptr_t>(m.wParam), platform::kHoverCode);
    // lParam carries the tip identifier set in SetUp.
    EXPECT_EQ(m.lParam, 4);
  }
}

TEST_F(TipButtonTest, TheHoverLookStaysUntilThePanelCancelsIt) {
  MoveTo({5, 5});
  EXPECT_TRUE(button_->IsHover());
  // Unlike the plain owner-drawn button, a leave event keeps this button's hover look; only
  // CancelHover ends it.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button_, &leave);
  EXPECT_TRUE(button_->IsHover());
  button_->CancelHover();
  EXPECT_FALSE(button_->IsHover());
}

TEST_F(TipButtonTest, TheAccessibleNameIsTheTipTextWhenThereIsNoCaption) {
  EXPECT_EQ(button_->accessibleName(), QStringLiteral("Alle Dateien entfernen"));
  button_->SetText(QStringLiteral("Alle entfernen"));
  EXPECT_EQ(button_->accessibleName(), QStringLiteral("Alle entfernen"));
}

// Saves the process-wide background colour and resets the user flag in TearDown, because these
// tests change both.
class DropZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::BackgroundColor();
    panel_.resize(400, 60);
    button_ = new CDragTipButton(&panel_);
    button_->SetChildId(widgets::kDropZoneButtonId);
    button_->setGeometry(5, 7, 285, 24);
    button_->SetTarget(&area_);
    // No first strip text is given, only the second.
    button_->SetStripText(std::nullopt, QStringLiteral("Ziehen Sie mit der Maus..."));
    panel_.show();
  }
  void TearDown() override {
    platform::SetBackgroundColor(saved_);
    platform::SetIsKorvoUser(0);
  }

  widgettest::RecordingPanel panel_;
  CDragTipButton* button_ = nullptr;
  FakeTransferArea area_;
  uint32_t saved_ = 0;
};

TEST_F(DropZoneTest, PureRedOfTheArrowShowsTheBackgroundColour) {
  const QImage arrow = widgets::BuiltinBitmap(widgets::BitmapId::DropArrow);
  // The arrow's own corner pixel is pure red.
  ASSERT_EQ(QColor(arrow.pixel(0, 0)), QColor(Qt::red));
  for (uint32_t background : {platform::kDefaultBackground, platform::kKorvoBackground}) {
    platform::SetBackgroundColor(background);
    const QImage image = button_->grab().toImage();
    const QColor expected = widgets::FromColorRef(background);
    EXPECT_EQ(widgettest::Pixel(image, 0, 0), expected);    // red in the arrow's corner
    EXPECT_EQ(widgettest::Pixel(image, 10, 22), expected);  // below the band
    // No pure red is left anywhere in the 51 by 20 area of the arrow, whichever background is set.
    EXPECT_EQ(widgettest::CountColor(image, QRect(0, 0, 51, 20), Qt::red), 0);
    // The arrow itself keeps its colours.
    EXPECT_EQ(widgettest::Pixel(image, 20, 10), QColor(arrow.pixel(20, 10)));
  }
}

TEST_F(DropZoneTest, TheStripIsASunkenWhiteBandWithTheText) {
  const QImage image = button_->grab().toImage();
  const int right = button_->width() - 1;
  // The band's top two rows and its bottom and right edges have fixed colours, with a white
  // rightmost column, which gives the sunken look.
  EXPECT_EQ(widgettest::Pixel(image, 100, 0), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(widgettest::Pixel(image, 100, 1), QColor(0x40, 0x40, 0x40));
  EXPECT_EQ(widgettest::Pixel(image, 100, 18), QColor(0xD4, 0xD0, 0xC8));
  EXPECT_EQ(widgettest::Pixel(image, right - 1, 10), QColor(0xD4, 0xD0, 0xC8));
  EXPECT_EQ(widgettest::Pixel(image, right, 10), QColor(Qt::white));
  const QRect text = widgettest::BoundsOfDark(image, QRect(51, 2, 200, 16));
  ASSERT_FALSE(text.isNull());
  // The caption starts between 56 and 58 pixels from the left, a few pixels right of the 51-pixel
  // arrow area.
  EXPECT_GE(text.left(), 56);
  EXPECT_LE(text.left(), 58);
}

TEST_F(DropZoneTest, PressingSuppressesRepaintingUntilTheRelease) {
  widgettest::SendMouse(*button_, QEvent::MouseButtonPress, {20, 10}, Qt::LeftButton,
                        Qt::LeftButton);
  // A press stops both the strip redraw and widget updates until the release, which restores both.
  EXPECT_FALSE(button_->MayRedrawStrip());
  EXPECT_FALSE(button_->updatesEnabled());
  widgettest::SendMouse(*button_, QEvent::MouseButtonRelease, {20, 10}, Qt::LeftButton);
  EXPECT_TRUE(button_->MayRedrawStrip());
  EXPECT_TRUE(button_->updatesEnabled());
  // A release inside the button does not move the focus.
  EXPECT_EQ(area_.focused, 0);
}

TEST_F(DropZoneTest, AReleaseOutsideGivesTheFocusToTheTransferList) {
  widgettest::SendMouse(*button_, QEvent::MouseButtonPress, {20, 10}, Qt::LeftButton,
                        Qt::LeftButton);
  // The release lands at y = 80, below the 24-pixel button, so the transfer list is asked once to
  // take the focus.
  widgettest::SendMouse(*button_, QEvent::MouseButtonRelease, {20, 80}, Qt::LeftButton);
  EXPECT_EQ(area_.focused, 1);
}

TEST_F(DropZoneTest, TheDropZoneButtonNeverTakesTheHoverLook) {
  // The drop-zone id keeps the hover look off even on a plain move.
  widgettest::SendMouse(*button_, QEvent::MouseMove, {20, 10});
  EXPECT_FALSE(button_->IsHover());
}

TEST_F(DropZoneTest, ASkinArrowThatCannotBeLoadedIsReplacedAndFetchedAgain) {
  FakeSkinOwner control;
  const std::string folder = testsupport::MakeTempFolder("skin");
  const std::string broken = folder + "/arrow.bmp";
  // A file that starts like a bitmap but cannot be loaded.
  testsupport::WriteFile(broken, "BM but not a bitmap");
  imaging::CDIB picture;
  ASSERT_TRUE(picture.Create(7, 5));
  const std::string good = folder + "/good.bmp";
  ASSERT_TRUE(picture.Save(good));

  // Slot 3 is the arrow's slot; the other paths are empty.
  control.paths = {"", "", "", broken};
  button_->SetHoverNotify(&panel_, &control);
  // The unloadable arrow is replaced by the built-in arrow, and the owner is asked once to fetch
  // slot 3 again by its file name only.
  EXPECT_EQ(button_->SlotBitmap(), widgets::BuiltinBitmap(widgets::BitmapId::DropArrow));
  ASSERT_EQ(control.refetched.size(), 1u);
  EXPECT_EQ(control.refetched[0], std::make_pair(3, std::string("arrow.bmp")));

  button_->SetSkinBitmap(3, good);
  EXPECT_EQ(button_->SlotBitmap().size(), QSize(7, 5));
  // Only slot 3 changes the arrow, so the loaded 7 by 5 picture stays.
  button_->SetSkinBitmap(2, broken);  // other slots are ignored
  EXPECT_EQ(button_->SlotBitmap().size(), QSize(7, 5));
  platform::SetIsKorvoUser(1);
  // An empty path falls back to the built-in arrow for the current user flag and asks for no
  // refetch.
  button_->SetSkinBitmap(3, "");
  EXPECT_EQ(button_->SlotBitmap(), widgets::BuiltinBitmap(widgets::BitmapId::DropArrowKorvo));
  EXPECT_EQ(control.refetched.size(), 1u) << "an empty path fetches nothing";
}

}  // namespace
