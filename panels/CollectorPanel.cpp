/*
 * Builds and lays out the standard control's transfer area. The constructor creates the banner,
 * the titles, the file selector, the band with its arrow, the sorted transfer list, the status box
 * and the buttons. It takes its texts from the owner and the slot bitmaps from the skin owner,
 * falling back to the built-in bitmaps. Layout derives every position from the panel's size and
 * the sizes of the stored slot bitmaps. It does nothing until the constructor sets built_, because
 * SetPanelBitmap calls it while the later widgets do not exist yet. The preview command is handled
 * here; every other command goes to CTransferPanel.
 */
#include "panels/CollectorPanel.h"

#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QResizeEvent>

#include "panels/BoxOwner.h"
#include "panels/FileCollectorBox.h"
#include "panels/FileSelectorBox.h"
#include "panels/PreviewStrip.h"
#include "panels/StatusBox.h"
#include "panels/TransferList.h"
#include "platform/ProcessValues.h"
#include "platform/UploadControl.h"
#include "platform/WindowMessages.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "widgets/BuiltinBitmaps.h"
#include "widgets/DesignFont.h"
#include "widgets/DragTipButton.h"
#include "widgets/OwnerDrawButton.h"
#include "widgets/SkinBitmapOwner.h"

namespace panels {
namespace {

using widgets::BitmapId;

// Per slot: the built-in bitmap (plain, IsKorvoUser) and the file asked of the skin server.
struct SlotSpec {
  BitmapId builtin;
  BitmapId korvo;
  const char* skinFile;
};
// Indexed by slot number, so the rows must follow the values of CollectorSlot: banner 0, arrow 1,
// band 2.
constexpr SlotSpec kSlots[CollectorSlot::kCount] = {
    {BitmapId::Banner, BitmapId::BannerKorvo, "1.bmp"},
    {BitmapId::BandArrow, BitmapId::BandArrowKorvo, "2.bmp"},
    {BitmapId::Band, BitmapId::BandKorvo, "pfeil.bmp"},
};

// Created in this order by the constructor. The preview button's text is replaced right after
// creation to match the ShowPreview property.
constexpr PanelButtonSpec kAddButton{1, "Hinzufügen...", "Ordner durchsuchen",
                                     platform::kCmdAddFiles, true};
constexpr PanelButtonSpec kUploadButton{2, "Hochladen", "Dateien hochladen", platform::kCmdUpload,
                                        true};
constexpr PanelButtonSpec kRemoveButton{3, "Entfernen", "Dateien entfernen",
                                        platform::kCmdRemoveSelected, true};
constexpr PanelButtonSpec kRemoveAllButton{4, "Alle entfernen", "Alle Dateien entfernen",
                                           platform::kCmdRemoveAll, true};
constexpr PanelButtonSpec kPreviewButton{5, "Vorschau an", "Vorschau anzeigen",
                                         platform::kCmdTogglePreview, false};
// While the preview shows (ShowPreview not 0), the button reads kPreviewOff; otherwise it reads
// kPreviewOn.
constexpr char kPreviewOn[] = "Vorschau an";
constexpr char kPreviewOff[] = "Vorschau aus";

// The arithmetic of the layout.
constexpr int kBandHeight = 30;
// Of these 80 pixels, the status box takes the first 50 and the button row the last 22.
constexpr int kBottomReserve = 80;  // status box and buttons below the transfer list
constexpr int kSelectorSharePercent = 33;
constexpr int kTitleGap = 5;
constexpr int kStatusBoxHeight = 50;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 20;
constexpr int kButtonRowFromBottom = 22;
constexpr int kNameColumnPercent = 80;
// Indexed in the order of the commands array in Layout. The upload button is not listed because it
// is placed against the right edge.
constexpr int kButtonX[] = {0, 105, 210, 325};  // add, remove, remove all, preview

// The initial column widths, before the first layout.
constexpr int kNameColumnWidth = 250;
constexpr int kSizeColumnWidth = 50;

// Shared by the banner, the band, the arrow and both titles, each tagged with the static window
// id.
QLabel* MakeStatic(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName("Static");
  label->setProperty(widgets::kChildIdProperty, kStaticWindowId);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

QLabel* MakeTitle(const std::string& text, QWidget* parent) {
  QLabel* title = MakeStatic(parent);
  title->setText(QString::fromStdString(text));
  title->setFont(widgets::MakeDesignFont(widgets::kBoldFont));
  title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return title;
}

// The pixel width of the label's current text in its own font, used to size the title labels.
int TextWidth(const QLabel* label) { return label->fontMetrics().horizontalAdvance(label->text()); }

}  // namespace

CCollectorPanel::CCollectorPanel(CFileCollectorBox& box, IBoxOwner& owner, QWidget* parent)
    : CTransferPanel(box, owner, parent) {
  platform::IUploadControl& control = owner.Control();
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  setPalette(colours);
  setAutoFillBackground(true);
  dropGuard_.Register(this);

  widgets::ISkinBitmapOwner* skins = SkinOwner();
  // An empty name, when there is no skin owner or it has fewer bitmaps than the slot number, makes
  // SetPanelBitmap use the built-in bitmap.
  auto skinName = [skins](int slot) {
    return skins && skins->SkinBitmapCount() > slot ? skins->SkinBitmapPath(slot) : std::string();
  };

  banner_ = MakeStatic(this);
  // Layout is still blocked here (built_ is false), so setting bitmaps before the other widgets
  // exist lays out nothing.
  SetPanelBitmap(CollectorSlot::kBanner, skinName(CollectorSlot::kBanner));
  workspaceTitle_ = MakeTitle(owner.WorkspaceSectionTitle(), this);
  selector_ = new CFileSelectorBox(box, control, this);
  band_ = MakeStatic(this);
  band_->setAlignment(Qt::AlignCenter);
  SetPanelBitmap(CollectorSlot::kBand, skinName(CollectorSlot::kBand));
  // The arrow is a child of the band, so its geometry in Layout is relative to the band, not to
  // the panel.
  arrow_ = MakeStatic(band_);
  SetPanelBitmap(CollectorSlot::kArrow, skinName(CollectorSlot::kArrow));
  uploadTitle_ = MakeTitle(owner.UploadSectionTitle(), this);

  list_ = new CTransferList(&box, TransferListBehaviour::AddOnly, 2, true, this);
  list_->setFont(widgets::MakeDesignFont(widgets::kNormalFont));
  CTransferListModel& model = list_->Model();
  model.SetHeader(0, QString::fromStdString(resources::LoadString(resources::kStringColumnName)),
                  Qt::AlignLeft);
  model.SetHeader(1, QString::fromStdString(resources::LoadString(resources::kStringColumnSize)),
                  Qt::AlignRight);
  list_->setColumnWidth(0, kNameColumnWidth);
  list_->setColumnWidth(1, kSizeColumnWidth);
  // The greeting stays until the first refresh; the descending order keeps it in this order.
  for (int id : {resources::kStringHintLine1, resources::kStringHintLine2}) {
    const QString text = QString::fromStdString(resources::LoadString(id));
    model.InsertRow(model.RowCountOf(), {text, QString(), text.toStdString()});
  }

  status_ = new CStatusBox(control, this);
  status_->setFont(widgets::MakeDesignFont(widgets::kNormalFont));

  const QBrush white(Qt::white);
  for (const PanelButtonSpec& spec :
       {kAddButton, kUploadButton, kRemoveButton, kRemoveAllButton, kPreviewButton}) {
    MakeButton(spec, white);
  }
  // The list takes the control's DirectoryMode before its first refresh.
  box.List().SetDirectoryMode(control.DirectoryMode());
  Button(platform::kCmdTogglePreview)
      ->SetText(QString::fromUtf8(control.ShowPreview() != 0 ? kPreviewOff : kPreviewOn));
  // Only now do all the widgets exist, so this first Layout places them all.
  built_ = true;
  Layout();
}

void CCollectorPanel::OnCommand(int id) {
  if (id == platform::kCmdTogglePreview) {
    // Handled here because the panel owns the button text and the selector that must learn of the
    // change.
    TogglePreview();
    return;
  }
  CTransferPanel::OnCommand(id);
}

void CCollectorPanel::Refreshed(uint32_t count, uint32_t totalBytes, int seconds) {
  status_->Update(count, totalBytes, seconds);
}

// Any slot other than 0, 1 or 2 gives null, so SetPanelBitmap returns before it indexes kSlots
// with it.
QLabel* CCollectorPanel::SlotWindow(int slot) const {
  switch (slot) {
    case CollectorSlot::kBanner:
      return banner_;
    case CollectorSlot::kArrow:
      return arrow_;
    case CollectorSlot::kBand:
      return band_;
    default:
      return nullptr;
  }
}

void CCollectorPanel::SetPanelBitmap(int slot, const std::string& fileName) {
  QLabel* window = SlotWindow(slot);
  if (!window) return;
  const SlotSpec& spec = kSlots[slot];
  QImage bitmap;
  if (!fileName.empty()) {
    bitmap.load(QString::fromStdString(fileName));
    // A named file that fails to load makes the skin owner fetch the slot's file again; the
    // built-in bitmap stands in for now.
    if (bitmap.isNull()) {
      if (widgets::ISkinBitmapOwner* skins = SkinOwner()) {
        skins->RefetchSkinBitmap(slot, spec.skinFile);
      }
    }
  }
  if (bitmap.isNull()) {
    // The plain or the alternative built-in bitmap, chosen by IsKorvoUser.
    bitmap = widgets::BuiltinBitmap(platform::IsKorvoUser() != 0 ? spec.korvo : spec.builtin);
  }
  // Stored because Layout sizes the banner and the arrow from these images, not from the labels.
  bitmaps_[static_cast<size_t>(slot)] = bitmap;
  window->setPixmap(QPixmap::fromImage(bitmap));
  Layout();
}

std::string CCollectorPanel::CurrentConversionSize() const {
  return status_->CurrentConversionSize();
}

void CCollectorPanel::SyncStatusRows() { status_->SyncRows(); }

void CCollectorPanel::TogglePreview() {
  platform::IUploadControl& control = owner_.Control();
  // Any nonzero value counts as shown and becomes 0; 0 becomes 1. The property is written through
  // the owner, not set directly on the control.
  const int16_t show = control.ShowPreview() == 0 ? 1 : 0;
  owner_.SetShowPreview(show);
  Button(platform::kCmdTogglePreview)->SetText(QString::fromUtf8(show ? kPreviewOff : kPreviewOn));
  selector_->ShowPreviewChanged();
}

void CCollectorPanel::RefreshPreview() { selector_->RefreshPreview(kPreviewReloadInset, 0, 1); }

void CCollectorPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

// Example for a 400 x 500 panel with a banner 40 high: the band starts at 255, the selector fills
// 40 to 255, the list 286 to 420, the status box 420 to 470, the buttons 478 to 498, and the list
// columns are 320 and 80.
void CCollectorPanel::Layout() {
  if (!built_) return;
  const int width = this->width();
  const int height = this->height();
  const QSize banner = bitmaps_[CollectorSlot::kBanner].size();
  const QSize arrow = bitmaps_[CollectorSlot::kArrow].size();

  banner_->setGeometry(0, 0, banner.width(), banner.height());
  // Placed 5 pixels right of the banner, as tall as the banner, with 5 pixels of slack beyond its
  // text.
  workspaceTitle_->setGeometry(banner.width() + kTitleGap, 2,
                               TextWidth(workspaceTitle_) + kTitleGap, banner.height());
  // The selector gets what is left above the band once the list's 33 percent and the 80-pixel
  // bottom reserve are taken: for a height of 500, 500 - 165 - 80 = 255.
  const int bandTop = height - (kSelectorSharePercent * height) / 100 - kBottomReserve;
  selector_->setGeometry(0, banner.height(), width, bandTop - banner.height());
  band_->setGeometry(0, bandTop + 1, width, kBandHeight);
  // Bottom-aligned inside the 30-pixel band, in the band's coordinates.
  arrow_->setGeometry(0, kBandHeight - arrow.height(), arrow.width(), arrow.height());
  // The arrow's top in panel coordinates is bandTop + 31 - arrow height, so the title starts 2
  // pixels below it.
  uploadTitle_->setGeometry(arrow.width() + kTitleGap, bandTop + 33 - arrow.height(),
                            TextWidth(uploadTitle_), arrow.height());
  const int listTop = bandTop + kBandHeight + 1;
  list_->setGeometry(0, listTop, width, height - kBottomReserve - listTop);
  const int nameWidth = (kNameColumnPercent * width) / 100;
  list_->setColumnWidth(0, nameWidth);
  // The size column takes exactly the rest of the width, so the two columns always add up to the
  // panel width.
  list_->setColumnWidth(1, width - nameWidth);
  list_->ApplyColumnRule();
  status_->setGeometry(0, height - kBottomReserve, width, kStatusBoxHeight);

  const int buttonY = height - kButtonRowFromBottom;
  const int commands[] = {platform::kCmdAddFiles, platform::kCmdRemoveSelected,
                          platform::kCmdRemoveAll, platform::kCmdTogglePreview};
  for (size_t i = 0; i < std::size(commands); ++i) {
    // A missing button is skipped, not placed.
    if (auto* button = Button(commands[i])) {
      button->setGeometry(kButtonX[i], buttonY, kButtonWidth, kButtonHeight);
    }
  }
  if (auto* upload = Button(platform::kCmdUpload)) {
    // Right-aligned with no margin: for a width of 400 it spans 300 to 400.
    upload->setGeometry(width - kButtonWidth, buttonY, kButtonWidth, kButtonHeight);
  }
}

}  // namespace panels
