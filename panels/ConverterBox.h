#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>

#include "uploadlist/ConversionHost.h"
#include "platform/ControlValues.h"
#include "platform/WindowHandle.h"
#include "transfer/RateEstimate.h"

class QLabel;

namespace uploadlist {
class UploadList;
}

namespace widgets {
class GradientProgress;
class COwnerDrawButton;
}  // namespace widgets

namespace panels {

class IBoxOwner;
class CConverterVariant;

// The converter box: shown while the images of a run are shrunk into the work folder, and the
// host of that conversion pass (its progress, thumbnail, cancel flag and pump). Its window holds
// one of three variants, chosen by ControlType when the window is created: the standard one
// with a progress strip, the thumbnail of the photo being converted and a cancel button; the
// single-image one with a strip and the button; the drop zone's one-line strip beside its
// button. Like the other boxes, the object lives as long as the control and its window is
// rebuilt. UI thread only.
class CConverterBox : public QWidget, public uploadlist::IConversionHost {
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

  // uploadlist::IConversionHost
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
  // The picture area's client size as it is laid out for the box's current size, also before
  // the box has been shown for the first time; 0 x 0 in the variants without a picture.
  void GetPictureSize(int& width, int& height) override;
  void ShowThumbnail(std::unique_ptr<imaging::ThumbnailBitmap> thumbnail) override;
  void HideThumbnail() override;
  bool IsCancelRequested() const override { return cancelRequested_; }
  void ClearCancelRequest() override { cancelRequested_ = false; }
  void PumpPendingMessages() override;
  std::string CancelKey() const override { return cancelKey_; }
  platform::WindowHandle Owner() const override;

  // The widgets as shown (tests and the window tree).
  // The file line the user reads: the wide label of the standard and single-image strips, the
  // (hidden) "Optimiere: %s" label of the drop zone's.
  QString ProgressText() const;
  // The drop zone's "(Datei %d von %d)" counter (kept hidden); empty in the other variants.
  QString CounterText() const;
  int ProgressValue() const;
  int ProgressMaximum() const;
  CConverterVariant* Variant() const { return variant_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Gives the variant the box's size and lays it out at once: a hidden box gets its resize
  // event only when it is shown, and the pass measures the picture before that.
  void FitVariant();

  IBoxOwner& owner_;
  int16_t controlType_ = 0;
  std::string cancelKey_;
  bool cancelRequested_ = false;
  platform::WindowHandle handle_ = 0;
  QPointer<CConverterVariant> variant_;
};

// One variant window of the converter box: the progress panel with its strip, the picture
// (standard only) and the cancel button, laid out by the variant's table.
class CConverterVariant : public QWidget {
  Q_OBJECT

 public:
  CConverterVariant(platform::ControlType type, QWidget* parent);

  void Layout();
  platform::ControlType Type() const { return type_; }

  QWidget* Panel() const { return panel_; }
  widgets::GradientProgress* Bar() const { return bar_; }
  QLabel* PercentLabel() const { return percent_; }
  QLabel* TimeCaption() const { return timeCaption_; }
  QLabel* TimeLabel() const { return time_; }
  // The wide second-row label (standard and single image).
  QLabel* FileLine() const { return fileLine_; }
  // The drop zone's "Optimiere: %s" label and its "(Datei %d von %d)" counter.
  QLabel* NameLabel() const { return nameLabel_; }
  QLabel* CounterLabel() const { return counter_; }
  QLabel* Picture() const { return picture_; }
  widgets::COwnerDrawButton* CancelButton() const { return cancel_; }

  // Range and position of the bar; the percent text follows the 0.5 % rule of every bar.
  void SetRange(int maximum);
  void SetPosition(int value);
  void SetTotalText(const QString& total);

 signals:
  void CancelClicked();

 protected:
  // Answers the hover notification of a button (1127 with 1060) as a mouse move beside it.
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void LayoutStrip(int width, int height);

  platform::ControlType type_;
  QColor background_;
  QWidget* panel_ = nullptr;
  widgets::GradientProgress* bar_ = nullptr;
  QLabel* percent_ = nullptr;
  QLabel* timeCaption_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* fileLine_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLabel* counter_ = nullptr;
  QLabel* picture_ = nullptr;
  widgets::COwnerDrawButton* cancel_ = nullptr;
  QString totalText_;
  transfer::BarTextGate gate_;
  uint32_t gateRange_ = 0;
  uint32_t lastShown_ = 0;
  bool textShown_ = false;
};

}  // namespace panels
