/*
 * Checks that messages posted to a window's handle are queued and delivered later as
 * PrivateMessageEvents on the UI thread. It also checks that posts to an unknown handle or a
 * vanished window are refused or dropped, and that each worker thread's posts keep their order.
 * Receiver registers itself under a fresh handle and records what arrives, and DrainEvents runs
 * the event loop so queued messages come through. The MessagePump tests check that
 * PumpPendingMessages delivers pending messages and those posted meanwhile until the window's
 * cancel flag reads set, and that it returns even while a zero-interval timer keeps the loop busy.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/CancelRegistry.h"
#include "platform/WindowHandle.h"
#include "platform/WindowMessages.h"
#include "platform/qt/MessagePump.h"
#include "platform/qt/PrivateMessageEvent.h"
#include "platform/qt/WindowRegistry.h"

using namespace platform;

namespace {

// One delivered message; the defaulted equality lets a whole vector of them be checked in one
// EXPECT_EQ.
struct Received {
  unsigned message;
  uintptr_t wParam;
  intptr_t lParam;
  bool operator==(const Received&) const = default;
};

// A window that records the private messages it is sent.
class Receiver : public QWidget {
 public:
  explicit Receiver(QWidget* parent = nullptr) : QWidget(parent), handle(NewWindowHandle()) {
    WindowRegistry::Register(handle, this);
  }
  WindowHandle handle;
  std::vector<Received> got;
  std::function<void(const PrivateMessageEvent&)> onMessage;

 protected:
  // The message is recorded before onMessage runs, so a handler that posts again sees its own
  // message already in got; returning true keeps QWidget::event from seeing the event.
  bool event(QEvent* event) override {
    if (event->type() == PrivateMessageEvent::Type()) {
      const auto* message = static_cast<PrivateMessageEvent*>(event);
      got.push_back({message->Message(), message->WParam(), message->LParam()});
      if (onMessage) onMessage(*message);
      return true;
    }
    return QWidget::event(event);
  }
};

// Several passes give messages posted while earlier ones were handled a chance to arrive as well.
void DrainEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace

TEST(WindowRegistry, PostedMessagesArriveLaterOnTheUiThread) {
  Receiver window;
  EXPECT_EQ(WindowRegistry::Find(window.handle), &window);
  ASSERT_TRUE(PostToWindow(window.handle, kMsgPreviewReady, kPreviewReadyParam, 42));
  ASSERT_TRUE(PostToWindow(window.handle, kMsgSkinDownload, kSkinDownloadParam, -1));
  // Posting only queues, so a synchronous delivery would fail this check.
  EXPECT_TRUE(window.got.empty()) << "posting never delivers on the spot";
  DrainEvents();
  const std::vector<Received> expected = {{kMsgPreviewReady, kPreviewReadyParam, 42},
                                          {kMsgSkinDownload, kSkinDownloadParam, -1}};
  EXPECT_EQ(window.got, expected);
  // Handle 0 and a fresh handle that was never registered are both refused with false.
  EXPECT_FALSE(PostToWindow(0, kMsgPreviewReady, kPreviewReadyParam, 0));
  EXPECT_FALSE(PostToWindow(NewWindowHandle(), kMsgPreviewReady, kPreviewReadyParam, 0));
}

TEST(WindowRegistry, MessagesForAWindowThatIsGoneAreDropped) {
  struct Case {
    const char* how;
    std::function<void(std::unique_ptr<QWidget>&, Receiver*)> destroy;
  };
  // Three ways the window goes while a message to it is still queued; the second case shares the
  // first lambda, but there owner is the parent, so the Receiver dies as a child.
  const Case cases[] = {
      {"deleted", [](std::unique_ptr<QWidget>& owner, Receiver*) { owner.reset(); }},
      {"deleted with its parent", [](std::unique_ptr<QWidget>& owner, Receiver*) { owner.reset(); }},
      {"unregistered, then deleted later",
       [](std::unique_ptr<QWidget>& owner, Receiver* window) {
         // Unregistering first makes the handle unknown at once, although the widget lives on
         // until the event loop runs deleteLater.
         WindowRegistry::Unregister(window->handle);
         owner->deleteLater();
         // Ownership passes to deleteLater, so the unique_ptr must not delete the widget as well.
         owner.release();
       }},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].how);
    std::unique_ptr<QWidget> owner;
    Receiver* window;
    if (i == 1) {
      owner = std::make_unique<QWidget>();
      window = new Receiver(owner.get());
    } else {
      auto* own = new Receiver();
      owner.reset(own);
      window = own;
    }
    const WindowHandle handle = window->handle;
    // A second live window whose single message proves the queue really drained.
    Receiver witness;
    ASSERT_TRUE(PostToWindow(handle, kMsgPreviewReady, kPreviewReadyParam, 1));  // still queued
    cases[i].destroy(owner, window);
    EXPECT_EQ(WindowRegistry::Find(handle), nullptr);
    EXPECT_FALSE(PostToWindow(handle, kMsgPreviewReady, kPreviewReadyParam, 2));
    ASSERT_TRUE(PostToWindow(witness.handle, kMsgHover, 0, kHoverCode));
    DrainEvents();  // the queued message must not reach freed memory (the sanitizer build checks)
    EXPECT_EQ(witness.got.size(), 1u);
  }
}

TEST(WindowRegistry, WorkerThreadsPostInOrder) {
  Receiver window;
  constexpr int kThreads = 4;
  constexpr int kPerThread = 500;
  std::vector<std::thread> workers;
  std::atomic<int> refused{0};
  // wParam carries the thread index and lParam that thread's counter, so per-thread order can be
  // checked after the threads interleave.
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i)
        if (!PostToWindow(window.handle, kMsgPreviewReady, static_cast<uintptr_t>(t), i)) ++refused;
    });
  for (auto& worker : workers) worker.join();
  DrainEvents();
  EXPECT_EQ(refused.load(), 0);
  ASSERT_EQ(window.got.size(), static_cast<size_t>(kThreads * kPerThread));
  std::vector<intptr_t> next(kThreads, 0);
  for (const Received& r : window.got) {
    ASSERT_LT(r.wParam, static_cast<uintptr_t>(kThreads));
    // next holds the lParam expected next from each thread; for example thread 2's messages must
    // read 0, 1, 2 and so on, whatever falls between them.
    EXPECT_EQ(r.lParam, next[r.wParam]++) << "one thread's messages keep their order";
  }
}

TEST(WindowRegistry, WorkersMayPostWhileTheWindowIsDestroyed) {
  // Windows come and go on the UI thread while a worker keeps posting to whichever is current.
  std::atomic<WindowHandle> target{0};
  std::atomic<bool> stop{false};
  std::atomic<int> accepted{0};
  std::thread worker([&] {
    while (!stop)
      if (PostToWindow(target.load(), kMsgSkinDownload, kSkinDownloadParam, 0)) ++accepted;
  });
  size_t delivered = 0;
  for (int round = 0; round < 200; ++round) {
    auto window = std::make_unique<Receiver>();
    target = window->handle;
    while (accepted.load() == 0 && round == 0) std::this_thread::yield();
    QCoreApplication::processEvents();
    delivered += window->got.size();
    // The window dies while the worker may still post to its handle; those queued messages must be
    // dropped.
    window.reset();
  }
  stop = true;
  worker.join();
  DrainEvents();
  EXPECT_GT(accepted.load(), 0);
  // Accepted posts can be dropped when their window dies first, so delivery may fall short but
  // never exceed.
  EXPECT_LE(delivered, static_cast<size_t>(accepted.load()));
}

TEST(MessagePump, DeliversWhatIsPendingAndWhatThatPosts) {
  Receiver window;
  const std::string key = FormatCancelKey(window.handle);
  SetCancelFlag(key, 0);
  // Each message below 5 posts the next one, so 1 leads to 2, 3, 4 and 5: five messages within one
  // pump call.
  window.onMessage = [&](const PrivateMessageEvent& message) {
    if (message.LParam() < 5) PostToWindow(window.handle, kMsgPreviewReady, 0, message.LParam() + 1);
  };
  ASSERT_TRUE(PostToWindow(window.handle, kMsgPreviewReady, 0, 1));
  PumpPendingMessages(key);
  ASSERT_EQ(window.got.size(), 5u) << "messages posted while pumping are pumped too";
  EXPECT_EQ(window.got.back().lParam, 5);
  RemoveCancelKey(key);
}

TEST(MessagePump, StopsOnceTheControlReadsCancelled) {
  Receiver window;
  const std::string key = FormatCancelKey(window.handle);
  SetCancelFlag(key, 0);
  // The second message plays the page closing the control while the pump runs.
  window.onMessage = [&](const PrivateMessageEvent& message) {
    // Message 3 is still posted after the flag is set, but the pump must stop before delivering
    // it.
    if (message.LParam() == 2) SetCancelFlag(key, 1);
    PostToWindow(window.handle, kMsgPreviewReady, 0, message.LParam() + 1);
  };
  ASSERT_TRUE(PostToWindow(window.handle, kMsgPreviewReady, 0, 1));
  PumpPendingMessages(key);
  EXPECT_EQ(window.got.size(), 2u);

  window.got.clear();
  window.onMessage = nullptr;
  // The flag is still set here, so message 9 stays queued; DrainEvents at the end delivers the
  // leftovers while the window is still alive.
  ASSERT_TRUE(PostToWindow(window.handle, kMsgPreviewReady, 0, 9));
  PumpPendingMessages(key);
  EXPECT_TRUE(window.got.empty()) << "a cancelled control pumps nothing";
  RemoveCancelKey(key);
  DrainEvents();
}

TEST(MessagePump, ReturnsWhileATimerKeepsFiring) {
  QTimer busy;
  int fired = 0;
  QObject::connect(&busy, &QTimer::timeout, [&] { ++fired; });
  // An interval of 0 fires on every pass of the event loop, so the queue never runs empty.
  busy.start(0);
  PumpPendingMessages(FormatCancelKey(NewWindowHandle()));
  busy.stop();
  EXPECT_GT(fired, 0);
}
