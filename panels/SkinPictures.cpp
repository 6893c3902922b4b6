/*
 * Loads the standard panel's skinnable pictures and lays them out. LoadSkinPicture turns a skin
 * file into an image or falls back to a built-in bitmap. CSkinPicture shows one slot's image.
 * CSkinPictures creates two PlacingRow widgets under the caller's parent, and the resize callbacks
 * of both rows run LayOut, which places pictures and titles from the current image sizes. The
 * callbacks capture this, so the destructor clears them while the rows live on with their parent.
 */
#include "panels/SkinPictures.h"

#include <QFontMetrics>
#include <QPixmap>
#include <QResizeEvent>
#include <functional>
#include <utility>

#include "imaging/DIB.h"
#include "imaging/qt/DIBPainter.h"
#include "platform/ProcessValues.h"
#include "widgets/DesignFont.h"
#include "widgets/OwnerDrawButton.h"
#include "widgets/SkinBitmapOwner.h"
#include "widgets/TipButton.h"

namespace panels {
namespace {

// The static windows of the panel carry child identifier 65535.
constexpr int kStaticId = 65535;

// A row that places its children itself whenever its size changes.
class PlacingRow : public QWidget {
 public:
  explicit PlacingRow(QWidget* parent) : QWidget(parent) {}
  std::function<void()> place;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // place is empty until CSkinPictures sets it and again after its destructor clears it, so a
    // resize then places nothing.
    if (place) place();
  }
};

QLabel* MakeTitle(const QString& text, QWidget* parent) {
  auto* title = new QLabel(text, parent);
  title->setFont(widgets::MakeDesignFont(widgets::kBoldFont));
  title->setProperty("childId", kStaticId);
  title->setAttribute(Qt::WA_TranslucentBackground);
  return title;
}

// Width in pixels of the label's text in its own font, so a title gets the room its text needs.
int TextWidth(const QLabel& label) {
  return QFontMetrics(label.font()).horizontalAdvance(label.text());
}

}  // namespace

QImage LoadSkinPicture(const SkinSlot& slot, const std::string& fileName,
                       widgets::ISkinBitmapOwner* owner) {
  if (!fileName.empty()) {
    imaging::CDIB file;
    QImage loaded;
    // A file that is missing or fails to convert leaves loaded null and falls through to the
    // refetch.
    if (file.Load(fileName)) loaded = imaging::ToQImage(file);
    if (!loaded.isNull()) return loaded;
    // The refetch only asks for the file; this call still returns the built-in bitmap below.
    if (owner) owner->RefetchSkinBitmap(slot.slot, slot.fileName);
  }
  // Chosen on each call, so a change of IsKorvoUser shows at the next load.
  return widgets::BuiltinBitmap(platform::IsKorvoUser() != 0 ? slot.builtinKorvo : slot.builtin);
}

CSkinPicture::CSkinPicture(const SkinSlot& slot, widgets::ISkinBitmapOwner* owner, QWidget* parent)
    : QLabel(parent), slot_(slot), owner_(owner) {
  setProperty("childId", kStaticId);
  setAttribute(Qt::WA_TranslucentBackground);
}

void CSkinPicture::SetPanelBitmap(const std::string& fileName) {
  picture_ = LoadSkinPicture(slot_, fileName, owner_);
  setPixmap(QPixmap::fromImage(picture_));
  // The label takes the image's natural size; LayOut later overrides this for the band picture,
  // which it stretches to the band's width.
  resize(picture_.size());
}

CSkinPictures::CSkinPictures(widgets::ISkinBitmapOwner* owner, const QString& workspaceTitle,
                             const QString& uploadTitle, QWidget* parent) {
  // Both rows go to the caller's parent, which owns them; this object keeps only guarded pointers
  // to them.
  auto* bannerRow = new PlacingRow(parent);
  bannerRow->setObjectName("SkinBannerRow");
  banner_ = new CSkinPicture(kBannerSlot, owner, bannerRow);
  banner_->setObjectName("SkinBanner");
  workspaceTitle_ = MakeTitle(workspaceTitle, bannerRow);

  auto* band = new PlacingRow(parent);
  band->setObjectName("SkinBand");
  band->setFixedHeight(kBandHeight);
  bandPicture_ = new CSkinPicture(kBandSlot, owner, band);
  bandPicture_->setObjectName("SkinBandPicture");
  bandPicture_->setAlignment(Qt::AlignCenter);
  // The arrow is a child of the band picture, so its coordinates in LayOut are relative to that
  // picture, which sits at the band's origin.
  arrow_ = new CSkinPicture(kBandArrowSlot, owner, bandPicture_);
  arrow_->setObjectName("SkinBandArrow");
  uploadTitle_ = MakeTitle(uploadTitle, band);

  bannerRow_ = bannerRow;
  band_ = band;
  // Set only after bannerRow_ and band_ are stored, because LayOut returns early while either is
  // null.
  bannerRow->place = [this] { LayOut(); };
  band->place = [this] { LayOut(); };

  // A path exists only for slots below SkinBitmapCount; a null owner or a shorter list gives an
  // empty name, and LoadSkinPicture then shows the built-in bitmap without a refetch.
  const auto pathOf = [owner](int slot) {
    return owner && owner->SkinBitmapCount() > slot ? owner->SkinBitmapPath(slot) : std::string();
  };
  // Banner, band picture, arrow: the slots are filled in the order 0, 2, 1.
  for (CSkinPicture* picture : {banner_, bandPicture_, arrow_}) {
    picture->SetPanelBitmap(pathOf(picture->Slot()));
  }
  LayOut();
}

CSkinPictures::~CSkinPictures() {
  for (QWidget* row : {bannerRow_.data(), band_.data()}) {
    // The rows outlive this object under their parent; clearing place keeps a later resize from
    // calling LayOut on a destroyed object, and the QPointers skip rows already deleted.
    if (row) static_cast<PlacingRow*>(row)->place = nullptr;
  }
}

void CSkinPictures::SetPanelBitmap(int slot, const std::string& fileName) {
  // Each matching picture is reloaded; a slot none of them carries changes nothing but still
  // re-runs LayOut.
  for (CSkinPicture* picture : {banner_, arrow_, bandPicture_}) {
    if (picture->Slot() == slot) picture->SetPanelBitmap(fileName);
  }
  LayOut();
}

void CSkinPictures::LayOut() {
  if (!bannerRow_ || !band_) return;
  const QSize banner = banner_->Picture().size();
  bannerRow_->setFixedHeight(banner.height());
  banner_->setGeometry(0, 0, banner.width(), banner.height());
  // The title starts 5 pixels right of the banner and 2 down, 5 pixels wider than its text; a
  // 200x40 banner puts it at x 205 with height 40.
  workspaceTitle_->setGeometry(banner.width() + 5, 2, TextWidth(*workspaceTitle_) + 5,
                               banner.height());

  const QSize arrow = arrow_->Picture().size();
  bandPicture_->setGeometry(0, 0, band_->width(), kBandHeight);
  // The arrow is pinned to the band's bottom left: a 20-pixel-high arrow starts at y 10 of the
  // 30-pixel band.
  arrow_->setGeometry(0, kBandHeight - arrow.height(), arrow.width(), arrow.height());
  // The upload title starts 5 pixels right of the arrow and 2 below its top; with that 20-pixel
  // arrow it sits at y 12.
  uploadTitle_->setGeometry(arrow.width() + 5, kBandHeight + 2 - arrow.height(),
                            TextWidth(*uploadTitle_), arrow.height());
}

widgets::CTipButton* MakeDropZoneStrip(widgets::ISkinBitmapOwner* owner, const QString& text,
                                       QWidget* parent) {
  auto* strip = new widgets::CTipButton(parent);
  strip->setObjectName("CTipButton");
  strip->SetChildId(widgets::kDropZoneButtonId);
  strip->SetStripText(std::nullopt, text);
  strip->SetHoverNotify(parent, owner);
  return strip;
}

}  // namespace panels
