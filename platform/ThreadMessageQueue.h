#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace platform {

// One message in a worker thread's queue.
struct ThreadMessage {
  unsigned message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// The small thread-safe message queue of a worker thread: any thread posts, the worker waits.
class ThreadMessageQueue {
 public:
  void Post(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      queue_.push_back(ThreadMessage{message, wParam, lParam});
    }
    ready_.notify_one();
  }

  // Blocks until a message is there and takes it.
  ThreadMessage Wait() {
    std::unique_lock<std::mutex> guard(lock_);
    ready_.wait(guard, [this] { return !queue_.empty(); });
    return Take();
  }

  // Waits at most `timeout`; answers false when nothing came.
  bool WaitFor(std::chrono::milliseconds timeout, ThreadMessage& message) {
    std::unique_lock<std::mutex> guard(lock_);
    if (!ready_.wait_for(guard, timeout, [this] { return !queue_.empty(); })) return false;
    message = Take();
    return true;
  }

  bool TryTake(ThreadMessage& message) {
    std::lock_guard<std::mutex> guard(lock_);
    if (queue_.empty()) return false;
    message = Take();
    return true;
  }

 private:
  ThreadMessage Take() {
    ThreadMessage message = queue_.front();
    queue_.pop_front();
    return message;
  }

  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<ThreadMessage> queue_;
};

}  // namespace platform
