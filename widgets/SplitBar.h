#pragma once

#include <QPoint>
#include <QWidget>
#include <cstdint>

namespace widgets {

// The split bar's child identifier and width.
inline constexpr int kSplitBarId = 1056;
inline constexpr int kSplitBarWidth = 4;
// The tree's share of the box width stays within these bounds while the bar is dragged.
inline constexpr int32_t kMinSplitPercentage = 5;
inline constexpr int32_t kMaxSplitPercentage = 95;

// The vertical bar between the folder tree and the file list that the user drags to change the
// tree's share of the parent's width. While dragged it reports the new share to its parent
// (Reported), which lays itself out again and copies the share back with SetPercentage.
// UI thread only.
class CSplitBar : public QWidget {
  Q_OBJECT

 public:
  explicit CSplitBar(QWidget* parent = nullptr);

  void SetPercentage(int32_t percentage) { percentage_ = percentage; }
  int32_t Percentage() const { return percentage_; }
  bool IsDragging() const { return dragging_; }

  // The share after a drag by `dx` pixels over a parent `parentWidth` pixels wide, from `current`:
  // truncated toward zero, below 5 made 5, 96 and above made 95.
  static int32_t DraggedPercentage(int32_t current, int dx, int parentWidth);

 signals:
  // Sent (synchronously) on every drag step with the new share.
  void Reported(int percentage);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int32_t percentage_ = 0;
  QPoint dragStart_;
  bool dragging_ = false;
};

}  // namespace widgets
