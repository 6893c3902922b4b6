#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/qt/PrivateMessageEvent.h"

namespace widgettest {

// A palette whose system colours all differ, so a pixel tells which one was drawn.
inline QPalette DistinctPalette() {
  QPalette palette = QApplication::palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Button, QColor(200, 200, 200));
    palette.setColor(group, QPalette::ButtonText, QColor(0, 0, 0));
    palette.setColor(group, QPalette::Light, QColor(255, 255, 255));
    palette.setColor(group, QPalette::Midlight, QColor(230, 230, 230));
    palette.setColor(group, QPalette::Dark, QColor(120, 120, 120));
    palette.setColor(group, QPalette::Shadow, QColor(60, 60, 60));
    palette.setColor(group, QPalette::WindowText, QColor(0, 0, 0));
  }
  return palette;
}

inline QColor Pixel(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

// The pixels of `image` inside `area` that have exactly `color`.
inline int CountColor(const QImage& image, const QRect& area, const QColor& color) {
  int count = 0;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (QColor(image.pixel(x, y)).rgb() == color.rgb()) ++count;
    }
  }
  return count;
}

// The smallest rectangle holding every pixel of `color`; null when there is none.
inline QRect BoundsOf(const QImage& image, const QRect& area, const QColor& color) {
  QRect bounds;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (QColor(image.pixel(x, y)).rgb() == color.rgb()) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

// The smallest rectangle holding every dark pixel (all channels below 100): text, whatever its
// smoothing.
inline QRect BoundsOfDark(const QImage& image, const QRect& area) {
  QRect bounds;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor c(image.pixel(x, y));
      if (c.red() < 100 && c.green() < 100 && c.blue() < 100) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

// Sends a mouse event with the given buttons held to `widget` at `local`.
inline void SendMouse(QWidget& widget, QEvent::Type type, QPoint local,
                      Qt::MouseButton button = Qt::NoButton, Qt::MouseButtons held = Qt::NoButton) {
  QMouseEvent event(type, QPointF(local), QPointF(widget.mapToGlobal(local)), button, held,
                    Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

// A panel that records the private messages its buttons send it.
class RecordingPanel : public QWidget {
 public:
  struct Message {
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
  };
  std::vector<Message> messages;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == platform::PrivateMessageEvent::Type()) {
      const auto* message = static_cast<platform::PrivateMessageEvent*>(event);
      messages.push_back({message->Message(), message->WParam(), message->LParam()});
      return true;
    }
    return QWidget::event(event);
  }
};

}  // namespace widgettest
