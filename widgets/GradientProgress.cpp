#include "widgets/GradientProgress.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "widgets/DesignFont.h"

namespace widgets {
namespace {

// The step count of the gradient when both colours are black.
constexpr int kBlackSteps = 255;

int Channel(int start, int64_t k, int difference, int steps) {
  return std::clamp(static_cast<int>(start + k * difference / steps), 0, 255);
}

}  // namespace

GradientProgress::GradientProgress(QWidget* parent) : QProgressBar(parent) {
  backgroundColor_ = palette().color(QPalette::Button);
  // Every pixel is painted: nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QProgressBar::setRange(minimum_, maximum_);
  QProgressBar::setValue(position_);
}

void GradientProgress::SetRange(int32_t minimum, int32_t maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  position_ = minimum;
  PassOn([&] { QProgressBar::setRange(minimum, std::max(minimum, maximum)); });
}

void GradientProgress::SetPos(int32_t position) {
  position_ = position;
  PassOn([&] { QProgressBar::setValue(position); });
}

template <typename Change>
void GradientProgress::PassOn(const Change& change) {
  // QProgressBar repaints at once, inside the call, whenever it thinks the change shows (and
  // with its own paint replaced it never learns what was shown, so it always thinks so). A
  // transfer moves the bar between blocks; the repaint is left to the event loop, which merges
  // all changes made since the last frame into one paint.
  if (!updatesEnabled()) {
    change();
    return;
  }
  setUpdatesEnabled(false);
  change();
  setUpdatesEnabled(true);  // schedules the paint
}

QString GradientProgress::PercentText() const {
  if (!showText_ || position_ <= minimum_ || position_ > maximum_) return QString();
  const double remaining = static_cast<double>(maximum_) - offset_ - minimum_;
  const double done = static_cast<double>(std::max(position_ - offset_, 0)) - minimum_;
  // With nothing left to count, the text says whether the end was reached.
  const double shown =
      remaining != 0 ? done * 100.0 / remaining : (position_ >= maximum_ ? 100.0 : 0.0);
  if (totalText_.isEmpty()) return QString::asprintf("%3.0f %%", shown);
  return QString::asprintf("%3.0f %% von ", shown) + totalText_;
}

PercentTextSplit GradientProgress::SplitPercentText(int width, int textWidth, int length,
                                                    double fill) {
  PercentTextSplit split;
  if (length <= 0) return split;
  const int average = textWidth / length;
  const double left = (width - textWidth) * 0.5;
  if (fill < left + average) return split;
  if (fill > (width + textWidth) * 0.5) {
    split.kind = PercentTextSplit::Kind::AllOverBar;
    return split;
  }
  int characters = average > 0 ? static_cast<int>((fill - left) / average) + 1 : length - 1;
  characters = std::min(characters, length - 1);
  if (characters <= 0) return split;
  split.kind = PercentTextSplit::Kind::Split;
  split.overBarCharacters = characters;
  return split;
}

void GradientProgress::Render(QImage& image) const {
  const int width = image.width();
  const int height = image.height();
  QPainter painter(&image);
  if (position_ <= minimum_ || position_ > maximum_) {
    painter.fillRect(image.rect(), backgroundColor_);
    return;
  }
  const bool vertical = orientation() == Qt::Vertical;
  const int axis = vertical ? height : width;
  // The bar's length is the position's share of the maximum (not of the range).
  const double share = maximum_ > 0 ? static_cast<double>(position_) / maximum_ : 1.0;
  const int barEnd = static_cast<int>(share * axis);

  int dR = endColor_.red() - startColor_.red();
  int dG = endColor_.green() - startColor_.green();
  int dB = endColor_.blue() - startColor_.blue();
  int steps = std::max({std::abs(dR), std::abs(dG), std::abs(dB)});
  if (steps == 0) {
    dR = startColor_.red();
    dG = startColor_.green();
    dB = startColor_.blue();
    steps = std::max({dR, dG, dB});
    if (steps == 0) steps = kBlackSteps;
  }
  const double band = static_cast<double>(axis) / steps;
  for (int k = 0; k < steps; ++k) {
    const int from = static_cast<int>(k * band);
    // The last band ends at the edge, which the real-valued band width may fall short of.
    const int to = k + 1 == steps ? axis : static_cast<int>((k + 1) * band);
    const QColor color(Channel(startColor_.red(), k, dR, steps),
                       Channel(startColor_.green(), k, dG, steps),
                       Channel(startColor_.blue(), k, dB, steps));
    painter.fillRect(
        vertical ? QRect(0, from, width + 1, to - from) : QRect(from, 0, to - from, height + 1),
        color);
    if (barEnd < to) {
      painter.fillRect(
          vertical ? QRect(0, to, width + 1, axis - to) : QRect(to, 0, axis - to, height + 1),
          backgroundColor_);
      break;
    }
  }

  if (!showText_) return;
  const QString text = PercentText();
  const QFont font = MakeDesignFont(kBoldFont);
  const QFontMetrics metrics(font);
  const int textWidth = metrics.horizontalAdvance(text);
  const int64_t percent = static_cast<int64_t>(position_ - minimum_) * 100 /
                          (static_cast<int64_t>(maximum_) - minimum_);
  const double fill = width * static_cast<double>(percent) * 0.01;
  const PercentTextSplit split = SplitPercentText(width, textWidth, text.length(), fill);
  const int x = width / 2 - textWidth / 2;
  const int baseline = metrics.ascent();
  painter.setFont(font);
  switch (split.kind) {
    case PercentTextSplit::Kind::AllText:
      painter.setPen(textColor_);
      painter.drawText(x, baseline, text);
      break;
    case PercentTextSplit::Kind::AllOverBar:
      painter.setPen(barTextColor_);
      painter.drawText(x, baseline, text);
      break;
    case PercentTextSplit::Kind::Split: {
      const QString first = text.left(split.overBarCharacters);
      painter.setPen(barTextColor_);
      painter.drawText(x, baseline, first);
      painter.setPen(textColor_);
      painter.drawText(x + metrics.horizontalAdvance(first), baseline,
                       text.mid(split.overBarCharacters));
      break;
    }
  }
}

void GradientProgress::paintEvent(QPaintEvent*) {
  QImage image(size(), QImage::Format_RGB32);
  Render(image);
  QPainter painter(this);
  painter.drawImage(0, 0, image);
}

}  // namespace widgets
