/*
 * Tests the two-row status box built from a control's conversion properties. The first row holds
 * the count, total and duration texts. The second row shows a file-size choice while quality is
 * active, and a picture-size choice for size types 1 and 2; SyncRows reapplies this after a
 * property changes.
 */
#include <QComboBox>
#include <QLabel>

#include "panels/StatusBox.h"
#include "tests/panels/PanelFixture.h"

namespace {

using panels::CStatusBox;

TEST(StatusBoxTest, SecondRowFollowsTheConversionProperties) {
  struct Case {
    int32_t qualityActive;
    int16_t sizeType;
    bool fileSizeShown;
    bool pictureSizeShown;
    int pictureLabelX;
  };
  // The picture-size label starts at x 5 when it stands alone. When the file-size row is shown it
  // starts at 340, which is 155 + 180 + 5. The 0 entries are never checked, because that row is
  // hidden.
  const Case cases[] = {
      {0, 1, false, true, 5},  {1, 1, true, true, 340}, {1, 0, true, false, 0},
      {0, 0, false, false, 0}, {0, 2, false, true, 5},  {1, -1, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.qualityActive) + "/" + std::to_string(c.sizeType));
    testsupport::FakeControl control;
    control.conversionQualityActive = c.qualityActive;
    control.conversionSizeType = c.sizeType;
    QWidget window;
    CStatusBox box(control, &window);
    box.setGeometry(0, 0, 700, 50);
    window.show();
    EXPECT_EQ(box.FileSizeLabel()->isVisible(), c.fileSizeShown);
    EXPECT_EQ(box.FileSizeChoice()->isVisible(), c.fileSizeShown);
    EXPECT_EQ(box.PictureSizeLabel()->isVisible(), c.pictureSizeShown);
    EXPECT_EQ(box.PictureSizeChoice()->isVisible(), c.pictureSizeShown);
    if (c.fileSizeShown) {
      EXPECT_EQ(box.FileSizeLabel()->geometry(), QRect(5, 25, 150, 20));
      EXPECT_EQ(box.FileSizeChoice()->geometry().topLeft(), QPoint(155, 25));
      EXPECT_EQ(box.FileSizeChoice()->width(), 180);
    }
    if (c.pictureSizeShown) {
      const int height = box.PictureSizeChoice()->height();
      EXPECT_EQ(box.PictureSizeLabel()->geometry(), QRect(c.pictureLabelX, 25, 205, height));
      // The picture-size choice sits directly right of its 205-wide label.
      EXPECT_EQ(box.PictureSizeChoice()->geometry(), QRect(c.pictureLabelX + 205, 25, 180, height));
    }
    // The choice rows follow a later property change.
    control.conversionSizeType = 1;
    box.SyncRows();
    EXPECT_TRUE(box.PictureSizeChoice()->isVisible());
  }
}

TEST(StatusBoxTest, FirstRowAndChoicesAsCreated) {
  testsupport::FakeControl control;
  QWidget window;
  CStatusBox box(control, &window);
  box.setGeometry(0, 0, 700, 50);
  EXPECT_EQ(box.CountText()->geometry(), QRect(65, 2, 145, 18));
  EXPECT_EQ(box.TotalText()->geometry(), QRect(270, 2, 120, 18));
  EXPECT_EQ(box.DurationText()->geometry(), QRect(570, 2, 90, 18));
  const QStringList fileSizes{"[nicht anpassen]", "Max. 100 KB", "Max. 250 KB", "Max. 500 KB",
                              "Max. 1 MB"};
  ASSERT_EQ(box.FileSizeChoice()->count(), fileSizes.size());
  for (int i = 0; i < fileSizes.size(); ++i) {
    EXPECT_EQ(box.FileSizeChoice()->itemText(i), fileSizes[i]);
  }
  EXPECT_EQ(box.FileSizeChoice()->currentIndex(), 0);
  // A negative duration leaves the text as it was.
  box.Update(2, 2048, 75);
  // 75 seconds is shown as minutes and seconds: 1:15.
  EXPECT_EQ(box.DurationText()->text(), "1:15 min");
  box.Update(2, 2048, -1);
  EXPECT_EQ(box.DurationText()->text(), "1:15 min");
  EXPECT_EQ(box.CountText()->text(), "2 Dateien");
}

TEST(StatusBoxTest, SizeTextOfEveryChoice) {
  // Indexes −1, 0 and 5 all give an empty text; only 1 to 4 map to a size.
  const char* expected[] = {"", "100x100", "640x480", "800x600", "1024x768", ""};
  for (int index = -1; index <= 5; ++index) {
    EXPECT_EQ(CStatusBox::SizeTextOfChoice(index), index < 0 ? "" : expected[index]) << index;
  }
}

}  // namespace
