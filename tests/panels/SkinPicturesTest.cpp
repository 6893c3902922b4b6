/*
 * Tests how skin pictures are loaded for the banner, band and band-arrow slots, and how
 * CSkinPictures lays them out. LoadSkinPicture falls back to the slot's built-in bitmap and asks
 * the owner to fetch the slot's file again when a named file is missing or broken. FakeSkinOwner
 * supplies slot paths and records those fetch requests. The fixture writes a broken bitmap and
 * saves good ones of a chosen size into a temporary folder. It resets the Korvo flag around every
 * test, so the choice of built-in bitmap does not leak between tests.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "imaging/DIB.h"
#include "panels/SkinPictures.h"
#include "platform/ProcessValues.h"
#include "tests/support/Sandbox.h"
#include "widgets/BuiltinBitmaps.h"
#include "widgets/SkinBitmapOwner.h"

namespace {

using panels::SkinSlot;

// A control that knows some slot paths and records the fetches it is asked for.
class FakeSkinOwner : public widgets::ISkinBitmapOwner {
 public:
  // Four slots, all empty until a test assigns paths.
  std::vector<std::string> paths = std::vector<std::string>(4);
  std::vector<std::pair<int, std::string>> refetched;
  int SkinBitmapCount() const override { return static_cast<int>(paths.size()); }
  std::string SkinBitmapPath(int slot) const override { return paths.at(slot); }
  void RefetchSkinBitmap(int slot, const std::string& name) override {
    refetched.emplace_back(slot, name);
  }
};

class SkinPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetIsKorvoUser(0);
    folder_ = testsupport::MakeTempFolder("skinpictures");
    broken_ = folder_ + "/broken.bmp";
    // The file starts like a bitmap but cannot be decoded, so loading it must take the fallback
    // path.
    ASSERT_TRUE(testsupport::WriteFile(broken_, "BM but no bitmap"));
  }
  // The Korvo flag is process-wide, so it is cleared for the tests that run after this one.
  void TearDown() override { platform::SetIsKorvoUser(0); }

  // A palette bitmap of the given size.
  std::string Good(int width, int height) {
    imaging::CDIB picture;
    EXPECT_TRUE(picture.Create(width, height));
    const std::string path =
        folder_ + "/good" + std::to_string(width) + "x" + std::to_string(height) + ".bmp";
    EXPECT_TRUE(picture.Save(path));
    return path;
  }

  std::string folder_;
  std::string broken_;
};

TEST_F(SkinPicturesTest, EachSlotFallsBackToItsBuiltinBitmapAndAsksForItsOwnFile) {
  for (const SkinSlot& slot : {panels::kBannerSlot, panels::kBandArrowSlot, panels::kBandSlot}) {
    SCOPED_TRACE(slot.fileName);
    // The Korvo flag picks builtinKorvo instead of builtin as the fallback.
    for (int16_t korvo : {0, 1}) {
      platform::SetIsKorvoUser(korvo);
      FakeSkinOwner owner;
      const QImage builtin = widgets::BuiltinBitmap(korvo ? slot.builtinKorvo : slot.builtin);
      EXPECT_EQ(panels::LoadSkinPicture(slot, "", &owner), builtin);
      EXPECT_TRUE(owner.refetched.empty()) << "an empty name fetches nothing";
      EXPECT_EQ(panels::LoadSkinPicture(slot, broken_, &owner), builtin);
      EXPECT_EQ(panels::LoadSkinPicture(slot, folder_ + "/missing.bmp", &owner), builtin);
      // The broken and the missing file each add one request naming the slot's own file name,
      // whatever path was passed in.
      EXPECT_EQ(owner.refetched, (std::vector<std::pair<int, std::string>>{
                                     {slot.slot, slot.fileName}, {slot.slot, slot.fileName}}));
      // With no owner the fallback still happens, but nothing is recorded.
      EXPECT_EQ(panels::LoadSkinPicture(slot, broken_, nullptr), builtin);
      EXPECT_EQ(panels::LoadSkinPicture(slot, Good(9, 7), &owner).size(), QSize(9, 7));
      // A good file loads at its own size and requests no new fetch.
      EXPECT_EQ(owner.refetched.size(), 2u);
    }
  }
}

TEST_F(SkinPicturesTest, TheRowsTakeTheOwnersPathsAndPlaceThePicturesByTheirSizes) {
  FakeSkinOwner owner;
  // Slot 0 is the banner, slot 1 the arrow and slot 2 the band; slot 3 belongs to no picture of
  // this panel.
  owner.paths = {Good(40, 20), Good(12, 16), broken_, Good(5, 5)};
  QWidget panel;
  panels::CSkinPictures pictures(&owner, "Dateien auf Ihrem PC", "Übertragungsbereich", &panel);
  // The band's broken file was asked for again; slot 3 is no picture of this panel.
  EXPECT_EQ(owner.refetched, (std::vector<std::pair<int, std::string>>{{2, "pfeil.bmp"}}));
  panel.show();
  pictures.BannerRow()->resize(300, 20);
  pictures.Band()->resize(300, panels::CSkinPictures::kBandHeight);

  auto* banner = panel.findChild<panels::CSkinPicture*>("SkinBanner");
  auto* band = panel.findChild<panels::CSkinPicture*>("SkinBandPicture");
  auto* arrow = panel.findChild<panels::CSkinPicture*>("SkinBandArrow");
  ASSERT_TRUE(banner && band && arrow);
  EXPECT_EQ(banner->geometry(), QRect(0, 0, 40, 20));
  EXPECT_EQ(pictures.BannerRow()->height(), 20);
  EXPECT_EQ(band->Picture(), widgets::BuiltinBitmap(widgets::BitmapId::Band));
  // The band picture fills the row's full width and the fixed band height, whatever its bitmap's
  // size.
  EXPECT_EQ(band->geometry(), QRect(0, 0, 300, 30));
  EXPECT_EQ(arrow->parentWidget(), band);
  // The arrow sits on the band's bottom edge: y = 30 − 16 = 14.
  EXPECT_EQ(arrow->geometry(), QRect(0, 30 - 16, 12, 16));

  // A new file for a slot is placed at once; other slots are left alone.
  pictures.SetPanelBitmap(1, Good(20, 30));
  // A 30-pixel-high arrow in a 30-pixel band moves to y = 30 − 30 = 0.
  EXPECT_EQ(arrow->geometry(), QRect(0, 0, 20, 30));
  pictures.SetPanelBitmap(0, "");
  EXPECT_EQ(banner->Picture(), widgets::BuiltinBitmap(widgets::BitmapId::Banner));
  // The banner row takes its height from the banner picture.
  EXPECT_EQ(pictures.BannerRow()->height(), banner->Picture().height());
  pictures.SetPanelBitmap(3, broken_);
  // A broken file for slot 3 adds no request, so the count stays at the one made when the panel
  // was built.
  EXPECT_EQ(owner.refetched.size(), 1u);
}

}  // namespace
