#include "panels/PreviewStrip.h"

#include <sys/stat.h>

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <charconv>

#include "imaging/GraphicThread.h"
#include "imaging/PreviewState.h"
#include "imaging/qt/DIBPainter.h"
#include "platform/UploadControl.h"
#include "platform/WindowMessages.h"
#include "platform/qt/PrivateMessageEvent.h"
#include "widgets/BuiltinBitmaps.h"
#include "widgets/SplitBar.h"

namespace panels {
namespace {

// The folder label of a new strip, before any file was selected.
constexpr char kInitialFolderLabel[] = "Desktop";
// The extension of a path without ".", which no extension text normally holds.
constexpr char kNoExtension[] = "*******";
constexpr size_t kFolderLabelMax = 10;
constexpr size_t kFileLabelMax = 11;
constexpr char kEllipsis[] = "...";
// Sizes from 2 GB on cannot be read as a non-negative 32-bit value and get no label.
constexpr int64_t kSizeLabelLimit = int64_t{1} << 31;
// Wide enough for any label: the texts are centred on the strip's middle and clipped by it.
constexpr int kLabelBoxHalfWidth = 1000;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Byte offsets of the characters of `text`: every byte that does not continue a UTF-8 sequence
// starts one, so bytes of other encodings count one character each.
std::vector<size_t> CharacterStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  return starts;
}

// `text` unchanged when it has at most `max` characters, else its first max - 1 and "...".
std::string Shorten(const std::string& text, size_t max) {
  const std::vector<size_t> starts = CharacterStarts(text);
  if (starts.size() <= max) return text;
  return text.substr(0, starts[max - 1]) + kEllipsis;
}

// The size of the file at `path` as the platform's file status gives it: a folder has none of
// its own (0); a path that cannot be read has no size at all.
std::optional<int64_t> FileSize(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  if (S_ISDIR(status.st_mode)) return 0;
  return static_cast<int64_t>(status.st_size);
}

QString Text(const std::string& bytes) { return QString::fromStdString(bytes); }

}  // namespace

CPreviewStrip::CPreviewStrip(platform::IUploadControl& control, imaging::PreviewState& state,
                             QWidget* parent)
    : QWidget(parent),
      control_(control),
      state_(state),
      folderLabel_(kInitialFolderLabel),
      header_(widgets::BuiltinBitmap(widgets::BitmapId::PreviewHeader)),
      titleFont_(widgets::MakeDesignFont(kPreviewTitleFont)),
      textFont_(widgets::MakeDesignFont(kPreviewTextFont)) {
  setObjectName(QStringLiteral("CPreviewStrip"));
  // Every pixel is painted, so Qt need not clear the area first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CPreviewStrip::IsPreviewable(const std::string& path) const {
  return IsPreviewable(path, control_.ExtAllow(), control_.ConvertExtAllow());
}

bool CPreviewStrip::IsPreviewable(const std::string& path, const std::string& extAllow,
                                  const std::string& convertExtAllow) {
  const size_t dot = path.rfind('.');
  const std::string extension =
      Lower(dot == std::string::npos ? std::string(kNoExtension) : path.substr(dot + 1));
  return Lower(extAllow).find(extension) != std::string::npos ||
         Lower(convertExtAllow).find(extension) != std::string::npos;
}

std::string CPreviewStrip::SizeLabelText(std::optional<int64_t> bytes) {
  if (!bytes || *bytes < 0 || *bytes >= kSizeLabelLimit) return std::string();
  // Written with a point whatever the process locale says: the label is fixed text.
  char number[32];
  const auto result =
      std::to_chars(number, number + sizeof number, static_cast<double>(*bytes) / 1024.0,
                    std::chars_format::fixed, 1);
  return "Gr.:" + std::string(number, result.ptr) + " KB";
}

void CPreviewStrip::ShortenNames(const std::string& path, std::string& folderLabel,
                                 std::string& fileLabel) {
  std::string name = path;
  std::string folder;
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    folder = path.substr(0, slash);
    name = path.substr(slash + 1);
    const size_t folderSlash = folder.rfind('/');
    if (folderSlash != std::string::npos) folder = folder.substr(folderSlash + 1);
    folder = Shorten(folder, kFolderLabelMax);
  }
  fileLabel = Shorten(name, kFileLabelMax);
  folderLabel = folder;
}

void CPreviewStrip::ShowFilePreview(const std::string& path) {
  ShortenNames(path, folderLabel_, fileLabel_);
  sizeLabel_ = SizeLabelText(FileSize(path));
  if (IsPreviewable(path)) {
    state_.StartPreview(control_.Window(), path);
  } else {
    // Withdrawn under one hold of the lock, so no worker slips its result in between.
    auto lock = state_.Lock();
    state_.SetRequestedPath(path);
    state_.DeleteFileIfExists(state_.GetPreviewPath());
    state_.SetPreviewPath(std::string());
  }
  RefreshPreview(kPreviewReloadInset, 0, 1);
}

void CPreviewStrip::RefreshPreview(int inset, int fromTop, int reload) {
  const int stripWidth = width() - 2 * kPreviewHeaderMargin;
  const int top = fromTop ? 1 : static_cast<int>(stripWidth * kPreviewHeaderRatio);
  lastRefreshArea_ = QRect(QPoint(inset, top), QPoint(width() - inset - 1, height() - 1));
  if (reload) {
    previewLoaded_ = state_.LoadPreview(picture_);
    shownPicture_ = previewLoaded_ ? imaging::ToQImage(picture_) : QImage();
  }
  update(lastRefreshArea_);
}

void CPreviewStrip::Clear() {
  folderLabel_ = kInitialFolderLabel;
  fileLabel_.clear();
  sizeLabel_.clear();
  previewLoaded_ = 0;
  shownPicture_ = QImage();
  update();
}

void CPreviewStrip::SetHeaderBitmap(const QImage& picture) {
  header_ = picture;
  update();
}

QSize CPreviewStrip::sizeHint() const {
  // Tall enough for the labels under the largest thumbnail.
  return QSize(widgets::kSplitBarWidth + kPreviewStripWidth,
               kPreviewPictureY + imaging::CGraphicThread::kBoxHeight +
                   kPreviewSizeLabelYBelowPicture + QFontMetrics(textFont_).height());
}

bool CPreviewStrip::event(QEvent* event) {
  if (event->type() == platform::PrivateMessageEvent::Type()) {
    const auto* message = static_cast<platform::PrivateMessageEvent*>(event);
    if (message->Message() == platform::kMsgPreviewReady &&
        message->WParam() == platform::kPreviewReadyParam) {
      RefreshPreview(kPreviewReloadInset, 0, 1);
    }
    return true;
  }
  return QWidget::event(event);
}

void CPreviewStrip::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Qt::white);
  const int w = width() - 2 * kPreviewHeaderMargin;
  const int headerHeight = static_cast<int>(w * kPreviewHeaderRatio);
  if (w > 0 && headerHeight > 0 && !header_.isNull()) {
    painter.drawImage(QRect(kPreviewHeaderMargin, 0, w, headerHeight), header_);
  }
  const int centre = width() / 2;
  int textY = kPreviewSizeLabelYWithoutPicture;
  if (previewLoaded_ && !shownPicture_.isNull()) {
    painter.drawImage(centre - shownPicture_.width() / 2, kPreviewPictureY, shownPicture_);
    textY = kPreviewPictureY + kPreviewSizeLabelYBelowPicture + shownPicture_.height();
  }
  painter.setPen(Qt::black);
  const auto drawLabel = [&](const std::string& text, const QFont& font, int y) {
    if (text.empty()) return;
    painter.setFont(font);
    const QRect box(centre - kLabelBoxHalfWidth, y, 2 * kLabelBoxHalfWidth,
                    QFontMetrics(font).height());
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                     Text(text));
  };
  drawLabel(folderLabel_, titleFont_, kPreviewFolderLabelY);
  drawLabel(fileLabel_, textFont_, kPreviewFileLabelY);
  drawLabel(sizeLabel_, textFont_, textY);
}

}  // namespace panels
