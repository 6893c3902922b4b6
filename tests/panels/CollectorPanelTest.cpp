/*
 * Tests the file collector panel through the fixture's collector box: the band layout at several
 * window sizes, the button set, the file rows, the status box texts, the skin bitmaps of each slot
 * and the picture-size choice. Each test calls Collector() to build the box before reading its
 * panel. The fixture's owner records what the box asks of it, such as uploads and the slots whose
 * skin file it asks to be fetched again. Tests that change process-wide values (bytes per second,
 * the Korvo flag, the size type) set them back at the end, because later tests read them.
 */
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <string>
#include <utility>
#include <vector>

#include "imaging/DIB.h"
#include "panels/CollectorPanel.h"
#include "panels/FileSelectorBox.h"
#include "panels/StatusBox.h"
#include "panels/TransferList.h"
#include "platform/ProcessValues.h"
#include "platform/WindowMessages.h"
#include "platform/qt/PrivateMessageEvent.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "tests/panels/PanelFixture.h"
#include "widgets/BuiltinBitmaps.h"
#include "widgets/DragTipButton.h"

namespace {

using panels::CCollectorPanel;
using panels::CollectorSlot;

class CollectorPanelTest : public paneltest::CollectorTest {
 protected:
  // The static_cast relies on the box's panel being a CCollectorPanel; nothing checks it.
  CCollectorPanel& Panel() { return *static_cast<CCollectorPanel*>(collector->Panel()); }
  // Gathers only the name column of every model row, in model order, so tests can compare the
  // list's sorting and contents as one vector.
  std::vector<QString> Rows() {
    std::vector<QString> rows;
    const auto& model = collector->ListView()->Model();
    for (int row = 0; row < model.RowCountOf(); ++row) rows.push_back(model.RowAt(row).name);
    return rows;
  }
};

// Checks every child's rectangle against arithmetic worked out from the window size and the bitmap
// sizes, so any change to the layout rules must change these expectations too.
TEST_F(CollectorPanelTest, LaysItselfOutByTheBandArithmeticAtEverySize) {
  struct Case {
    int width, height;
    // Integer division, for example 600x450: 33 * 450 / 100 = 148, and 450 - 148 - 80 = 222; for
    // 520x383: 12639 / 100 = 126, so 383 - 126 - 80 = 177.
    int bandTop;  // H - (33 H) / 100 - 80
  };
  Collector();
  for (const Case c : {Case{600, 450, 222}, Case{800, 600, 322}, Case{520, 383, 177}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Resize(c.width, c.height);
    CCollectorPanel& panel = Panel();
    EXPECT_EQ(panel.geometry(), QRect(0, 0, c.width, c.height));
    const QSize banner = panel.SlotBitmap(CollectorSlot::kBanner).size();
    const QSize arrow = panel.SlotBitmap(CollectorSlot::kArrow).size();
    ASSERT_FALSE(banner.isEmpty());
    ASSERT_FALSE(arrow.isEmpty());
    // The banner sits at the origin at its bitmap's own size, so a skin bitmap of another size
    // moves everything below it.
    EXPECT_EQ(panel.Banner()->geometry(), QRect(QPoint(0, 0), banner));
    const QLabel* workspace = panel.WorkspaceTitle();
    EXPECT_EQ(
        workspace->geometry(),
        QRect(banner.width() + 5, 2,
              workspace->fontMetrics().horizontalAdvance(workspace->text()) + 5, banner.height()));
    // The file selector fills the gap from under the banner down to bandTop.
    EXPECT_EQ(panel.FileSelector()->geometry(),
              QRect(0, banner.height(), c.width, c.bandTop - banner.height()));
    // The 30-pixel band starts one pixel below bandTop, so it ends at bandTop + 31, where the list
    // begins.
    EXPECT_EQ(panel.Band()->geometry(), QRect(0, c.bandTop + 1, c.width, 30));
    // The arrow is a child of the band, so its rectangle is in band coordinates: it is
    // bottom-aligned in the 30-pixel band.
    EXPECT_EQ(panel.Arrow()->geometry(), QRect(QPoint(0, 30 - arrow.height()), arrow));
    const QLabel* upload = panel.UploadTitle();
    EXPECT_EQ(upload->geometry(),
              QRect(arrow.width() + 5, c.bandTop + 33 - arrow.height(),
                    upload->fontMetrics().horizontalAdvance(upload->text()), arrow.height()));
    panels::CTransferList& list = *collector->ListView();
    // For 600x450 the list starts at 253 and is 450 - 80 - 253 = 117 pixels tall, ending where the
    // status box starts.
    EXPECT_EQ(list.geometry(), QRect(0, c.bandTop + 31, c.width, c.height - 80 - (c.bandTop + 31)));
    // 80 * 600 / 100 = 480 at a width of 600.
    EXPECT_EQ(list.columnWidth(0), 80 * c.width / 100);
    // Column 1 takes what column 0 leaves of the client width, so no sideways scrolling.
    EXPECT_EQ(list.columnWidth(0) + list.columnWidth(1), list.viewport()->width());
    // The status box takes 50 of the bottom 80 pixels; the buttons sit in the last 22.
    EXPECT_EQ(panel.StatusBox()->geometry(), QRect(0, c.height - 80, c.width, 50));
    const int y = c.height - 22;
    // Buttons are 100 wide with a 5-pixel gap (0, 105, 210); the preview button leaves a 15-pixel
    // gap at 325, and Upload is right-aligned at width - 100.
    EXPECT_EQ(panel.Button(platform::kCmdAddFiles)->geometry(), QRect(0, y, 100, 20));
    EXPECT_EQ(panel.Button(platform::kCmdRemoveSelected)->geometry(), QRect(105, y, 100, 20));
    EXPECT_EQ(panel.Button(platform::kCmdRemoveAll)->geometry(), QRect(210, y, 100, 20));
    EXPECT_EQ(panel.Button(platform::kCmdTogglePreview)->geometry(), QRect(325, y, 100, 20));
    EXPECT_EQ(panel.Button(platform::kCmdUpload)->geometry(), QRect(c.width - 100, y, 100, 20));
  }
}

TEST_F(CollectorPanelTest, ButtonsCarryCaptionTipImageIndexAndCommand) {
  struct Case {
    int command;
    const char* caption;
    const char* tip;
    int imageIndex;
  };
  Collector();
  const Case cases[] = {
      {platform::kCmdAddFiles, "Hinzufügen...", "Ordner durchsuchen", 1},
      {platform::kCmdUpload, "Hochladen", "Dateien hochladen", 2},
      {platform::kCmdRemoveSelected, "Entfernen", "Dateien entfernen", 3},
      {platform::kCmdRemoveAll, "Alle entfernen", "Alle Dateien entfernen", 4},
      {platform::kCmdTogglePreview, "Vorschau an", "Vorschau anzeigen", 5},
  };
  // The panel holds exactly these five buttons, so a missing or extra button fails here before the
  // per-button checks.
  ASSERT_EQ(Panel().Buttons().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    widgets::CTipButton* button = Panel().Button(c.command);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(button->TipText(), QString::fromUtf8(c.tip));
    // The tip identifier is the button's image index, which the hover message later uses to name a
    // button.
    EXPECT_EQ(button->TipIdentifier(), c.imageIndex);
    EXPECT_EQ(button->ChildId(), c.command);
  }
  // "Hochladen" runs the control's Upload.
  Panel().Button(platform::kCmdUpload)->click();
  // The owner counts the Upload calls it receives, so one click must give exactly one.
  EXPECT_EQ(owner.uploads, 1);
}

// Two hint rows from the string table show in an empty list until the first refresh replaces them,
// after which an empty list is really empty.
TEST_F(CollectorPanelTest, HelpRowsStayUntilTheFirstRefreshOnly) {
  MakeFile("a.jpg", std::string(1536, 'x'));
  Collector();
  const std::vector<QString> help{
      QString::fromStdString(resources::LoadString(resources::kStringHintLine1)),
      QString::fromStdString(resources::LoadString(resources::kStringHintLine2))};
  EXPECT_EQ(Rows(), help);
  collector->AddPath(Path("a.jpg"));
  EXPECT_EQ(Rows(), std::vector<QString>{"a.jpg"});
  // 1536 bytes is 1.5 KB, written with a decimal comma.
  EXPECT_EQ(collector->ListView()->Model().RowAt(0).size, "1,5 KB");
  collector->RemoveAll();
  EXPECT_TRUE(Rows().empty());
  // RemoveAll empties both the shown rows and the underlying file list.
  EXPECT_EQ(collector->List().GetCount(), 0u);
}

TEST_F(CollectorPanelTest, RowsAreSortedDescendingAndRemoveSelectedTakesEverySelectedRow) {
  for (const char* name : {"b.jpg", "A.jpg", "d.jpg", "C.jpg"}) MakeFile(name);
  Collector();
  for (const char* name : {"b.jpg", "A.jpg", "d.jpg", "C.jpg"}) collector->AddPath(Path(name));
  // Case is ignored and the order is descending: d, C, b, A.
  EXPECT_EQ(Rows(), (std::vector<QString>{"d.jpg", "C.jpg", "b.jpg", "A.jpg"}));

  panels::CTransferList& list = *collector->ListView();
  auto* selection = list.selectionModel();
  // Selecting rows 0 and 2 picks d.jpg and b.jpg, leaving C.jpg and A.jpg.
  for (int row : {0, 2}) {
    selection->select(list.model()->index(row, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  Panel().Button(platform::kCmdRemoveSelected)->click();
  EXPECT_EQ(Rows(), (std::vector<QString>{"C.jpg", "A.jpg"}));
  EXPECT_EQ(collector->List().GetCount(), 2u);
  EXPECT_EQ(collector->List().Find("b.jpg"), nullptr);

  // Nothing selected: nothing goes.
  list.clearSelection();
  collector->RemoveSelected();
  EXPECT_EQ(collector->List().GetCount(), 2u);
  Panel().Button(platform::kCmdRemoveAll)->click();
  EXPECT_EQ(collector->List().GetCount(), 0u);
}

TEST_F(CollectorPanelTest, PreviewButtonTogglesShowPreviewAndItsCaption) {
  // With preview already on, the button starts with the caption that turns it off.
  owner.control.showPreview = 1;
  Collector();
  widgets::CTipButton* preview = Panel().Button(platform::kCmdTogglePreview);
  EXPECT_EQ(preview->text(), "Vorschau aus");
  for (const auto& [shown, caption] :
       {std::pair{0, "Vorschau an"}, std::pair{1, "Vorschau aus"}, std::pair{0, "Vorschau an"}}) {
    preview->click();
    EXPECT_EQ(owner.control.showPreview, shown);
    EXPECT_EQ(preview->text(), caption);
  }
}

TEST_F(CollectorPanelTest, StatusBoxCountsTotalAndExpectedDuration) {
  // The duration text is derived from the bytes-per-second value, so it is fixed first to keep the
  // expected seconds stable.
  platform::SetBps(platform::kDefaultBps);
  for (const char* name : {"1.bin", "2.bin", "3.bin"}) MakeFile(name, std::string(1000000, 'x'));
  Collector();
  panels::CStatusBox& status = *Panel().StatusBox();
  EXPECT_EQ(status.CountText()->text(), "0 Dateien");
  // Before the first refresh the total is empty; after RemoveAll below it reads "0,0 MB".
  EXPECT_EQ(status.TotalText()->text(), "");
  EXPECT_EQ(status.DurationText()->text(), "0 sec");
  collector->AddPath(Path("1.bin"));
  EXPECT_EQ(status.CountText()->text(), "1 Datei");
  collector->AddPath(Path("2.bin"));
  collector->AddPath(Path("3.bin"));
  EXPECT_EQ(status.CountText()->text(), "3 Dateien");
  // 3,000,000 bytes divided by 1,048,576 is about 2.86, shown with one decimal after a comma.
  EXPECT_EQ(status.TotalText()->text(), "2,8 MB");
  EXPECT_EQ(status.DurationText()->text(), "53 sec");
  platform::SetBps(20000.0f);
  collector->RefreshView();
  // 3,000,000 bytes at 20,000 bytes per second is 150 seconds, written as 2:30 min.
  EXPECT_EQ(status.DurationText()->text(), "2:30 min");
  collector->RemoveAll();
  EXPECT_EQ(status.CountText()->text(), "0 Dateien");
  EXPECT_EQ(status.TotalText()->text(), "0,0 MB");
  EXPECT_EQ(status.DurationText()->text(), "0 sec");
  platform::SetBps(platform::kDefaultBps);
}

TEST_F(CollectorPanelTest, BuiltInBitmapsFillTheSlotsAndABadSkinFileFallsBack) {
  Collector();
  CCollectorPanel& panel = Panel();
  const QImage banner = widgets::BuiltinBitmap(widgets::BitmapId::Banner);
  EXPECT_EQ(panel.SlotBitmap(CollectorSlot::kBanner), banner);
  EXPECT_EQ(panel.SlotBitmap(CollectorSlot::kArrow),
            widgets::BuiltinBitmap(widgets::BitmapId::BandArrow));
  EXPECT_EQ(panel.SlotBitmap(CollectorSlot::kBand),
            widgets::BuiltinBitmap(widgets::BitmapId::Band));

  QImage skin(40, 12, QImage::Format_RGB32);
  skin.fill(Qt::green);
  ASSERT_TRUE(skin.save(QString::fromStdString(Path("1.bmp")), "BMP"));
  // A loadable skin file replaces the banner's built-in bitmap.
  collector->SetPanelBitmap(CollectorSlot::kBanner, Path("1.bmp"));
  EXPECT_EQ(panel.SlotBitmap(CollectorSlot::kBanner).size(), QSize(40, 12));
  // The layout follows the new bitmap's size.
  EXPECT_EQ(panel.FileSelector()->y(), 12);
  MakeFile("broken.bmp", "not a bitmap");
  collector->SetPanelBitmap(CollectorSlot::kBanner, Path("broken.bmp"));
  // A file that does not load puts the built-in bitmap back rather than keeping the previous skin.
  EXPECT_EQ(panel.SlotBitmap(CollectorSlot::kBanner), banner);
}

// A skin file of the standard panel: a palette bitmap of the given size, as the control's
// downloads leave them.
std::string PaletteBitmap(const std::string& folder, int width, int height) {
  // EXPECT_TRUE only records a failure, so the path is returned even when creating or saving
  // fails.
  imaging::CDIB picture;
  EXPECT_TRUE(picture.Create(width, height));
  const std::string path =
      folder + "/good" + std::to_string(width) + "x" + std::to_string(height) + ".bmp";
  EXPECT_TRUE(picture.Save(path));
  return path;
}

// Runs every slot with the Korvo flag off and on, since the flag chooses which built-in bitmap is
// the fallback.
TEST_F(CollectorPanelTest, EachSlotFallsBackToItsBuiltinBitmapAndAsksForItsOwnFile) {
  struct Slot {
    int slot;
    widgets::BitmapId builtin, korvo;
    const char* fileName;
  };
  const Slot cases[] = {
      {CollectorSlot::kBanner, widgets::BitmapId::Banner, widgets::BitmapId::BannerKorvo, "1.bmp"},
      {CollectorSlot::kArrow, widgets::BitmapId::BandArrow, widgets::BitmapId::BandArrowKorvo,
       "2.bmp"},
      {CollectorSlot::kBand, widgets::BitmapId::Band, widgets::BitmapId::BandKorvo, "pfeil.bmp"},
  };
  MakeFile("broken.bmp", "BM but no bitmap");
  const std::string good = PaletteBitmap(folder, 9, 7);
  for (const Slot& slot : cases) {
    SCOPED_TRACE(slot.fileName);
    for (int16_t korvo : {0, 1}) {
      platform::SetIsKorvoUser(korvo);
      owner.refetched.clear();
      Collector();
      CCollectorPanel& panel = Panel();
      const QImage builtin = widgets::BuiltinBitmap(korvo ? slot.korvo : slot.builtin);
      EXPECT_EQ(panel.SlotBitmap(slot.slot), builtin);
      // An empty name keeps the built-in bitmap and asks the owner for nothing.
      collector->SetPanelBitmap(slot.slot, "");
      EXPECT_EQ(panel.SlotBitmap(slot.slot), builtin);
      EXPECT_TRUE(owner.refetched.empty()) << "an empty name fetches nothing";
      // A broken file and a missing file each ask the owner once to fetch the slot's own file name
      // again, which gives the two identical entries checked below.
      collector->SetPanelBitmap(slot.slot, Path("broken.bmp"));
      EXPECT_EQ(panel.SlotBitmap(slot.slot), builtin);
      collector->SetPanelBitmap(slot.slot, Path("missing.bmp"));
      EXPECT_EQ(panel.SlotBitmap(slot.slot), builtin);
      EXPECT_EQ(owner.refetched, (std::vector<std::pair<int, std::string>>{
                                     {slot.slot, slot.fileName}, {slot.slot, slot.fileName}}));
      // A good file loads at its own 9x7 size and asks for nothing more, so the count stays at 2.
      collector->SetPanelBitmap(slot.slot, good);
      EXPECT_EQ(panel.SlotBitmap(slot.slot).size(), QSize(9, 7));
      EXPECT_EQ(owner.refetched.size(), 2u);
    }
  }
  platform::SetIsKorvoUser(0);

  // A box owner that fetches no skin bitmaps: the built-in picture and nobody to ask.
  paneltest::PlainBoxOwner plain;
  // A plain owner fetches no skin bitmaps, so a broken file can only fall back to the built-in
  // banner.
  panels::CFileCollectorBox box(plain, &window);
  box.setGeometry(0, 0, 600, 450);
  box.CreateWindow();
  box.SetPanelBitmap(CollectorSlot::kBanner, Path("broken.bmp"));
  EXPECT_EQ(static_cast<CCollectorPanel*>(box.Panel())->SlotBitmap(CollectorSlot::kBanner),
            widgets::BuiltinBitmap(widgets::BitmapId::Banner));
  box.DestroyWindow();
}

// The owner's skin paths fill the slots by index when the box is built; the broken entry at index
// 2 falls back and is asked for again.
TEST_F(CollectorPanelTest, TheSlotsTakeTheOwnersPathsAndPlaceThePicturesByTheirSizes) {
  MakeFile("broken.bmp", "BM but no bitmap");
  owner.skinPaths = {PaletteBitmap(folder, 40, 20), PaletteBitmap(folder, 12, 16),
                     Path("broken.bmp"), PaletteBitmap(folder, 5, 5)};
  Collector();
  CCollectorPanel& panel = Panel();
  // The band's broken file was asked for again; slot 3 is no picture of this panel.
  EXPECT_EQ(owner.refetched, (std::vector<std::pair<int, std::string>>{{2, "pfeil.bmp"}}));
  EXPECT_EQ(panel.Banner()->geometry(), QRect(0, 0, 40, 20));
  EXPECT_EQ(panel.FileSelector()->y(), 20);
  EXPECT_EQ(panel.SlotBitmap(CollectorSlot::kBand),
            widgets::BuiltinBitmap(widgets::BitmapId::Band));
  EXPECT_EQ(panel.Band()->width(), 600);
  EXPECT_EQ(panel.Band()->height(), 30);
  // The arrow lives inside the band, so its geometry below is relative to the band.
  EXPECT_EQ(panel.Arrow()->parentWidget(), panel.Band());
  // A 12x16 arrow is bottom-aligned in the 30-pixel band at y = 14.
  EXPECT_EQ(panel.Arrow()->geometry(), QRect(0, 30 - 16, 12, 16));

  // A new file for a slot is placed at once; other slots are left alone.
  collector->SetPanelBitmap(CollectorSlot::kArrow, PaletteBitmap(folder, 20, 30));
  // A 30-pixel-tall arrow fills the band from y = 0.
  EXPECT_EQ(panel.Arrow()->geometry(), QRect(0, 0, 20, 30));
  EXPECT_EQ(panel.Banner()->geometry(), QRect(0, 0, 40, 20));
  collector->SetPanelBitmap(CollectorSlot::kBanner, "");
  const QImage banner = widgets::BuiltinBitmap(widgets::BitmapId::Banner);
  EXPECT_EQ(panel.SlotBitmap(CollectorSlot::kBanner), banner);
  EXPECT_EQ(panel.FileSelector()->y(), banner.height());
  // Slot 3 is no slot of this panel, so a broken file there asks for no refetch and the count
  // stays at 1.
  collector->SetPanelBitmap(3, Path("broken.bmp"));
  EXPECT_EQ(owner.refetched.size(), 1u);
}

TEST_F(CollectorPanelTest, HoverMessageTakesTheTipFromTheOtherButtons) {
  Collector();
  CCollectorPanel& panel = Panel();
  // A button showing its tip tells the panel, which takes the tip from every other button.
  for (const auto& shown : panel.Buttons()) {
    shown->ShowTip(true);
    for (const auto& button : panel.Buttons()) {
      EXPECT_EQ(button->IsShown(), button == shown) << button->TipIdentifier();
    }
  }
  // Image index 0 names no button: every tip goes.
  platform::PrivateMessageEvent none(platform::kMsgHover,
                                     static_cast<uintptr_t>(platform::kHoverCode), 0);
  // The message is sent directly, so the panel handles it before sendEvent returns and the check
  // can follow at once.
  QCoreApplication::sendEvent(&panel, &none);
  for (const auto& button : panel.Buttons()) EXPECT_FALSE(button->IsShown());
}

TEST_F(CollectorPanelTest, ConversionSizeReadsThePictureSizeChoiceAndSavesIt) {
  // Size type 2 selects the third entry of the picture-size choice when the box is built.
  platform::SetSizeType(2);
  Collector();
  panels::CStatusBox& status = *Panel().StatusBox();
  EXPECT_EQ(status.PictureSizeChoice()->currentText(), "Max. 640x480");
  EXPECT_EQ(collector->CurrentConversionSize(), "640x480");
  status.PictureSizeChoice()->setCurrentIndex(3);
  EXPECT_EQ(collector->CurrentConversionSize(), "800x600");
  status.PictureSizeChoice()->setCurrentIndex(0);
  // The first entry means no conversion, given as an empty size.
  EXPECT_EQ(collector->CurrentConversionSize(), "");
  status.PictureSizeChoice()->setCurrentIndex(4);
  collector->DestroyWindow();
  // The choice is saved to the size type during teardown, which only finishes once the deferred
  // deletes are delivered.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(platform::SizeType(), 4);
  // The conversion size can still be read after the window is destroyed, and reflects the last
  // choice.
  EXPECT_EQ(collector->CurrentConversionSize(), "1024x768");
  // Resets the process-wide size type for the tests that follow.
  platform::SetSizeType(2);
}

}  // namespace
