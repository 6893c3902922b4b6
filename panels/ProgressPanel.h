#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "panels/ProgressStrip.h"
#include "transfer/RateEstimate.h"
#include "widgets/ThemeLibrary.h"

namespace platform {
class IUploadControl;
}
namespace widgets {
class CTipButton;
}

namespace panels {

// The image static's child identifier and the cancel button's.
inline constexpr int kUploadImageId = 1050;
inline constexpr int kCancelButtonId = 1040;
// The cancel button's image index, which its hover message carries.
inline constexpr int kCancelImageIndex = 1;

// The clock the remaining-time mean reads, in whole seconds (tests hand in their own).
using SecondsClock = std::function<std::time_t()>;

// What the three progress panels share: the batch strip (and the standard control's file strip),
// the cancel button, the picture of the file being sent, the once-per-second mean of the
// remaining times, and the frame timer that hands the strips' figures to the screen at most once
// per screen frame. Each panel fills the progress box and bears its window name. UI thread only.
class CProgressPanel : public QWidget {
  Q_OBJECT

 public:
  ~CProgressPanel() override;

  // The progress box's operations (see CProgressorBox).
  virtual void SetTotals(uint32_t batchRange, uint32_t fileRange);
  virtual void SetFile(const std::string& name, uint32_t fileSize, uint32_t batchTotal,
                       int position, int count);
  virtual void SetProgress(int batchPercent, int filePercent, uint32_t batchBarValue,
                           uint32_t fileBytes);
  virtual void SetRemaining(int batchSeconds, int fileSeconds);
  // Bars at zero and every text of the last run emptied, then SetProgress(0, 0, 0, 0) and
  // SetRemaining(-1, -1).
  void ResetProgress();
  // The batch bar's range before a run (the drop-zone control's expected bytes).
  void SetExpectedBytes(uint32_t bytes);
  // Puts the picture of `path` into the image static, scaled to fit it; an empty path, a file
  // that is no readable picture, or a panel without picture area clears it. The picture comes
  // with a frame, at most four times a second; a file sent faster may never be pictured.
  void ShowImage(const std::string& path);

  // Runs when the cancel button is pressed.
  void SetCancelHandler(std::function<void()> handler) { cancelHandler_ = std::move(handler); }

  CProgressStrip* BatchStrip() const { return batch_; }
  CProgressStrip* FileStrip() const { return file_; }
  widgets::CTipButton* CancelButton() const { return cancel_; }
  QLabel* ImageStatic() const { return image_; }
  const QColor& Background() const { return background_; }

  // Hands the strips' waiting figures, and a waiting picture, to their windows now (the frame
  // timer does it otherwise).
  void PresentPending();
  // How often the frame timer is started at most: once per frame of the panel's screen.
  int FrameIntervalMs() const;

 protected:
  // `background` fills the panel and the cancel button's background; `imageArea` makes the
  // image static.
  CProgressPanel(platform::IUploadControl& control, SecondsClock clock, const QColor& background,
                 const QColor& buttonBrush, bool imageArea, QWidget* parent);

  // Places the children for the panel's size.
  virtual void LayoutChildren() = 0;
  // Gives a strip the panel's frame timer.
  CProgressStrip* AddStrip(StripKind kind);
  void PlaceCancelButton();
  // The image static at the bottom, above the cancel button: I pixels high, IW wide.
  void PlaceImage(int imageHeight, int imageWidth);
  // Shows the mean remaining times in the time labels, once per second.
  void ShowRemainingMean(int batchSeconds, int fileSeconds);

  std::time_t Now() const { return clock_(); }

  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

  platform::IUploadControl& control_;
  // DisplayImageAtUpload when the panel was made.
  int32_t displayImage_ = 0;
  CProgressStrip* batch_ = nullptr;
  CProgressStrip* file_ = nullptr;

 private:
  void RequestFrame();
  // One frame: the strips' figures, and the waiting picture when `now` or when the last one is
  // old enough.
  void PresentFrame(bool now);
  void LoadPicture();

  SecondsClock clock_;
  QColor background_;
  widgets::CThemeLibrary theme_;
  widgets::CTipButton* cancel_ = nullptr;
  QLabel* image_ = nullptr;
  std::string picturePath_;
  bool picturePending_ = false;
  QElapsedTimer pictureClock_;  // since the last picture was loaded
  QSize pictureFor_;
  transfer::RemainingTimeMean mean_;
  QBasicTimer frame_;
  std::function<void()> cancelHandler_;
};

}  // namespace panels
