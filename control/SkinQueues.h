#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/WindowHandle.h"

namespace control {

// One skin download asked for: the slot and the URL (the same request when both are equal),
// how often its length came out wrong so far, and the earliest time it may be tried again.
struct SkinRequest {
  int slot = 0;
  std::string url;
  int attempt = 0;
  std::chrono::steady_clock::time_point notBefore{};
  bool operator==(const SkinRequest& other) const { return slot == other.slot && url == other.url; }
};

// One finished download: the slot, the cache file, its size and whether it is whole.
struct SkinResult {
  int slot = 0;
  std::string path;
  uint32_t size = 0;
  bool complete = false;
};

// The skin lists a control shares with its download threads: the request queue, the requests in
// flight and the finished downloads, each touched only under the one lock. The control and every
// thread hold it, so a thread that outlives its control still has lists to finish on; a finished
// download is announced to the control window by message 1128 (wParam 1129), which is dropped
// once that window is gone. Any thread.
class SkinQueues {
 public:
  // Appends the request unless the same one is queued or in flight; answers whether it did.
  bool Queue(const SkinRequest& request);
  // Takes the first request that is due at `now` and marks it in flight, in one step. With
  // `nextDue`, tells when the first request that is not yet due will be.
  std::optional<SkinRequest> TakeNext(
      std::chrono::steady_clock::time_point now,
      std::optional<std::chrono::steady_clock::time_point>* nextDue = nullptr);
  // Takes the request off the in-flight list (the first entry that is the same request) and, in
  // the same step, queues its finished download (and tells the control window) or queues it
  // again, so the lists never look idle while the request is still on its way.
  void Finish(const SkinRequest& request, const std::optional<SkinResult>& result,
              const std::optional<SkinRequest>& again);
  std::optional<SkinResult> TakeResult();

  // The window that hears of finished downloads (0: nobody).
  void SetWindow(platform::WindowHandle window);

  // While held, no thread takes a request (tests look at the queue as it was filled).
  void SetHeld(bool held);

  std::vector<SkinRequest> Queued() const;
  std::vector<SkinRequest> InFlight() const;
  // Nothing queued, in flight or waiting to be applied.
  bool Idle() const;

  // The wake-ups (message 1128 with 1129) the threads have taken.
  std::atomic<int> wakeUps{0};

 private:
  mutable std::mutex lock_;
  std::deque<SkinRequest> requests_;
  std::vector<SkinRequest> inFlight_;
  std::deque<SkinResult> results_;
  platform::WindowHandle window_ = 0;
  bool held_ = false;
};

}  // namespace control
