#include "panels/ProgressorBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "panels/BoxOwner.h"
#include "platform/ControlValues.h"
#include "transfer/ServerAddress.h"
#include "transfer/UploadTransfer.h"
#include "uploadlist/UploadList.h"

namespace panels {
namespace {

// A bar's range is an int in Qt; byte counts past 2 GB are scaled down to fit.
int BarValue(uint32_t value) { return static_cast<int>(value / 2); }

QString RemainingText(int seconds) {
  if (seconds < 0) return {};
  if (seconds / 60 == 0) return QString("%1 sec").arg(seconds % 60);
  return QString("%1:%2 min").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

}  // namespace

CProgressorBox::CProgressorBox(IBoxOwner& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setObjectName("CProgressorBox");
  setProperty("childId", 1);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

CProgressorBox::~CProgressorBox() = default;

void CProgressorBox::CreateWindow() {
  if (HasWindow()) DestroyWindow();
  handle_ = platform::NewWindowHandle();
  controlType_ = owner_.Control().ControlType();
  transfer_ = std::make_shared<transfer::UploadTransfer>(*this);
  transfer_->SetVariant(controlType_);
  transfer_->SetCancelKey();

  // The panels' own strips come later; a bar per row and the cancel button show the run.
  auto* panel = new QWidget(this);
  panel->setObjectName("CProgressorBox");
  panel->setProperty("childId", 1);
  auto* layout = new QVBoxLayout(panel);
  auto* fileLine = new QLabel(panel);
  auto* batchBar = new QProgressBar(panel);
  auto* fileBar = new QProgressBar(panel);
  auto* timeLabel = new QLabel(panel);
  auto* cancel = new QPushButton(QString::fromUtf8("Abbrechen"), panel);
  cancel->setToolTip(QString::fromUtf8("Upload abbrechen"));
  cancel->setProperty("childId", 1040);
  fileBar->setVisible(platform::ControlTypeOf(controlType_) == platform::ControlType::Standard);
  layout->addStretch();
  layout->addWidget(batchBar);
  layout->addWidget(fileLine);
  layout->addWidget(fileBar);
  layout->addWidget(timeLabel);
  layout->addStretch();
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &CProgressorBox::Cancel);
  panel->setGeometry(0, 0, width(), height());
  panel->show();
  panel_ = panel;
  fileLine_ = fileLine;
  batchBar_ = batchBar;
  fileBar_ = fileBar;
  timeLabel_ = timeLabel;
  cancel_ = cancel;
  show();
}

void CProgressorBox::DestroyWindow() {
  if (!HasWindow()) return;
  handle_ = 0;
  // A run still on the stack holds its own reference and releases the object when it ends.
  transfer_.reset();
  hide();
  if (panel_) {
    panel_->hide();
    panel_->deleteLater();
  }
  panel_ = nullptr;
}

void CProgressorBox::ResetProgress() {
  SetProgress(0, 0, 0, 0);
  SetRemaining(-1, -1);
}

void CProgressorBox::SetExpectedBytes(uint32_t bytes) {
  expectedBytes_ = bytes;
  if (batchBar_) batchBar_->setRange(0, BarValue(bytes));
}

bool CProgressorBox::RunTransfer(uploadlist::UploadList& list, int& errorCode,
                                 std::string& errorText) {
  const std::shared_ptr<transfer::UploadTransfer> transfer = transfer_;
  if (!transfer) return false;
  const QPointer<CProgressorBox> self(this);
  const std::shared_ptr<transfer::UploadTransfer> outer = running_;
  running_ = transfer;
  const bool dropZone =
      platform::ControlTypeOf(transfer->GetVariant()) == platform::ControlType::DropZone;
  const int result = dropZone ? transfer->UploadPerFile(list, errorText, errorCode)
                              : transfer->Upload(list, errorText, errorCode);
  // The page may have destroyed the control, and this box with it, while the run pumped.
  if (self) running_ = outer;
  return result != 0;
}

void CProgressorBox::Cancel() {
  const std::shared_ptr<transfer::UploadTransfer> transfer = running_ ? running_ : transfer_;
  if (!transfer) return;
  const QPointer<CProgressorBox> self(this);
  // The question is modal; the control may be gone when it returns.
  if (transfer->AskCancel() && self) owner_.ShowFileView();
}

platform::IUploadControl& CProgressorBox::Control() { return owner_.Control(); }

transfer::ServerAddress CProgressorBox::GetServerAddress() {
  return transfer::ParseServerAddress(owner_.Control().Server());
}

void CProgressorBox::SetTotals(uint32_t batchRange, uint32_t fileRange) {
  if (batchBar_) {
    batchBar_->setRange(0, BarValue(batchRange));
    batchBar_->setValue(0);
  }
  if (fileBar_) {
    fileBar_->setRange(0, BarValue(fileRange));
    fileBar_->setValue(0);
  }
}

void CProgressorBox::SetFile(const std::string& name, uint32_t /*fileSize*/,
                             uint32_t /*batchTotal*/, int position, int count) {
  if (!fileLine_) return;
  fileLine_->setText(QString("Datei %1 von %2... %3")
                         .arg(position + 1)
                         .arg(count)
                         .arg(QString::fromStdString(name)));
}

void CProgressorBox::SetProgress(int /*batchPercent*/, int /*filePercent*/, uint32_t batchBarValue,
                                 uint32_t fileBytes) {
  if (batchBar_) batchBar_->setValue(std::min(BarValue(batchBarValue), batchBar_->maximum()));
  if (fileBar_) fileBar_->setValue(std::min(BarValue(fileBytes), fileBar_->maximum()));
}

void CProgressorBox::SetRemaining(int batchSeconds, int /*fileSeconds*/) {
  if (timeLabel_) timeLabel_->setText(RemainingText(batchSeconds));
}

QString CProgressorBox::FileLine() const { return fileLine_ ? fileLine_->text() : QString(); }

int CProgressorBox::BatchPercent() const {
  if (!batchBar_ || batchBar_->maximum() <= 0) return 0;
  return static_cast<int>(100LL * batchBar_->value() / batchBar_->maximum());
}

void CProgressorBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (panel_) panel_->setGeometry(0, 0, width(), height());
}

}  // namespace panels
