#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "control/SkinDownload.h"
#include "platform/ThreadMessageQueue.h"

namespace control {

class SkinQueues;

// One skin-bitmap download thread of a control: its own message loop on its own queue and its
// own internet session. Each round it takes the control's messages (WM_CLOSE ends it; 1128 with
// wParam 1129, a request was queued, processes one request), then processes one request of the
// control's queue whether asked or not, and waits for the next message or the next request that
// is due. Processing: the request is marked in flight, downloaded into its cache file and
// unmarked; a whole file is posted as a result to the control, a stop or a length mismatch
// queues the request again (a mismatch at most kMaxLengthAttempts times in all, each time after
// a longer pause), anything else drops it. The thread shares nothing with the control but the
// skin lists, so a thread that is abandoned after a stop timeout finishes on its own without
// touching a control that is gone.
class CDownloadThread : public std::enable_shared_from_this<CDownloadThread> {
 public:
  // Tries of one request whose length came out wrong, and the pause before try n + 1 (n >= 1):
  // kFirstRetryPause doubled n - 1 times.
  static constexpr int kMaxLengthAttempts = 5;
  static constexpr std::chrono::milliseconds kFirstRetryPause{100};
  static std::chrono::milliseconds RetryPause(int attempt);

  explicit CDownloadThread(std::shared_ptr<SkinQueues> queues);
  ~CDownloadThread();
  CDownloadThread(const CDownloadThread&) = delete;
  CDownloadThread& operator=(const CDownloadThread&) = delete;

  // Starts the thread at below-normal priority. Answers false (and starts nothing) when the
  // thread cannot be created.
  bool Start();
  // Sets the stop flag, posts WM_CLOSE and interrupts a wait for the server. With `wait`, waits
  // up to `timeout` for the thread to end and answers whether it did; a thread that does not end
  // is left to finish by itself.
  bool Stop(bool wait, std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));
  // Posts a message to the thread's queue (any thread).
  void Post(unsigned message, uintptr_t wParam, intptr_t lParam = 0) {
    queue_.Post(message, wParam, lParam);
  }
  bool Finished() const;

  // The download threads of the process whose loop is still running (tests, diagnostics).
  static int Running();

 private:
  void Run();
  void Handle(const platform::ThreadMessage& message);
  // Answers whether a request was taken; otherwise tells when the next one is due.
  bool ProcessOneRequest(std::optional<std::chrono::steady_clock::time_point>* nextDue);

  std::shared_ptr<SkinQueues> queues_;
  platform::ThreadMessageQueue queue_;
  SkinSession session_;
  std::atomic<bool> stop_{false};
  mutable std::mutex lock_;
  std::condition_variable ended_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace control
