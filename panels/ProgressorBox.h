#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "panels/ProgressPanel.h"
#include "platform/WindowHandle.h"
#include "transfer/TransferOwner.h"

namespace uploadlist {
class UploadList;
}
namespace transfer {
class UploadTransfer;
}

namespace panels {

class IBoxOwner;

// The progress box: shown while a run sends its files. When its window is created it builds the
// panel of the control type (CUploadProgressPanel, CImageProgressPanel or CDropZoneProgressPanel)
// and the transfer object that goes with it; both are released when the window is destroyed, so
// every rebuild of the control's panels gives a new object that connects to the Server address
// of that time, while the runs of one panel share its connection. The box is the transfer's
// owner panel: it answers the server address and hands the figures to its panel.
class CProgressorBox : public QWidget, public transfer::ITransferOwner {
  Q_OBJECT

 public:
  CProgressorBox(IBoxOwner& owner, QWidget* parent);
  ~CProgressorBox() override;

  void CreateWindow();
  void DestroyWindow();
  bool HasWindow() const { return handle_ != 0; }
  platform::WindowHandle Handle() const { return handle_; }

  // Both bars at zero, every text of the last run emptied, times unknown.
  void ResetProgress();
  // The drop-zone control's expected bytes for the run (its batch bar range).
  void SetExpectedBytes(uint32_t bytes);
  uint32_t ExpectedBytes() const { return expectedBytes_; }
  // Runs the transfer of the panel's variant over the list: one request per file in the
  // drop-zone control, one request for all files otherwise. Answers true when the files were
  // delivered. The run holds on to its transfer object: a rebuild while it pumps gives the new
  // panel a new object and lets this run end on its own. A run started inside it (page script)
  // runs nested on the current panel's object.
  bool RunTransfer(uploadlist::UploadList& list, int& errorCode, std::string& errorText);
  // The cancel button (command 1040): asks the question of the transfer of the innermost run on
  // the stack (or of the panel's object when none runs); on yes, back to the files.
  void Cancel();

  // The clock of the remaining-time mean; takes effect with the next panel (tests).
  void SetClock(SecondsClock clock) { clock_ = std::move(clock); }
  // The panel of the current window; nullptr without one.
  CProgressPanel* Panel() const { return panel_; }
  // Hands the figures waiting for the next screen frame to the windows now.
  void PresentPending();
  // How many wait cursors the box shows now.
  int WaitCursorDepth() const { return waitCursors_; }

  // transfer::ITransferOwner
  platform::IUploadControl& Control() override;
  transfer::ServerAddress GetServerAddress() override;
  void SetTotals(uint32_t batchRange, uint32_t fileRange) override;
  void SetFile(const std::string& name, uint32_t fileSize, uint32_t batchTotal, int position,
               int count) override;
  void SetProgress(int batchPercent, int filePercent, uint32_t batchBarValue,
                   uint32_t fileBytes) override;
  void SetRemaining(int batchSeconds, int fileSeconds) override;
  void ShowImage(const std::string& path) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Takes down every wait cursor the box shows.
  void EndWaitCursors();

  IBoxOwner& owner_;
  int16_t controlType_ = 0;
  platform::WindowHandle handle_ = 0;
  uint32_t expectedBytes_ = 0;
  SecondsClock clock_;
  int waitCursors_ = 0;
  std::shared_ptr<transfer::UploadTransfer> transfer_;
  std::shared_ptr<transfer::UploadTransfer> running_;  // the innermost run's transfer
  QPointer<CProgressPanel> panel_;
};

}  // namespace panels
