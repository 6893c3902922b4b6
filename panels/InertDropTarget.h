#pragma once

#include <QObject>

class QWidget;

namespace panels {

// The drop guard of the transfer area's windows: every drag over a registered window that is
// not a list of local files (remote URLs, text, anything else) is answered with no drop effect
// and its drop is refused. A list of local files passes on to the window's own drop handling
// (the transfer lists and the drop zone take it; windows without one leave it unaccepted).
// UI thread only.
class CInertDropTarget : public QObject {
  Q_OBJECT

 public:
  explicit CInertDropTarget(QObject* parent = nullptr) : QObject(parent) {}

  // Makes `window` a drop site guarded by this target (and, for a scroll area, its viewport,
  // which is where drags arrive).
  void Register(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace panels
