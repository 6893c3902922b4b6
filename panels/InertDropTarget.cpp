/*
 * Guards drag and drop on registered widgets with an event filter, so only lists of local files
 * reach the widgets' own drop handling.
 */
#include "panels/InertDropTarget.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QWidget>
#include <string>
#include <vector>

#include "panels/DroppedFiles.h"

namespace panels {

void CInertDropTarget::Register(QWidget* window) {
  if (!window) return;
  window->setAcceptDrops(true);
  window->installEventFilter(this);
  // Drags on a scroll area arrive at its viewport, so the viewport is guarded as well.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(window)) {
    area->viewport()->setAcceptDrops(true);
    area->viewport()->installEventFilter(this);
  }
}

bool CInertDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      std::vector<std::string> paths;
      // Returning false lets the local file list pass on to the watched widget.
      if (LocalFilesOf(drop->mimeData(), paths)) return false;
      drop->setDropAction(Qt::IgnoreAction);
      drop->ignore();
      // The event is consumed, so the widget never sees the refused drag.
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace panels
