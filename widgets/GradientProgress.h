#pragma once

#include <QColor>
#include <QProgressBar>
#include <QString>
#include <cstdint>

namespace widgets {

// How the percent text is coloured where the bar's end passes under it.
struct PercentTextSplit {
  enum class Kind { AllText, AllOverBar, Split };
  Kind kind = Kind::AllText;
  int overBarCharacters = 0;  // for Split: the first characters drawn in the over-bar colour
};

// A progress bar painted as a banded colour gradient from the start colour towards the end
// colour, with a centred percent text ("%3.0f %%", or "%3.0f %% von <total>") that takes the
// over-bar colour where the bar lies under it. It paints off-screen and copies once, without
// erasing. UI thread only.
class GradientProgress : public QProgressBar {
  Q_OBJECT

 public:
  explicit GradientProgress(QWidget* parent = nullptr);

  // Stores both ends, sets the position to the minimum and passes the range on.
  void SetRange(int32_t minimum, int32_t maximum);
  // Stores the position, schedules a repaint without erasing and passes it on. Neither call
  // paints: the paint comes with the event loop's next frame, however often the bar moved.
  void SetPos(int32_t position);
  void SetStep(int32_t step) { step_ = step; }

  void SetStartColor(const QColor& color) {
    startColor_ = color;
    update();
  }
  void SetEndColor(const QColor& color) {
    endColor_ = color;
    update();
  }
  void SetBkColor(const QColor& color) {
    backgroundColor_ = color;
    update();
  }
  void SetTextColor(const QColor& color) {
    textColor_ = color;
    update();
  }
  void SetBarTextColor(const QColor& color) {
    barTextColor_ = color;
    update();
  }
  void SetShowText(bool show) {
    showText_ = show;
    update();
  }
  void SetTotalText(const QString& total) {
    totalText_ = total;
    update();
  }
  void SetOffset(int32_t offset) {
    offset_ = offset;
    update();
  }

  int32_t Minimum() const { return minimum_; }
  int32_t Maximum() const { return maximum_; }
  int32_t Pos() const { return position_; }
  int32_t Step() const { return step_; }

  // The percent text for the current state; empty when no text is shown.
  QString PercentText() const;
  QString text() const override { return PercentText(); }

  // Where the text of `length` characters, `textWidth` pixels wide, centred in `width`, changes
  // colour when the bar covers `fill` pixels.
  static PercentTextSplit SplitPercentText(int width, int textWidth, int length, double fill);

  // Paints the bar into `image` (the size of the widget).
  void Render(QImage& image) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Makes a change to the underlying QProgressBar without the immediate repaint it would do.
  template <typename Change>
  void PassOn(const Change& change);

  int32_t minimum_ = 0;
  int32_t maximum_ = 100;
  int32_t step_ = 10;
  int32_t position_ = 0;
  QColor startColor_{255, 0, 0};
  QColor endColor_{0, 0, 255};
  QColor backgroundColor_;
  QColor barTextColor_{Qt::white};
  QColor textColor_{Qt::black};
  bool showText_ = false;
  QString totalText_;
  int32_t offset_ = 0;
};

}  // namespace widgets
