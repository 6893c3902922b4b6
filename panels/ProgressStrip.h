#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ControlValues.h"
#include "transfer/RateEstimate.h"

namespace widgets {
class GradientProgress;
}

namespace panels {

// Each control type has its own family of strips: layout, captions and second-row texts.
enum class StripFamily { Standard, SingleImage, DropZone };
StripFamily StripFamilyOf(platform::ControlType type);
StripFamily StripFamilyOf(int16_t controlType);

// The progress box's two strips: the whole batch, and the current file (standard control only).
enum class StripKind { Batch, File };

// Child identifiers of a strip and of its windows.
inline constexpr int kBatchStripId = 1037;
inline constexpr int kFileStripId = 1038;
inline constexpr int kStripBarId = 1045;
inline constexpr int kStripPercentId = 1042;
inline constexpr int kStripTimeCaptionId = 1043;
inline constexpr int kStripTimeId = 1044;

// The bar's colours: from the start colour to the end colour on the background colour, where a
// pure white background is replaced by a light grey so the bar's end stays visible.
inline const QColor kStripBarStart{29, 74, 167};
inline const QColor kStripBarEnd{0, 26, 80};
inline const QColor kStripWhiteReplacement{235, 235, 235};
QColor StripBarBackground(const QColor& background);

// Places a strip's first row in a strip `width` pixels wide: the bar, the percent label, the
// time caption and the time (the drop-zone family shows no percent label or time caption and
// leaves them where they are). A null window is left out.
void PlaceStripBarRow(StripFamily family, int width, QWidget* bar, QWidget* percent,
                      QWidget* timeCaption, QWidget* time);

// One progress strip: a gradient bar with its percent text, the remaining time, and a second
// row with the file line. What the strip is told is kept at once; its windows take it over when
// Present runs, which the panel does once per screen frame, so a transfer that reports after
// every block of data costs a few comparisons per block and at most one paint per frame. The
// percent text follows the bar only when the bar has moved by more than 0.5 % of its range.
// UI thread only.
class CProgressStrip : public QWidget {
  Q_OBJECT

 public:
  // The colours come from the process's background colour at the time the strip is made.
  CProgressStrip(StripFamily family, StripKind kind, QWidget* parent);
  ~CProgressStrip() override;

  StripFamily Family() const { return family_; }
  StripKind Kind() const { return kind_; }

  // A new range: the bar at 0, the percent text and its memory cleared.
  void SetRange(uint32_t range);
  uint32_t Range() const { return gate_.Range(); }
  // The text after "von" in the percent text.
  void SetTotalSizeText(const std::string& text) { totalSizeText_ = text; }
  const std::string& TotalSizeText() const { return totalSizeText_; }
  // One progress step: the percent (-1: unknown, an empty text) and the bar's value.
  void SetProgress(int percent, uint32_t value);
  // The remaining time in seconds; -1 empties the label.
  void SetRemaining(int seconds);
  // The file being sent: the second row and the total-size text, as the family writes them.
  void SetFile(const std::string& name, uint32_t fileSize, uint32_t batchTotal, int position,
               int count);
  // Everything back to the start: bar at 0, texts empty (the range is kept).
  void Clear();

  // Called whenever something waits to be shown (the panel starts its frame timer).
  void SetPendingNotify(std::function<void()> notify) { pendingNotify_ = std::move(notify); }
  bool HasPending() const { return pending_; }
  // Hands what waits to the windows; answers whether anything changed.
  bool Present();

  // The windows (tests, the window tree).
  widgets::GradientProgress* Bar() const { return bar_; }
  QLabel* PercentLabel() const { return percent_; }
  QLabel* TimeCaption() const { return timeCaption_; }
  QLabel* TimeLabel() const { return time_; }
  QLabel* FileLine() const { return wide_; }
  QLabel* CounterLabel() const { return narrow_; }
  // The drop-zone family's "Übertrage:" label and the centred label with the file name.
  QLabel* SendingCaption() const { return sendingCaption_; }
  QLabel* SendingName() const { return sendingName_; }

  // How often the percent text was renewed and the bar moved since the strip was made.
  int TextRenewals() const { return textRenewals_; }
  int BarMoves() const { return barMoves_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Sets up a label of the strip (`made`, or a new plain one).
  QLabel* MakeLabel(int childId, const QString& text = QString(), QLabel* made = nullptr);
  void Layout();
  void MarkPending();
  int32_t BarPosition(uint32_t value) const;

  StripFamily family_;
  StripKind kind_;
  QColor background_;
  transfer::BarTextGate gate_;
  std::string totalSizeText_;
  int barShift_ = 0;  // the bar's range is an int: byte counts past 2 GB are halved

  // What the windows are to show.
  int32_t barMaximum_ = 0;
  int32_t barPosition_ = 0;
  QString percentText_;
  int shownSeconds_ = -1;
  QString timeText_;
  QString wideText_;
  QString narrowText_;
  QString sendingText_;
  bool rangeChanged_ = false;
  bool pending_ = false;
  std::function<void()> pendingNotify_;

  int textRenewals_ = 0;
  int barMoves_ = 0;

  widgets::GradientProgress* bar_ = nullptr;
  QLabel* percent_ = nullptr;
  QLabel* timeCaption_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* narrow_ = nullptr;
  QLabel* wide_ = nullptr;
  QLabel* sendingCaption_ = nullptr;
  QLabel* sendingName_ = nullptr;
};

}  // namespace panels
