#include "panels/ConverterBox.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "conversion/ConvertAll.h"
#include "imaging/qt/DIBPainter.h"
#include "panels/BoxOwner.h"
#include "platform/ControlValues.h"
#include "platform/DialogService.h"
#include "platform/WindowHandle.h"
#include "resources/StringIds.h"

namespace panels {

CConverterBox::CConverterBox(IBoxOwner& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setObjectName("CConverterBox");
  setProperty("childId", 1);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

CConverterBox::~CConverterBox() = default;

void CConverterBox::CreateWindow() {
  if (HasWindow()) DestroyWindow();
  handle_ = platform::NewWindowHandle();
  controlType_ = owner_.Control().ControlType();
  cancelKey_ = platform::FormatCancelKey(owner_.Control().Window());

  // The variants' own strips come later; a text line, a bar, the picture and the cancel button
  // show the pass for now.
  auto* panel = new QWidget(this);
  panel->setObjectName("CConverterBox");
  panel->setProperty("childId", 1);
  auto* layout = new QVBoxLayout(panel);
  auto* line = new QLabel(panel);
  auto* bar = new QProgressBar(panel);
  const bool dropZone = platform::ControlTypeOf(controlType_) == platform::ControlType::DropZone;
  bar->setRange(0, dropZone ? conversion::kDropZoneProgressRange : conversion::kProgressRange);
  auto* picture = new QLabel(panel);
  picture->setAlignment(Qt::AlignCenter);
  picture->setProperty("childId", 1050);
  picture->setVisible(false);
  auto* cancel = new QPushButton(QString::fromUtf8("Abbrechen"), panel);
  cancel->setToolTip(QString::fromUtf8("Upload abbrechen"));
  cancel->setProperty("childId", 1040);
  layout->addWidget(line);
  layout->addWidget(bar);
  layout->addWidget(picture, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &CConverterBox::Cancel);
  panel->setGeometry(0, 0, width(), height());
  panel->show();
  panel_ = panel;
  bar_ = bar;
  line_ = line;
  picture_ = picture;
  cancel_ = cancel;
  show();
}

void CConverterBox::DestroyWindow() {
  if (!HasWindow()) return;
  handle_ = 0;
  hide();
  if (panel_) {
    panel_->hide();
    panel_->deleteLater();
  }
  panel_ = nullptr;
}

void CConverterBox::Reset() {
  SetProgressPosition(0, 0);
  SetProgressText("", 0, 0, 0, 0);
  if (platform::ControlTypeOf(controlType_) == platform::ControlType::Standard) HideThumbnail();
}

bool CConverterBox::Convert(uploadlist::UploadList& list, int& failureKind,
                            std::string& failureText) {
  return conversion::ConvertAll(*this, list, failureText, failureKind) != 0;
}

void CConverterBox::Cancel() {
  const bool dropZone = platform::ControlTypeOf(controlType_) == platform::ControlType::DropZone;
  const int answer = platform::ShowMessage(
      Owner(), dropZone ? resources::kStringAskCancelPhotos : resources::kStringAskCancel,
      dropZone ? resources::kStringAskCancelPhotosCaption : resources::kStringAskCancelCaption,
      platform::kMbQuestionYesNo);
  if (answer != platform::kIdYes) return;
  cancelRequested_ = true;
  owner_.ShowFileView();
}

std::string CConverterBox::CurrentConversionSize() const {
  // The standard control's ConversionSize is the transfer area's current choice.
  if (platform::ControlTypeOf(controlType_) == platform::ControlType::DropZone) {
    return std::string();
  }
  return owner_.Control().ConversionSize();
}

std::string CConverterBox::ConversionSize() const { return owner_.Control().ConversionSize(); }

int16_t CConverterBox::ConversionSizeType() const { return owner_.Control().ConversionSizeType(); }

int16_t CConverterBox::ScaleDynamic() const { return owner_.Control().ScaleDynamic(); }

int32_t CConverterBox::ConvertSize() const { return owner_.Control().ConvertSize(); }

void CConverterBox::SetProgressRange(int maximum) {
  if (bar_) bar_->setRange(0, maximum);
}

void CConverterBox::SetProgressText(const std::string& name, uint32_t /*size*/, uint32_t /*total*/,
                                    int index, int count) {
  if (!line_) return;
  if (name.empty()) {
    line_->clear();
    return;
  }
  const QString file = QString::fromStdString(name);
  if (platform::ControlTypeOf(controlType_) == platform::ControlType::DropZone) {
    line_->setText(QString("Optimiere: %1").arg(file));
  } else if (platform::ControlTypeOf(controlType_) == platform::ControlType::SingleImage) {
    line_->setText(QString("Konvertiere %1...   \r\n(%2 von %3)").arg(file).arg(index).arg(count));
  } else {
    line_->setText(QString("Konvertiere %1... (%2 von %3)").arg(file).arg(index).arg(count));
  }
}

void CConverterBox::SetProgressPosition(int /*filePosition*/, int batchPosition) {
  if (bar_) bar_->setValue(std::min(batchPosition, bar_->maximum()));
}

void CConverterBox::GetPictureSize(int& width, int& height) {
  width = picture_ ? picture_->width() : 0;
  height = picture_ ? picture_->height() : 0;
}

void CConverterBox::ShowThumbnail(std::unique_ptr<imaging::ThumbnailBitmap> thumbnail) {
  if (!picture_) return;
  const QImage image = thumbnail ? imaging::ToQImage(*thumbnail) : QImage();
  if (image.isNull()) {
    HideThumbnail();
    return;
  }
  picture_->setPixmap(QPixmap::fromImage(image));
  picture_->show();
}

void CConverterBox::HideThumbnail() {
  if (!picture_) return;
  picture_->clear();
  picture_->hide();
}

void CConverterBox::PumpPendingMessages() { owner_.Control().PumpPendingMessages(); }

platform::WindowHandle CConverterBox::Owner() const { return owner_.Control().Window(); }

void CConverterBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (panel_) panel_->setGeometry(0, 0, width(), height());
}

}  // namespace panels
