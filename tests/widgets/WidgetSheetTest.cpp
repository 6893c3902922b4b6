// Writes a sheet of every widget in every state to a PNG under the build folder, for a person
// to look at (the test checks only that the sheet was written and holds every cell).
#include <gtest/gtest.h>

#include <QPainter>
#include <QStyleFactory>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ProcessValues.h"
#include "tests/widgets/WidgetFixture.h"
#include "widgets/BuiltinBitmaps.h"
#include "widgets/CaptionLabel.h"
#include "widgets/DesignFont.h"
#include "widgets/DragTipButton.h"
#include "widgets/GradientProgress.h"
#include "widgets/SplitBar.h"
#include "widgets/TrackingTip.h"

namespace {

using widgets::ButtonStyle;
using widgets::COwnerDrawButton;
using widgets::DrawRequest;

// One captioned picture on the sheet: the caption is drawn above the picture, and the wider of the
// two sets the cell's width.
struct Cell {
  QString caption;
  QImage picture;
};
struct Row {
  QString title;
  std::vector<Cell> cells;
};

// Button cells are drawn into images of this fixed size, so every button cell has the same
// footprint on the sheet.
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 24;
// Cells start at this x, and row titles wrap within it less the left gap.
constexpr int kTitleWidth = 170;
// Captions are drawn with their baseline 10 pixels into this band.
constexpr int kCaptionHeight = 14;
constexpr int kGap = 8;

// How one button state is set up and requested.
struct ButtonState {
  const char* name;
  bool pressed = false;
  bool focused = false;
  bool disabled = false;
  bool hover = false;
  bool isDefault = false;
  bool flat = false;
  bool flatFocus = false;
};

// Fields left out of an initialiser stay false, so position matters: pressed, focused, disabled,
// hover, default, flat, flat focus. Pressed states also set hover, since a press comes with the
// pointer over the button. The cell count at the end relies on there being eleven states.
const ButtonState kStates[] = {
    {"normal"},
    {"hover", false, false, false, true},
    {"pressed", true, false, false, true},
    {"focused", false, true},
    {"focused pressed", true, true, false, true},
    {"disabled", false, false, true},
    {"default", false, false, false, false, true},
    {"flat", false, false, false, false, false, true},
    {"flat hover", false, false, false, true, false, true},
    {"flat pressed", true, false, false, true, false, true},
    {"flat focus pressed", true, true, false, true, false, true, true},
};

// Sets the style flags, then draws through DrawItem with the pressed, focused and disabled flags
// passed directly, so those states need no real focus or press. The same button is reused for
// every state, so hover is cancelled first and re-entered by a move to (5, 5) only when the state
// asks for it. Without the cancel, hover from an earlier cell would carry into later ones.
QImage DrawButton(COwnerDrawButton& button, const ButtonState& state) {
  button.SetButtonStyle(state.isDefault ? ButtonStyle::DefaultPush : ButtonStyle::Push);
  button.SetFlat(state.flat);
  button.SetFlatFocus(state.flatFocus);
  button.CancelHover();
  if (state.hover) widgettest::SendMouse(button, QEvent::MouseMove, {5, 5});
  QImage image(kButtonWidth, kButtonHeight, QImage::Format_ARGB32);
  // A new QImage holds uninitialised data, so it is filled before the button is drawn over it.
  image.fill(Qt::white);
  QPainter painter(&image);
  button.DrawItem(painter, DrawRequest{image.rect(), state.pressed, state.focused, state.disabled});
  return image;
}

Row ButtonRow(const QString& title, COwnerDrawButton& button) {
  Row row{title, {}};
  // Resizing before any state is drawn keeps the hover point (5, 5) inside the button.
  button.resize(kButtonWidth, kButtonHeight);
  for (const ButtonState& state : kStates) {
    row.cells.push_back({QString::fromLatin1(state.name), DrawButton(button, state)});
  }
  return row;
}

QImage Grab(QWidget& widget) { return widget.grab().toImage(); }

TEST(WidgetSheetTest, EveryWidgetInEveryStateGoesOnOneSheet) {
  std::vector<Row> rows;
  QWidget window;
  window.resize(600, 400);
  const QFont buttonFont = widgets::MakeDesignFont(widgets::kNormalFont);

  COwnerDrawButton owner(&window);
  owner.setFont(buttonFont);
  owner.SetText(QStringLiteral("Hinzufügen..."));
  rows.push_back(ButtonRow(QStringLiteral("COwnerDrawButton"), owner));

  // The styles are owned here and must outlive the libraries and buttons that point at them;
  // missingLibrary has no style and gives the no-library row.
  std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  std::unique_ptr<QStyle> classic(QStyleFactory::create(QStringLiteral("Windows")));
  const widgets::CThemeLibrary themedLibrary(fusion.get());
  const widgets::CThemeLibrary classicLibrary(classic.get());
  const widgets::CThemeLibrary missingLibrary(nullptr);
  struct ThemedCase {
    const char* title;
    const widgets::CThemeLibrary* library;
    bool toolbar;
  } themedCases[] = {{"CThemedButton (Fusion)", &themedLibrary, false},
                     {"CThemedButton toolbar", &themedLibrary, true},
                     {"CThemedButton (Windows)", &classicLibrary, false},
                     {"CThemedButton no library", &missingLibrary, false}};
  for (const ThemedCase& c : themedCases) {
    // A fresh button for each case, destroyed at the end of the iteration once its row has been
    // captured as images.
    widgets::CThemedButton button(&window);
    button.setFont(buttonFont);
    button.SetText(QStringLiteral("Hochladen"));
    button.SetThemeLibrary(c.library);
    button.SetToolbarStyle(c.toolbar);
    button.SetBackgroundBrush(QBrush(Qt::white));
    rows.push_back(ButtonRow(QString::fromLatin1(c.title), button));
  }

  {
    Row row{QStringLiteral("CTipButton / drop zone"), {}};
    widgets::CTipButton tip(&window);
    tip.setFont(buttonFont);
    tip.SetText(QStringLiteral("Entfernen"));
    tip.SetThemeLibrary(&themedLibrary);
    tip.resize(kButtonWidth, kButtonHeight);
    row.cells.push_back({QStringLiteral("tip normal"), DrawButton(tip, kStates[0])});
    row.cells.push_back({QStringLiteral("tip hover"), DrawButton(tip, kStates[1])});
    // The background colour and the Korvo flag are process-wide values. The colour is saved here
    // and put back after the loop, while the flag is set back to 0.
    const uint32_t saved = platform::BackgroundColor();
    struct Zone {
      const char* name;
      uint32_t background;
      int16_t korvo;
      bool pressed;
    } zones[] = {{"drop zone", platform::kDefaultBackground, 0, false},
                 {"drop zone Korvo", platform::kKorvoBackground, 1, false},
                 {"drop zone pressed", platform::kDefaultBackground, 0, true}};
    for (const Zone& zone : zones) {
      platform::SetBackgroundColor(zone.background);
      platform::SetIsKorvoUser(zone.korvo);
      // Constructed after this zone's process values are set.
      widgets::CDragTipButton drop(&window);
      drop.SetChildId(widgets::kDropZoneButtonId);
      drop.SetStripText(widgets::MakeDesignFont(QStringLiteral("Verdana"), -11, 400),
                        QStringLiteral("Ziehen Sie mit der Maus..."));
      drop.setGeometry(0, 0, 285, 24);
      drop.show();
      // The pressed zone receives a real left press as well as the pressed flag in the draw
      // request.
      if (zone.pressed) {
        widgettest::SendMouse(drop, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton,
                              Qt::LeftButton);
      }
      QImage image(drop.size(), QImage::Format_ARGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      drop.DrawItem(painter, DrawRequest{image.rect(), zone.pressed, false, false});
      // Ended so that the drawing is complete before the image is copied into the cell.
      painter.end();
      row.cells.push_back({QString::fromLatin1(zone.name), image});
    }
    platform::SetBackgroundColor(saved);
    platform::SetIsKorvoUser(0);
    widgets::CTrackingTip tooltip;
    tooltip.Activate(true, QStringLiteral("Alle Dateien entfernen"));
    row.cells.push_back({QStringLiteral("tooltip"), Grab(tooltip)});
    rows.push_back(row);
  }

  {
    Row row{QStringLiteral("CCaptionLabel / CSplitBar"), {}};
    widgets::CCaptionLabel label(QStringLiteral("Ordner"));
    label.resize(120, 18);
    row.cells.push_back({QStringLiteral("caption label"), Grab(label)});
    QWidget parent;
    parent.resize(200, 60);
    widgets::CSplitBar bar(&parent);
    // The bar is a child of a 200 × 60 panel, spanning its full height at the split bar's own
    // width.
    bar.setGeometry(0, 0, widgets::kSplitBarWidth, 60);
    row.cells.push_back({QStringLiteral("split bar"), Grab(bar)});
    rows.push_back(row);
  }

  {
    Row row{QStringLiteral("GradientProgress"), {}};
    struct Bar {
      const char* name;
      int position;
      const char* total;
      QColor start, end;
    } bars[] = {{"0 %", 0, "", Qt::red, Qt::blue},
                {"25 %", 25, "", Qt::red, Qt::blue},
                {"50 %", 50, "", Qt::red, Qt::blue},
                {"75 % von", 75, "12,3 MB", QColor(0, 0, 128), QColor(90, 140, 230)},
                {"100 %", 100, "", QColor(0, 0, 128), QColor(90, 140, 230)},
                {"equal colours", 60, "", QColor(0, 90, 0), QColor(0, 90, 0)}};
    for (const Bar& b : bars) {
      widgets::GradientProgress progress;
      progress.resize(200, 16);
      progress.SetStartColor(b.start);
      progress.SetEndColor(b.end);
      progress.SetShowText(true);
      progress.SetTotalText(QString::fromUtf8(b.total));
      progress.SetPos(b.position);
      row.cells.push_back({QString::fromLatin1(b.name), Grab(progress)});
    }
    rows.push_back(row);
  }

  {
    Row row{QStringLiteral("Built-in bitmaps"), {}};
    for (widgets::BitmapId id : widgets::kAllBitmaps) {
      QImage image = widgets::BuiltinBitmap(id);
      // Wider bitmaps are cut to their first 300 columns to keep the sheet's width bounded, and
      // each caption is the bitmap's numeric id.
      if (image.width() > 300) image = image.copy(0, 0, 300, image.height());
      row.cells.push_back({QString::number(static_cast<int>(id)), image});
    }
    rows.push_back(row);
  }

  // Lay the rows out: a title column, then each cell's caption above its picture.
  const QFont captionFont = widgets::MakeDesignFont(QStringLiteral("Verdana"), -10, 400);
  // The first pass measures each row. Its width is the title column plus, for each cell, the wider
  // of picture and caption and a gap. Its height is the tallest picture plus the caption band and
  // a gap. For example, eleven 100-pixel button cells with narrower captions give 170 + 11 × 108 =
  // 1358 wide and 24 + 14 + 8 = 46 high. The sheet height starts with a top gap.
  int sheetWidth = 0, sheetHeight = kGap;
  std::vector<int> rowHeights;
  for (const Row& row : rows) {
    int width = kTitleWidth, height = 0;
    for (const Cell& cell : row.cells) {
      width += std::max(cell.picture.width(),
                        QFontMetrics(captionFont).horizontalAdvance(cell.caption)) +
               kGap;
      height = std::max(height, cell.picture.height());
    }
    sheetWidth = std::max(sheetWidth, width);
    rowHeights.push_back(height + kCaptionHeight + kGap);
    sheetHeight += rowHeights.back();
  }
  // The extra gap leaves a right margin after the widest row.
  QImage sheet(sheetWidth + kGap, sheetHeight, QImage::Format_RGB32);
  sheet.fill(QColor(236, 236, 236));
  QPainter painter(&sheet);
  int y = kGap;
  int cells = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    painter.setPen(Qt::black);
    painter.setFont(widgets::MakeDesignFont(widgets::kBoldFont));
    painter.drawText(QRect(kGap, y, kTitleWidth - kGap, rowHeights[r]),
                     Qt::AlignTop | Qt::TextWordWrap, rows[r].title);
    int x = kTitleWidth;
    painter.setFont(captionFont);
    for (const Cell& cell : rows[r].cells) {
      painter.setPen(QColor(60, 60, 60));
      painter.drawText(QPoint(x, y + 10), cell.caption);
      painter.drawImage(x, y + kCaptionHeight, cell.picture);
      // Advances by the same measure as the first pass, so every cell lands inside the computed
      // width.
      x += std::max(cell.picture.width(),
                    QFontMetrics(captionFont).horizontalAdvance(cell.caption)) +
           kGap;
      ++cells;
    }
    y += rowHeights[r];
  }
  painter.end();
  ASSERT_TRUE(sheet.save(QStringLiteral(UPLOAD_WIDGET_SHEET), "PNG")) << UPLOAD_WIDGET_SHEET;
  // Reading the file back checks that it decodes to an image of the sheet's size.
  const QImage written(QStringLiteral(UPLOAD_WIDGET_SHEET));
  EXPECT_EQ(written.size(), sheet.size());
  // Five button rows of eleven states; then the tip row's two tip cells, three drop zones and one
  // tooltip; then the caption and split bar, six progress bars and nine built-in bitmaps.
  EXPECT_EQ(cells, 5 * 11 + 6 + 2 + 6 + 9);
}

}  // namespace
