#include "panels/ProgressPanel.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>

#include "platform/UploadControl.h"
#include "platform/WindowMessages.h"
#include "platform/qt/PrivateMessageEvent.h"
#include "widgets/DesignFont.h"
#include "widgets/OwnerDrawButton.h"
#include "widgets/TipButton.h"

namespace panels {
namespace {

constexpr int kCancelWidth = 100;
constexpr int kCancelHeight = 20;
// The frame pace when the screen does not say its own.
constexpr double kDefaultRefreshRate = 60.0;
// The least time between two pictures of files being sent.
constexpr qint64 kPictureIntervalMs = 250;

}  // namespace

CProgressPanel::CProgressPanel(platform::IUploadControl& control, SecondsClock clock,
                               const QColor& background, const QColor& buttonBrush, bool imageArea,
                               QWidget* parent)
    : QWidget(parent),
      control_(control),
      clock_(clock ? std::move(clock) : SecondsClock([] { return std::time(nullptr); })),
      background_(background),
      mean_(clock_()) {
  setObjectName("CProgressorBox");
  setProperty(widgets::kChildIdProperty, 1);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The pointer over the panel itself takes the hover look off the cancel button.
  setMouseTracking(true);
  displayImage_ = control.DisplayImageAtUpload();

  cancel_ = new widgets::CTipButton(this);
  cancel_->SetText(QString::fromUtf8("Abbrechen"));
  cancel_->SetTipText(kCancelImageIndex, QString::fromUtf8("Upload abbrechen"));
  cancel_->SetChildId(kCancelButtonId);
  cancel_->setFont(widgets::MakeDesignFont(widgets::kNormalFont));
  cancel_->SetBackgroundBrush(buttonBrush);
  cancel_->SetThemeLibrary(&theme_);
  cancel_->SetHoverNotify(this, nullptr);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // Copied: the handler's question is modal and the page may destroy this panel meanwhile.
    const std::function<void()> handler = cancelHandler_;
    if (handler) handler();
  });

  if (imageArea) {
    image_ = new QLabel(this);
    image_->setProperty(widgets::kChildIdProperty, kUploadImageId);
    image_->setAlignment(Qt::AlignCenter);
  }
}

CProgressPanel::~CProgressPanel() = default;

CProgressStrip* CProgressPanel::AddStrip(StripKind kind) {
  auto* strip = new CProgressStrip(StripFamilyOf(control_.ControlType()), kind, this);
  strip->SetPendingNotify([this] { RequestFrame(); });
  return strip;
}

void CProgressPanel::SetTotals(uint32_t batchRange, uint32_t fileRange) {
  if (batch_) batch_->SetRange(batchRange);
  if (file_) file_->SetRange(fileRange);
}

void CProgressPanel::SetFile(const std::string& name, uint32_t fileSize, uint32_t batchTotal,
                             int position, int count) {
  if (batch_) batch_->SetFile(name, fileSize, batchTotal, position, count);
  if (file_) file_->SetFile(name, fileSize, batchTotal, position, count);
}

void CProgressPanel::SetProgress(int batchPercent, int filePercent, uint32_t batchBarValue,
                                 uint32_t fileBytes) {
  if (batch_) batch_->SetProgress(batchPercent, batchBarValue);
  if (file_) file_->SetProgress(filePercent, fileBytes);
}

void CProgressPanel::SetRemaining(int batchSeconds, int fileSeconds) {
  ShowRemainingMean(batchSeconds, fileSeconds);
}

void CProgressPanel::ShowRemainingMean(int batchSeconds, int fileSeconds) {
  const std::optional<transfer::RemainingTimeMean::Shown> shown =
      mean_.Add(batchSeconds, fileSeconds, Now());
  if (!shown) return;
  if (batch_) batch_->SetRemaining(shown->batchSeconds);
  if (file_) file_->SetRemaining(shown->fileSeconds);
}

void CProgressPanel::ResetProgress() {
  if (batch_) batch_->Clear();
  if (file_) file_->Clear();
  ShowImage(std::string());
  SetProgress(0, 0, 0, 0);
  SetRemaining(-1, -1);
}

void CProgressPanel::SetExpectedBytes(uint32_t bytes) {
  if (batch_) batch_->SetRange(bytes);
}

void CProgressPanel::ShowImage(const std::string& path) {
  if (!image_) return;
  picturePath_ = displayImage_ != 0 ? path : std::string();
  picturePending_ = true;
  RequestFrame();
}

void CProgressPanel::LoadPicture() {
  picturePending_ = false;
  pictureClock_.start();
  pictureFor_ = image_->size();
  if (picturePath_.empty() || image_->width() <= 0 || image_->height() <= 0) {
    image_->clear();
    return;
  }
  QImageReader reader(QString::fromStdString(picturePath_));
  reader.setAutoTransform(true);
  QSize size = reader.size();
  // The picture is made no larger than it is; a large photo is decoded at the reduced size
  // right away, which JPEG decoders do far faster than decoding it whole.
  if (size.isValid() && (size.width() > image_->width() || size.height() > image_->height())) {
    size.scale(image_->size(), Qt::KeepAspectRatio);
    reader.setScaledSize(size);
  }
  const QImage picture = reader.read();
  if (picture.isNull()) {
    image_->clear();
    return;
  }
  image_->setPixmap(QPixmap::fromImage(picture));
}

void CProgressPanel::PlaceCancelButton() {
  const int w = width();
  const int h = height();
  const int left = (w - kCancelWidth) / 2;
  cancel_->setGeometry(left, h - kCancelHeight, (w + kCancelWidth) / 2 - left, kCancelHeight);
}

void CProgressPanel::PlaceImage(int imageHeight, int imageWidth) {
  if (!image_) return;
  const int w = width();
  const int left = (w - imageWidth) / 2;
  image_->setGeometry(left, height() - 25 - imageHeight, std::max(0, (w + imageWidth) / 2 - left),
                      std::max(0, imageHeight));
  image_->setVisible(imageHeight > 0 && imageWidth > 0);
  if (image_->size() != pictureFor_ && !picturePath_.empty()) LoadPicture();
}

void CProgressPanel::RequestFrame() {
  if (!frame_.isActive()) frame_.start(FrameIntervalMs(), this);
}

int CProgressPanel::FrameIntervalMs() const {
  const QScreen* shown = screen();
  const double rate =
      shown && shown->refreshRate() > 1.0 ? shown->refreshRate() : kDefaultRefreshRate;
  return std::max(1, static_cast<int>(std::lround(1000.0 / rate)));
}

void CProgressPanel::PresentPending() { PresentFrame(true); }

void CProgressPanel::PresentFrame(bool now) {
  frame_.stop();
  if (batch_) batch_->Present();
  if (file_) file_->Present();
  if (!picturePending_) return;
  // Decoding a photo costs milliseconds: files that go out faster than that are not each
  // pictured, only the one being sent when the last picture is old enough.
  if (now || picturePath_.empty() || !pictureClock_.isValid() ||
      pictureClock_.elapsed() >= kPictureIntervalMs) {
    LoadPicture();
  } else {
    RequestFrame();
  }
}

void CProgressPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutChildren();
}

void CProgressPanel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), background_);
}

void CProgressPanel::timerEvent(QTimerEvent* event) {
  if (event->timerId() == frame_.timerId()) {
    PresentFrame(false);
    return;
  }
  QWidget::timerEvent(event);
}

void CProgressPanel::mouseMoveEvent(QMouseEvent* event) {
  // The buttons learn nothing of the pointer leaving them: the panel takes the hover look off
  // and lets the tip wait anew.
  if (!cancel_->geometry().contains(event->position().toPoint())) {
    cancel_->CancelHover();
    cancel_->ShowTip(false);
  }
  QWidget::mouseMoveEvent(event);
}

bool CProgressPanel::event(QEvent* event) {
  if (event->type() == platform::PrivateMessageEvent::Type()) {
    const auto* message = static_cast<platform::PrivateMessageEvent*>(event);
    if (message->Message() == platform::kMsgHover) {
      // The panel's only button is the one that sent the message: there is no other to reset.
      return true;
    }
  }
  return QWidget::event(event);
}

}  // namespace panels
