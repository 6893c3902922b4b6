#pragma once

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <string>

#include "widgets/BuiltinBitmaps.h"

namespace widgets {
class ISkinBitmapOwner;
class CTipButton;
}  // namespace widgets

namespace panels {

// A picture of the standard panel that a skin can replace: its slot, its built-in bitmaps
// (normal and for IsKorvoUser) and the file asked of the skin server when a skin file of it
// cannot be loaded.
struct SkinSlot {
  int slot;
  widgets::BitmapId builtin;
  widgets::BitmapId builtinKorvo;
  const char* fileName;
};
inline constexpr SkinSlot kBannerSlot{0, widgets::BitmapId::Banner, widgets::BitmapId::BannerKorvo,
                                      "1.bmp"};
inline constexpr SkinSlot kBandArrowSlot{1, widgets::BitmapId::BandArrow,
                                         widgets::BitmapId::BandArrowKorvo, "2.bmp"};
inline constexpr SkinSlot kBandSlot{2, widgets::BitmapId::Band, widgets::BitmapId::BandKorvo,
                                    "pfeil.bmp"};

// The picture of a slot for a file: the file when it loads as a bitmap (natural size); else the
// built-in bitmap for the current IsKorvoUser, and, when the file was named and `owner` is known,
// the owner is asked to fetch the slot's file again. An empty name fetches nothing.
QImage LoadSkinPicture(const SkinSlot& slot, const std::string& fileName,
                       widgets::ISkinBitmapOwner* owner);

// A static window of bitmap style showing one slot's picture at its natural size.
class CSkinPicture : public QLabel {
  Q_OBJECT

 public:
  CSkinPicture(const SkinSlot& slot, widgets::ISkinBitmapOwner* owner, QWidget* parent);
  // The picture is replaced by the file's (or the built-in one, see LoadSkinPicture).
  void SetPanelBitmap(const std::string& fileName);
  const QImage& Picture() const { return picture_; }
  int Slot() const { return slot_.slot; }

 private:
  SkinSlot slot_;
  widgets::ISkinBitmapOwner* owner_;
  QImage picture_;
};

// The skin pictures of the standard panel: the banner row at the top (banner, slot 0, and the
// workspace title beside it) and the band between the file selector and the transfer list (the
// band picture, slot 2, centred over the band's width; the arrow, slot 1, at its bottom left;
// the upload title beside the arrow). The slots are filled from the owner's paths in the order
// 0, 2, 1.
class CSkinPictures {
 public:
  CSkinPictures(widgets::ISkinBitmapOwner* owner, const QString& workspaceTitle,
                const QString& uploadTitle, QWidget* parent);
  // The rows stay with their parent; they no longer place their children.
  ~CSkinPictures();
  CSkinPictures(const CSkinPictures&) = delete;
  CSkinPictures& operator=(const CSkinPictures&) = delete;
  QWidget* BannerRow() const { return bannerRow_; }
  QWidget* Band() const { return band_; }
  // Slots 0 to 2; other slots are ignored.
  void SetPanelBitmap(int slot, const std::string& fileName);
  // The band's height.
  static constexpr int kBandHeight = 30;

 private:
  void LayOut();

  QPointer<QWidget> bannerRow_;
  QPointer<QWidget> band_;
  CSkinPicture* banner_ = nullptr;
  CSkinPicture* bandPicture_ = nullptr;
  CSkinPicture* arrow_ = nullptr;
  QLabel* workspaceTitle_ = nullptr;
  QLabel* uploadTitle_ = nullptr;
};

// The drop-zone strip: a tip button with child identifier 1061 whose slot 3 shows the arrow.
// Its arrow is taken from the owner's slot-3 path at once.
widgets::CTipButton* MakeDropZoneStrip(widgets::ISkinBitmapOwner* owner, const QString& text,
                                       QWidget* parent);

}  // namespace panels
