#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ThreadMessageQueue.h"

namespace control {

// One skin-bitmap worker thread of a control: a message loop on its own queue that wakes on
// message 1128 (wParam 1129) and ends on WM_CLOSE or its stop flag. It shares nothing with the
// control but the wake-up counter, so a worker that is abandoned after a stop timeout can finish
// on its own without touching a control that is gone. The download work joins it later.
class CSkinWorker : public std::enable_shared_from_this<CSkinWorker> {
 public:
  explicit CSkinWorker(std::shared_ptr<std::atomic<int>> wakeUps);
  ~CSkinWorker();
  CSkinWorker(const CSkinWorker&) = delete;
  CSkinWorker& operator=(const CSkinWorker&) = delete;

  // Starts the thread at below-normal priority. Answers false (and starts nothing) when the
  // thread cannot be created.
  bool Start();
  // Sets the stop flag and posts WM_CLOSE. With `wait`, waits up to `timeout` for the thread to
  // end and answers whether it did; a thread that does not end is left to finish by itself.
  bool Stop(bool wait, std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));
  // Posts a message to the worker's queue (any thread).
  void Post(unsigned message, uintptr_t wParam, intptr_t lParam = 0) {
    queue_.Post(message, wParam, lParam);
  }
  bool Finished() const;

 private:
  void Run();

  platform::ThreadMessageQueue queue_;
  std::shared_ptr<std::atomic<int>> wakeUps_;
  std::atomic<bool> stopRequested_{false};
  mutable std::mutex lock_;
  std::condition_variable ended_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace control
