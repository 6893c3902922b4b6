#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "imaging/DIB.h"
#include "widgets/DesignFont.h"

namespace platform {
class IUploadControl;
}
namespace imaging {
class PreviewState;
}

namespace panels {

// How far the file list moves right to make room for the preview strip.
inline constexpr int kPreviewStripWidth = 80;
// The header picture's height over its width (46 / 117).
inline constexpr double kPreviewHeaderRatio = 0.3931623931623932;
// The folder label's font and the font of the file and size labels.
inline constexpr widgets::FontSpec kPreviewTitleFont{"Verdana", 12, 600};
inline constexpr widgets::FontSpec kPreviewTextFont{"Verdana", 12, 400};
// Where the strip's labels and thumbnail sit, from the list's top.
inline constexpr int kPreviewFolderLabelY = 30;
inline constexpr int kPreviewFileLabelY = 43;
inline constexpr int kPreviewPictureY = 59;
inline constexpr int kPreviewSizeLabelYBelowPicture = 2;
inline constexpr int kPreviewSizeLabelYWithoutPicture = 57;
// The margins around the header and the insets RefreshPreview is called with.
inline constexpr int kPreviewHeaderMargin = 10;
inline constexpr int kPreviewReloadInset = 5;
inline constexpr int kPreviewSplitInset = 1;

// The preview strip of the file selector: the header picture, the folder and file name of the
// selected file, its thumbnail made by a preview worker and its size. The file selector places
// it over the band from the folder tree's right edge to the file list's left edge (the split bar
// lies on top of its first pixels), so its own x = 0 is the tree's right edge and its width is
// the distance to the list. A thumbnail is asked for with ShowFilePreview; the worker announces
// it with the private message 1125 (wParam 1126), which the strip takes in event() when posted
// to it and which its owner otherwise hands on through RefreshPreview(5, 0, 1).
// UI thread only.
class CPreviewStrip : public QWidget {
  Q_OBJECT

 public:
  // `control` supplies ShowPreview, ExtAllow and ConvertExtAllow and owns the preview workers
  // (its window gets their message); `state` is the hand-over with the workers.
  CPreviewStrip(platform::IUploadControl& control, imaging::PreviewState& state,
                QWidget* parent = nullptr);

  // A file was selected: shortens its folder and file name into the labels, writes its size,
  // starts a preview worker when the file is previewable (else withdraws the current preview)
  // and repaints with the current preview reloaded.
  void ShowFilePreview(const std::string& path);
  // Repaints the strip from `inset` pixels inside its sides down to its bottom, from its top
  // when `fromTop` is non-zero, else from below the header; with `reload` non-zero the current
  // preview is read again first. Nothing is erased beforehand.
  void RefreshPreview(int inset, int fromTop, int reload);
  // Back to the state of a new strip: "Desktop", no file, no size, no thumbnail.
  void Clear();
  // Replaces the header picture (the built-in bitmap 217 at start).
  void SetHeaderBitmap(const QImage& picture);

  bool IsPreviewable(const std::string& path) const;
  // A file is previewable when the text after the last "." of its path (or "*******" when there
  // is none), lower-cased, occurs anywhere inside one of the lower-cased extension texts.
  static bool IsPreviewable(const std::string& path, const std::string& extAllow,
                            const std::string& convertExtAllow);
  // "Gr.:%.1f KB" of `bytes` / 1024; empty when there is no size or it is 2 GB or more.
  static std::string SizeLabelText(std::optional<int64_t> bytes);
  // The labels of a path: the name of the folder holding the file cut to 9 characters and
  // "..." when it is longer than 10, the file name cut to 10 and "..." when longer than 11.
  // Characters are counted whole, so a name is never cut inside a UTF-8 sequence.
  static void ShortenNames(const std::string& path, std::string& folderLabel,
                           std::string& fileLabel);

  const std::string& FolderLabel() const { return folderLabel_; }
  const std::string& FileLabel() const { return fileLabel_; }
  const std::string& SizeLabel() const { return sizeLabel_; }
  bool PreviewLoaded() const { return previewLoaded_ != 0; }
  const imaging::CDIB& Picture() const { return picture_; }
  // The rectangle the last RefreshPreview invalidated.
  QRect LastRefreshArea() const { return lastRefreshArea_; }

  // The band between the tree's right edge and the list's left edge: the split bar and the room
  // the list gives up while the preview is shown.
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  platform::IUploadControl& control_;
  imaging::PreviewState& state_;
  std::string fileLabel_;
  std::string folderLabel_;
  std::string sizeLabel_;
  imaging::CDIB picture_;
  // The picture as painted, converted once per reload.
  QImage shownPicture_;
  int32_t previewLoaded_ = 0;
  QImage header_;
  QFont titleFont_;
  QFont textFont_;
  QRect lastRefreshArea_;
};

}  // namespace panels
