/*
 * Shows the progress of a conversion pass. CConverterBox stays hidden until CreateWindow builds a
 * CConverterVariant whose layout and captions follow the control type: standard, single image or
 * drop zone. Convert hands the box itself to ConvertAll, and its progress methods (range, text,
 * position, thumbnail, picture size) forward to the current variant. Each of these does nothing,
 * or returns zero or empty, when no variant exists. The conversion settings are read through from
 * the owner's control. A confirmed click on the variant's cancel button sets cancelRequested_ and
 * asks the owner for the file view. DestroyWindow drops the variant, which is deleted later.
 */
#include "panels/ConverterBox.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <algorithm>

#include "imaging/qt/DIBPainter.h"
#include "panels/BoxOwner.h"
#include "panels/ProgressStrip.h"
#include "platform/DialogService.h"
#include "platform/ProcessValues.h"
#include "platform/WindowHandle.h"
#include "platform/WindowMessages.h"
#include "platform/qt/PrivateMessageEvent.h"
#include "resources/StringIds.h"
#include "transfer/RateEstimate.h"
#include "uploadlist/ConvertAll.h"
#include "uploadlist/FormatSize.h"
#include "widgets/DesignFont.h"
#include "widgets/Drawing.h"
#include "widgets/GradientProgress.h"
#include "widgets/OwnerDrawButton.h"

namespace panels {
namespace {

using Kind = platform::ControlType;

constexpr int kVariantId = 1;
constexpr int kPictureId = 1050;
constexpr int kCancelId = 1040;

// The standard variant: panel height, the picture's distance from the top and the room left
// under it for the button.
constexpr int kStandardPanelHeight = 55;
// Example for a height of 300: the picture spans 60 to 275, and the button sits at 280 to 300.
constexpr int kPictureTop = 60;
constexpr int kPictureBottomRoom = 85;
// The single-image variant's panel, centred a little above the middle.
constexpr int kSingleImagePanelHeight = 80;
// Example for a height of 300: the panel starts at 150 - 62 = 88 and spans 88 to 168. Below a
// height of 124 it starts at 0.
constexpr int kSingleImagePanelLift = 62;
// The cancel button: 100 x 20, at the bottom (standard, single image) or to the right of the
// strip (drop zone).
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 20;
// The strip is 110 pixels narrower than the box, and the button starts 105 from the right. That
// leaves 5 pixels between the strip and the button and 5 between the button and the edge.
constexpr int kDropZoneButtonRoom = 110;
constexpr int kDropZoneButtonInset = 105;
constexpr int kDropZoneButtonTop = 10;

// A childId of 0 leaves the child-id property unset.
QLabel* MakeLabel(QWidget* parent, const QFont& font, int childId = 0) {
  auto* label = new QLabel(parent);
  label->setFont(font);
  if (childId != 0) label->setProperty(widgets::kChildIdProperty, childId);
  return label;
}

QColor BackgroundColor() { return widgets::FromColorRef(platform::BackgroundColor()); }

}  // namespace

CConverterVariant::CConverterVariant(Kind type, QWidget* parent) : QWidget(parent), type_(type) {
  setObjectName(QStringLiteral("CConverterBox"));
  setProperty(widgets::kChildIdProperty, kVariantId);
  setMouseTracking(true);
  background_ = type == Kind::Standard ? QColor(Qt::white) : BackgroundColor();
  const QFont font = widgets::MakeDesignFont(widgets::kNormalFont);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("progressorPanel"));
  panel->setProperty(widgets::kChildIdProperty, kBatchStripId);
  // The drop zone's strip sits flat in its line; the others have a thin border.
  if (type != Kind::DropZone) panel->setFrameStyle(QFrame::Box | QFrame::Plain);
  panel->setLineWidth(1);
  // The strip's own background: white in the single-image family, else the background colour.
  QPalette panelPalette = panel->palette();
  panelPalette.setColor(QPalette::Window,
                        type == Kind::SingleImage ? QColor(Qt::white) : BackgroundColor());
  panel->setPalette(panelPalette);
  panel->setAutoFillBackground(true);
  panel->setMouseTracking(true);
  panel_ = panel;

  bar_ = new widgets::GradientProgress(panel);
  bar_->setProperty(widgets::kChildIdProperty, kStripBarId);
  bar_->SetStartColor(kStripBarStart);
  bar_->SetEndColor(kStripBarEnd);
  bar_->SetBkColor(StripBarBackground(BackgroundColor()));
  bar_->SetShowText(false);

  percent_ = MakeLabel(panel, font, kStripPercentId);
  timeCaption_ = MakeLabel(panel, font, kStripTimeCaptionId);
  time_ = MakeLabel(panel, font, kStripTimeId);
  // The drop zone gets no caption at all; its caption label is hidden below.
  if (type == Kind::Standard) timeCaption_->setText(QString::fromUtf8("verbleibende Zeit:"));
  if (type == Kind::SingleImage) timeCaption_->setText(QString::fromUtf8("Zeit:"));
  if (type == Kind::DropZone) {
    // Only the bar and the time label show in the drop zone's line; the file name and the
    // counter are written into labels that stay hidden.
    percent_->hide();
    timeCaption_->hide();
    time_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nameLabel_ = MakeLabel(panel, font);
    nameLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nameLabel_->hide();
    counter_ = MakeLabel(panel, font);
    counter_->hide();
  } else {
    fileLine_ = MakeLabel(panel, font);
    fileLine_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }

  // Must come after the labels exist, because SetRange clears the percent label.
  SetRange(type == Kind::DropZone ? uploadlist::kDropZoneProgressRange
                                  : uploadlist::kProgressRange);

  // Only the standard variant has a picture. Elsewhere Picture() is null, so GetPictureSize gives
  // 0 x 0 and the thumbnail methods do nothing.
  if (type == Kind::Standard) {
    picture_ = new QLabel(this);
    picture_->setProperty(widgets::kChildIdProperty, kPictureId);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setMouseTracking(true);
    picture_->hide();
  }

  cancel_ = new widgets::COwnerDrawButton(this);
  cancel_->SetText(QString::fromUtf8("Abbrechen"));
  cancel_->SetTooltipText(QString::fromUtf8("Upload abbrechen"));
  cancel_->setToolTip(QString::fromUtf8("Upload abbrechen"));
  cancel_->SetChildId(kCancelId);
  cancel_->setFont(font);
  widgets::ColorPair normal = cancel_->Colors(widgets::ColorState::Normal);
  normal.background = type == Kind::Standard ? QColor(Qt::white) : BackgroundColor();
  cancel_->SetColors(widgets::ColorState::Normal, normal);
  // CConverterBox connects this signal to its Cancel, which asks for confirmation first.
  connect(cancel_, &QPushButton::clicked, this, &CConverterVariant::CancelClicked);
}

void CConverterVariant::Layout() {
  const int w = width();
  const int h = height();
  // Centred: for a width of 300 the button spans 100 to 200.
  const int buttonX = (w - kButtonWidth) / 2;
  const int buttonWidth = (w + kButtonWidth) / 2 - buttonX;
  switch (type_) {
    case Kind::Standard:
      panel_->setGeometry(0, 0, w, kStandardPanelHeight);
      cancel_->setGeometry(buttonX, h - kButtonHeight, buttonWidth, kButtonHeight);
      picture_->setGeometry(0, kPictureTop, w, std::max(0, h - kPictureBottomRoom));
      break;
    case Kind::SingleImage: {
      const int y = h / 2 < kSingleImagePanelLift ? 0 : h / 2 - kSingleImagePanelLift;
      panel_->setGeometry(0, y, w, kSingleImagePanelHeight);
      cancel_->setGeometry(buttonX, h - kButtonHeight, buttonWidth, kButtonHeight);
      break;
    }
    case Kind::DropZone:
      panel_->setGeometry(0, 0, std::max(0, w - kDropZoneButtonRoom), h);
      cancel_->setGeometry(w - kDropZoneButtonInset, kDropZoneButtonTop, kButtonWidth,
                           kButtonHeight);
      break;
  }
  // The strip is laid out with the panel's size as just set above, not with the box's size.
  LayoutStrip(panel_->width(), panel_->height());
}

void CConverterVariant::LayoutStrip(int w, int /*h*/) {
  auto place = [](QWidget* widget, int x, int y, int width, int height) {
    // Skips a widget this variant does not create and clamps negative sizes to 0 when the box is
    // narrower than the offsets.
    if (widget) widget->setGeometry(x, y, std::max(0, width), std::max(0, height));
  };
  PlaceStripBarRow(StripFamilyOf(type_), w, bar_, percent_, timeCaption_, time_);
  switch (type_) {
    case Kind::Standard:
      place(fileLine_, 5, 25, w - 5, 25);
      break;
    case Kind::SingleImage:
      // Two lines ("Konvertiere ...\r\n(1 von 1)") under the bar, inside the panel's 80 pixels.
      place(fileLine_, 5, 40, w - 5, 35);
      break;
    case Kind::DropZone:
      // The name sits in the strip's right 80 pixels and the counter on the left; both labels stay
      // hidden.
      place(nameLabel_, w - 80, 2, 80, 12);
      place(counter_, 5, 25, 75, 25);
      break;
  }
}

void CConverterVariant::SetRange(int maximum) {
  bar_->SetRange(0, maximum);
  lastShown_ = 0;
  textShown_ = false;
  percent_->clear();
  // A negative maximum counts as 0. With a gate range of 0, SetPosition clamps every value to 0
  // and never writes a percent text.
  gateRange_ = static_cast<uint32_t>(std::max(maximum, 0));
  gate_.Reset(gateRange_);
}

void CConverterVariant::SetPosition(int value) {
  // The pass's last position, (count * 100 + 50) / count, lies past the end of the range.
  value = std::clamp(value, 0, static_cast<int>(gateRange_));
  const uint32_t position = static_cast<uint32_t>(value);
  // A position that drops below the last one, or returns to 0 after a text was shown, starts a new
  // pass.
  if (position < lastShown_ || (position == 0 && textShown_)) {
    // Back to the start (a reset): the text starts over as well.
    gate_.Reset(gateRange_);
    percent_->clear();
    textShown_ = false;
  }
  lastShown_ = position;
  const transfer::BarTextGate::Decision decision = gate_.Update(position);
  // Position 0 always moves the bar, so a reset shows an empty bar even when the gate does not ask
  // for a move.
  if (decision.moveBar || position == 0) bar_->SetPos(value);
  if (decision.renewText && gateRange_ > 0) {
    // Computed in 64 bits so that position x 100 cannot overflow. For example, position 250 of
    // 1000 gives 25.
    const int percent = static_cast<int>(static_cast<uint64_t>(position) * 100 / gateRange_);
    percent_->setText(
        QString::fromStdString(transfer::FormatPercentText(percent, totalText_.toStdString())));
    textShown_ = true;
  }
}

void CConverterVariant::SetTotalText(const QString& total) {
  // Kept for the percent text that SetPosition writes, as well as handed to the bar.
  totalText_ = total;
  bar_->SetTotalText(total);
}

void CConverterVariant::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // The whole box is filled with the colour chosen by type: white for the standard variant, the
  // platform background colour otherwise.
  painter.fillRect(rect(), background_);
}

bool CConverterVariant::event(QEvent* event) {
  if (event->type() == platform::PrivateMessageEvent::Type()) {
    const auto* message = static_cast<const platform::PrivateMessageEvent*>(event);
    // A button's hover notification: its hover ends unless the sender says it keeps it (1).
    if (message->Message() == platform::kMsgHover &&
        message->WParam() == static_cast<uintptr_t>(platform::kHoverCode)) {
      // Any value other than 1 ends the cancel button's hover. The message is consumed either way.
      if (message->LParam() != 1) cancel_->CancelHover();
      return true;
    }
  }
  return QWidget::event(event);
}

void CConverterVariant::mouseMoveEvent(QMouseEvent* event) {
  // The button keeps its hover look until someone ends it: a move over the box beside it does.
  if (!cancel_->geometry().contains(event->position().toPoint())) cancel_->CancelHover();
  QWidget::mouseMoveEvent(event);
}

// Stays hidden, with no variant, until CreateWindow.
CConverterBox::CConverterBox(IBoxOwner& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setObjectName("CConverterBox");
  setProperty(widgets::kChildIdProperty, 1);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

CConverterBox::~CConverterBox() = default;

void CConverterBox::CreateWindow() {
  // A second call replaces the existing variant instead of adding another.
  if (HasWindow()) DestroyWindow();
  handle_ = platform::NewWindowHandle();
  // The control type is read once here; Reset, Cancel and CurrentConversionSize use this copy, not
  // the live property.
  controlType_ = owner_.Control().ControlType();
  cancelKey_ = platform::FormatCancelKey(owner_.Control().Window());
  auto* variant = new CConverterVariant(platform::ControlTypeOf(controlType_), this);
  connect(variant, &CConverterVariant::CancelClicked, this, &CConverterBox::Cancel);
  variant_ = variant;
  // Sized and laid out before it is shown, so the first paint already has the final layout.
  FitVariant();
  variant->show();
  show();
}

void CConverterBox::DestroyWindow() {
  if (!HasWindow()) return;
  handle_ = 0;
  hide();
  if (variant_) {
    variant_->hide();
    // deleteLater defers the deletion until control returns to the event loop. The variant may
    // still be on the call stack when this runs, for example during its cancel click.
    variant_->deleteLater();
  }
  variant_ = nullptr;
}

void CConverterBox::FitVariant() {
  if (!variant_) return;
  variant_->setGeometry(0, 0, width(), height());
  variant_->Layout();
}

void CConverterBox::Reset() {
  SetProgressPosition(0, 0);
  // An empty name clears the file and counter lines. The total text becomes the formatted size of
  // 0.
  SetProgressText("", 0, 0, 0, 0);
  if (platform::ControlTypeOf(controlType_) == Kind::Standard) HideThumbnail();
}

bool CConverterBox::Convert(uploadlist::UploadList& list, int& failureKind,
                            std::string& failureText) {
  // Success is a nonzero result from ConvertAll. Note that it takes the failure text before the
  // failure kind.
  return uploadlist::ConvertAll(*this, list, failureText, failureKind) != 0;
}

void CConverterBox::Cancel() {
  const bool dropZone = platform::ControlTypeOf(controlType_) == Kind::DropZone;
  const int answer = platform::ShowMessage(
      Owner(), dropZone ? resources::kStringAskCancelPhotos : resources::kStringAskCancel,
      dropZone ? resources::kStringAskCancelPhotosCaption : resources::kStringAskCancelCaption,
      platform::kMbQuestionYesNo);
  // Any answer other than yes leaves the pass running and the view unchanged.
  if (answer != platform::kIdYes) return;
  cancelRequested_ = true;
  owner_.ShowFileView();
}

std::string CConverterBox::CurrentConversionSize() const {
  // The standard control's ConversionSize is the transfer area's current choice.
  if (platform::ControlTypeOf(controlType_) == Kind::DropZone) return std::string();
  return owner_.Control().ConversionSize();
}

std::string CConverterBox::ConversionSize() const { return owner_.Control().ConversionSize(); }

int16_t CConverterBox::ConversionSizeType() const { return owner_.Control().ConversionSizeType(); }

int16_t CConverterBox::ScaleDynamic() const { return owner_.Control().ScaleDynamic(); }

int32_t CConverterBox::ConvertSize() const { return owner_.Control().ConvertSize(); }

void CConverterBox::SetProgressRange(int maximum) {
  if (variant_) variant_->SetRange(maximum);
}

void CConverterBox::SetProgressText(const std::string& name, uint32_t /*size*/, uint32_t total,
                                    int index, int count) {
  if (!variant_) return;
  variant_->SetTotalText(
      QString::fromStdString(uploadlist::FormatSize(total, uploadlist::kSizeMegabytes)));
  const QString file = QString::fromStdString(name);
  switch (variant_->Type()) {
    case Kind::Standard:
      variant_->FileLine()->setText(
          name.empty() ? QString()
                       : QString("Konvertiere %1... (%2 von %3)").arg(file).arg(index).arg(count));
      break;
    case Kind::SingleImage:
      variant_->FileLine()->setText(
          name.empty()
              ? QString()
              : QString("Konvertiere %1...   \r\n(%2 von %3)").arg(file).arg(index).arg(count));
      break;
    case Kind::DropZone:
      variant_->NameLabel()->setText(name.empty() ? QString() : QString("Optimiere: %1").arg(file));
      variant_->CounterLabel()->setText(
          name.empty() ? QString() : QString("(Datei %1 von %2)").arg(index).arg(count));
      break;
  }
}

void CConverterBox::SetProgressPosition(int /*filePosition*/, int batchPosition) {
  // Only the batch position moves the bar; the position within a file is ignored.
  if (variant_) variant_->SetPosition(batchPosition);
}

void CConverterBox::GetPictureSize(int& width, int& height) {
  width = 0;
  height = 0;
  if (!variant_ || variant_->Picture() == nullptr) return;
  // Laid out first so that the size matches the box's current size, even before a pending resize
  // event arrives.
  FitVariant();
  const QRect client = variant_->Picture()->contentsRect();
  width = client.width();
  height = client.height();
}

void CConverterBox::ShowThumbnail(std::unique_ptr<imaging::ThumbnailBitmap> thumbnail) {
  QLabel* picture = variant_ ? variant_->Picture() : nullptr;
  if (picture == nullptr) return;
  // A missing thumbnail, or one whose pixel format cannot be shown, hides the picture instead.
  const QImage image = thumbnail ? imaging::ToQImage(*thumbnail) : QImage();
  if (image.isNull()) {
    HideThumbnail();
    return;
  }
  // The label keeps its own copy; the bitmap it showed before is released with the old pixmap.
  picture->setPixmap(QPixmap::fromImage(image));
  picture->show();
}

void CConverterBox::HideThumbnail() {
  QLabel* picture = variant_ ? variant_->Picture() : nullptr;
  if (picture == nullptr) return;
  picture->clear();
  picture->hide();
}

void CConverterBox::PumpPendingMessages() { owner_.Control().PumpPendingMessages(); }

platform::WindowHandle CConverterBox::Owner() const { return owner_.Control().Window(); }

QString CConverterBox::ProgressText() const {
  if (!variant_) return QString();
  // The standard and single-image variants report their file line; the drop zone reports its
  // hidden name label.
  if (variant_->FileLine()) return variant_->FileLine()->text();
  return variant_->NameLabel() ? variant_->NameLabel()->text() : QString();
}

QString CConverterBox::CounterText() const {
  return variant_ && variant_->CounterLabel() ? variant_->CounterLabel()->text() : QString();
}

// Every variant has a bar, so only a missing variant gives 0.
int CConverterBox::ProgressValue() const { return variant_ ? variant_->Bar()->Pos() : 0; }

int CConverterBox::ProgressMaximum() const { return variant_ ? variant_->Bar()->Maximum() : 0; }

void CConverterBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitVariant();
}

}  // namespace panels
