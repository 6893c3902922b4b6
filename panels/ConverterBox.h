#pragma once

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <string>

#include "conversion/ConversionHost.h"
#include "platform/WindowHandle.h"

namespace uploadlist {
class UploadList;
}

namespace panels {

class IBoxOwner;

// The converter box: shown while the images of a run are shrunk into the work folder, and the
// host of that conversion pass (its progress, thumbnail, cancel flag and pump). Like the other
// boxes, the object lives as long as the control and its window is rebuilt.
class CConverterBox : public QWidget, public conversion::IConversionHost {
  Q_OBJECT

 public:
  CConverterBox(IBoxOwner& owner, QWidget* parent);
  ~CConverterBox() override;

  void CreateWindow();
  void DestroyWindow();
  bool HasWindow() const { return handle_ != 0; }
  platform::WindowHandle Handle() const { return handle_; }

  // Bar at zero, no file line, no picture.
  void Reset();
  // Runs the conversion pass over the list. Answers true when the upload may go on; otherwise
  // `failureKind` is 1 when the user cancelled and 0 when a file could not be converted, and
  // `failureText` names the entry being worked on.
  bool Convert(uploadlist::UploadList& list, int& failureKind, std::string& failureText);
  // The cancel button (command 1040): asks the variant's question; on yes the pass stops at its
  // next check and the control shows the files again.
  void Cancel();

  // conversion::IConversionHost
  int16_t ControlType() const override { return controlType_; }
  std::string CurrentConversionSize() const override;
  std::string ConversionSize() const override;
  int16_t ConversionSizeType() const override;
  int16_t ScaleDynamic() const override;
  int32_t ConvertSize() const override;
  void SetProgressRange(int maximum) override;
  void SetProgressText(const std::string& name, uint32_t size, uint32_t total, int index,
                       int count) override;
  void SetProgressPosition(int filePosition, int batchPosition) override;
  void GetPictureSize(int& width, int& height) override;
  void ShowThumbnail(std::unique_ptr<imaging::ThumbnailBitmap> thumbnail) override;
  void HideThumbnail() override;
  bool IsCancelRequested() const override { return cancelRequested_; }
  void ClearCancelRequest() override { cancelRequested_ = false; }
  void PumpPendingMessages() override;
  std::string CancelKey() const override { return cancelKey_; }
  platform::WindowHandle Owner() const override;

  // The widgets as shown (tests).
  QString ProgressText() const { return line_ ? line_->text() : QString(); }
  int ProgressValue() const { return bar_ ? bar_->value() : 0; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  IBoxOwner& owner_;
  int16_t controlType_ = 0;
  std::string cancelKey_;
  bool cancelRequested_ = false;
  platform::WindowHandle handle_ = 0;
  QPointer<QWidget> panel_;
  QPointer<QProgressBar> bar_;
  QPointer<QLabel> line_;
  QPointer<QLabel> picture_;
  QPointer<QPushButton> cancel_;
};

}  // namespace panels
