#include "platform/qt/MessagePump.h"

#include <QCoreApplication>
#include <QObject>

#include "platform/CancelRegistry.h"

namespace platform {
namespace {

// A timer that fires at every round (interval 0) would keep the queue busy for ever; the caller
// pumps again after its next step anyway.
constexpr int kMaxRounds = 64;

// Counts the events the application delivers, so a round can tell whether anything was pending
// (Qt 6 no longer answers that question before dispatching).
class DeliveryCounter : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent*) override {
    ++count;
    return false;
  }
};

}  // namespace

void PumpPendingMessages(const std::string& cancelKey) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  DeliveryCounter counter;
  app->installEventFilter(&counter);
  for (int round = 0; round < kMaxRounds; ++round) {
    // The page may have destroyed the control during the previous round.
    if (IsCancelled(cancelKey) != 0) break;
    counter.count = 0;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (counter.count == 0) break;
  }
  app->removeEventFilter(&counter);
}

}  // namespace platform
