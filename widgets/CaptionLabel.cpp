/*
 * Paints a caption label by hand: two nested 3D frames, a button-face fill and the text, in
 * palette colours read at each paint.
 */
#include "widgets/CaptionLabel.h"

#include <QPainter>

#include "widgets/DesignFont.h"
#include "widgets/Drawing.h"
#include "widgets/SystemColors.h"

namespace widgets {
namespace {

constexpr int kTextLeft = 4;
constexpr int kTextTop = 1;

}  // namespace

CCaptionLabel::CCaptionLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setFont(MakeDesignFont(kNormalFont));
  // The frames and fill cover every pixel, so nothing need be erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CCaptionLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const SystemColors colors = SystemColors::From(palette());
  QRect frame = rect();
  Draw3dRect(painter, frame, colors.highlight3D, colors.buttonShadow);
  // Repainting one row shorter leaves a buttonShadow bottom row under a darkShadow3D row and right
  // edge.
  frame.setBottom(frame.bottom() - 1);
  Draw3dRect(painter, frame, colors.highlight3D, colors.darkShadow3D);
  frame.adjust(1, 1, -1, -1);
  painter.fillRect(frame, colors.buttonFace);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics(font());
  painter.drawText(QPoint(frame.left() + kTextLeft, frame.top() + kTextTop + metrics.ascent()),
                   text());
}

}  // namespace widgets
