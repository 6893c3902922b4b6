/*
 * Builds the progress panel that matches the owner's control type, together with a new upload
 * transfer that reports back through this box, each time the window is created; destroying the
 * window drops both. The transfer's callbacks for totals, file, progress, remaining time and image
 * go on to the current panel and do nothing while there is none. RunTransfer treats running_ as a
 * stack of nested runs, and Cancel acts on the innermost run. Wait cursors are counted so that
 * window teardown or destruction can restore every override cursor the box pushed.
 */
#include "panels/ProgressorBox.h"

#include <QApplication>
#include <QResizeEvent>

#include "panels/BoxOwner.h"
#include "panels/DropZoneProgressPanel.h"
#include "panels/ImageProgressPanel.h"
#include "panels/UploadProgressPanel.h"
#include "platform/ControlValues.h"
#include "transfer/ServerAddress.h"
#include "transfer/UploadTransfer.h"
#include "uploadlist/UploadList.h"
#include "widgets/OwnerDrawButton.h"

namespace panels {

CProgressorBox::CProgressorBox(IBoxOwner& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setObjectName("CProgressorBox");
  setProperty(widgets::kChildIdProperty, 1);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

CProgressorBox::~CProgressorBox() { EndWaitCursors(); }

void CProgressorBox::CreateWindow() {
  // Recreating takes down the old panel and transfer first, so the box never holds two panels.
  if (HasWindow()) DestroyWindow();
  handle_ = platform::NewWindowHandle();
  controlType_ = owner_.Control().ControlType();
  transfer_ = std::make_shared<transfer::UploadTransfer>(*this);
  transfer_->SetVariant(controlType_);
  transfer_->SetCancelKey();

  CProgressPanel* panel = nullptr;
  platform::IUploadControl& control = owner_.Control();
  // Any control type other than SingleImage or DropZone falls back to the generic upload panel.
  switch (platform::ControlTypeOf(controlType_)) {
    case platform::ControlType::SingleImage:
      panel = new CImageProgressPanel(control, clock_, this);
      break;
    case platform::ControlType::DropZone:
      panel = new CDropZoneProgressPanel(control, clock_, this);
      break;
    default:
      panel = new CUploadProgressPanel(control, clock_, this);
      break;
  }
  panel->SetCancelHandler([this] { Cancel(); });
  // The panel fills the box here, and resizeEvent keeps it filling after later size changes.
  panel->setGeometry(0, 0, width(), height());
  panel->show();
  panel_ = panel;
  show();
}

void CProgressorBox::DestroyWindow() {
  // A second call, or a call without a window, changes nothing.
  if (!HasWindow()) return;
  handle_ = 0;
  // A run still on the stack holds its own reference and releases the object when it ends.
  transfer_.reset();
  EndWaitCursors();
  hide();
  if (panel_) {
    // The panel may be on the stack (its cancel button's question pumps), so it goes later; it
    // leaves the box at once, so the box holds only the panel of its current window.
    panel_->hide();
    panel_->setParent(nullptr);
    panel_->deleteLater();
  }
  panel_ = nullptr;
}

void CProgressorBox::ResetProgress() {
  if (panel_) panel_->ResetProgress();
}

void CProgressorBox::SetExpectedBytes(uint32_t bytes) {
  expectedBytes_ = bytes;
  if (panel_) panel_->SetExpectedBytes(bytes);
}

bool CProgressorBox::RunTransfer(uploadlist::UploadList& list, int& errorCode,
                                 std::string& errorText) {
  // This local copy keeps the object alive if DestroyWindow or CreateWindow resets transfer_ while
  // the run pumps events.
  const std::shared_ptr<transfer::UploadTransfer> transfer = transfer_;
  if (!transfer) return false;
  const QPointer<CProgressorBox> self(this);
  // Saving and restoring the outer run makes running_ a stack: if run A starts nested run B,
  // running_ is B until B returns and then A again, so Cancel inside A still reaches A.
  const std::shared_ptr<transfer::UploadTransfer> outer = running_;
  running_ = transfer;
  // The variant is read from the transfer, fixed when its window was created, not from the control
  // as it is now.
  const bool dropZone =
      platform::ControlTypeOf(transfer->GetVariant()) == platform::ControlType::DropZone;
  const int result = dropZone ? transfer->UploadPerFile(list, errorText, errorCode)
                              : transfer->Upload(list, errorText, errorCode);
  // The page may have destroyed the control, and this box with it, while the run pumped.
  if (self) running_ = outer;
  // Any nonzero result from the upload counts as delivered.
  return result != 0;
}

void CProgressorBox::Cancel() {
  const std::shared_ptr<transfer::UploadTransfer> transfer = running_ ? running_ : transfer_;
  if (!transfer) return;
  const QPointer<CProgressorBox> self(this);
  // The question is modal; the control may be gone when it returns.
  if (transfer->AskCancel() && self) owner_.ShowFileView();
}

void CProgressorBox::PresentPending() {
  if (panel_) panel_->PresentPending();
}

platform::IUploadControl& CProgressorBox::Control() { return owner_.Control(); }

transfer::ServerAddress CProgressorBox::GetServerAddress() {
  return transfer::ParseServerAddress(owner_.Control().Server());
}

void CProgressorBox::SetTotals(uint32_t batchRange, uint32_t fileRange) {
  if (panel_) panel_->SetTotals(batchRange, fileRange);
}

void CProgressorBox::SetFile(const std::string& name, uint32_t fileSize, uint32_t batchTotal,
                             int position, int count) {
  if (panel_) panel_->SetFile(name, fileSize, batchTotal, position, count);
}

void CProgressorBox::SetProgress(int batchPercent, int filePercent, uint32_t batchBarValue,
                                 uint32_t fileBytes) {
  if (panel_) panel_->SetProgress(batchPercent, filePercent, batchBarValue, fileBytes);
}

void CProgressorBox::SetRemaining(int batchSeconds, int fileSeconds) {
  if (panel_) panel_->SetRemaining(batchSeconds, fileSeconds);
}

void CProgressorBox::ShowImage(const std::string& path) {
  if (panel_) panel_->ShowImage(path);
}

void CProgressorBox::BeginWaitCursor() {
  // Each call pushes exactly one override cursor, and the count must match the pushes so
  // EndWaitCursors pops only the box's own cursors.
  ++waitCursors_;
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CProgressorBox::EndWaitCursor() {
  // A window destroyed meanwhile has already taken its cursors down.
  if (waitCursors_ == 0) return;
  --waitCursors_;
  QApplication::restoreOverrideCursor();
}

void CProgressorBox::EndWaitCursors() {
  while (waitCursors_ > 0) EndWaitCursor();
}

void CProgressorBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (panel_) panel_->setGeometry(0, 0, width(), height());
}

}  // namespace panels
