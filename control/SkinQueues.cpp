/*
 * Keeps a control's skin requests in three lists guarded by one mutex: the queue, the requests in
 * flight and the finished results. A request moves through them in steps that each take the lock
 * once. TakeNext moves a due request from the queue to in flight, and Finish takes it off in
 * flight while appending its result or putting it back in the queue. TakeResult then hands results
 * to the control in the order they finished. The control window is told of a result only after the
 * lock is released.
 */
#include "control/SkinQueues.h"

#include <algorithm>

#include "platform/WindowMessages.h"

namespace control {

bool SkinQueues::Queue(const SkinRequest& request) {
  std::lock_guard<std::mutex> guard(lock_);
  // Sameness is slot and URL only, so a copy with another attempt count or due time still counts
  // as a duplicate and is refused.
  const auto same = [&request](const SkinRequest& other) { return other == request; };
  if (std::any_of(requests_.begin(), requests_.end(), same) ||
      std::any_of(inFlight_.begin(), inFlight_.end(), same)) {
    return false;
  }
  requests_.push_back(request);
  return true;
}

std::optional<SkinRequest> SkinQueues::TakeNext(
    std::chrono::steady_clock::time_point now,
    std::optional<std::chrono::steady_clock::time_point>* nextDue) {
  std::lock_guard<std::mutex> guard(lock_);
  // Reset first, so a caller never reads a time left over from an earlier call.
  if (nextDue) nextDue->reset();
  // While held, nothing is taken, and nextDue stays empty even if requests are waiting.
  if (held_) return std::nullopt;
  // Scanned in queue order, and a request that is not yet due does not block those behind it. With
  // A due at t+5 and B due at t, a call at t takes B and sets nextDue to t+5. Entries after the
  // one taken are not looked at.
  for (auto it = requests_.begin(); it != requests_.end(); ++it) {
    if (it->notBefore <= now) {
      SkinRequest request = *it;
      requests_.erase(it);
      // Moved to in flight under the same lock as the erase, so Queue still refuses the same
      // request while it is being downloaded.
      inFlight_.push_back(request);
      return request;
    }
    if (nextDue && (!*nextDue || it->notBefore < **nextDue)) *nextDue = it->notBefore;
  }
  return std::nullopt;
}

void SkinQueues::Finish(const SkinRequest& request, const std::optional<SkinResult>& result,
                        const std::optional<SkinRequest>& again) {
  // Stays 0 unless a result is queued, so a plain requeue posts nothing.
  platform::WindowHandle window = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Only the first equal entry is removed, and a request that is not in flight is simply not
    // found.
    const auto it = std::find(inFlight_.begin(), inFlight_.end(), request);
    if (it != inFlight_.end()) inFlight_.erase(it);
    if (result) {
      results_.push_back(*result);
      window = window_;
    }
    if (again) {
      const auto same = [&again](const SkinRequest& other) { return other == *again; };
      // Checked after the in-flight entry is gone, so the request that just finished can be queued
      // again for itself.
      if (std::none_of(requests_.begin(), requests_.end(), same) &&
          std::none_of(inFlight_.begin(), inFlight_.end(), same)) {
        requests_.push_back(*again);
      }
    }
  }
  // Posted after the lock is released, so no lock is held while posting. A window of 0, set when
  // the control's window was destroyed, drops the notice, but the result stays queued.
  if (window != 0) {
    platform::PostToWindow(window, platform::kMsgSkinDownload, platform::kSkinDownloadParam, 0);
  }
}

std::optional<SkinResult> SkinQueues::TakeResult() {
  std::lock_guard<std::mutex> guard(lock_);
  if (results_.empty()) return std::nullopt;
  SkinResult result = results_.front();
  results_.pop_front();
  return result;
}

void SkinQueues::SetWindow(platform::WindowHandle window) {
  std::lock_guard<std::mutex> guard(lock_);
  window_ = window;
}

void SkinQueues::SetHeld(bool held) {
  std::lock_guard<std::mutex> guard(lock_);
  held_ = held;
}

std::vector<SkinRequest> SkinQueues::Queued() const {
  std::lock_guard<std::mutex> guard(lock_);
  return {requests_.begin(), requests_.end()};
}

bool SkinQueues::Idle() const {
  std::lock_guard<std::mutex> guard(lock_);
  return requests_.empty() && inFlight_.empty() && results_.empty();
}

std::vector<SkinRequest> SkinQueues::InFlight() const {
  std::lock_guard<std::mutex> guard(lock_);
  return inFlight_;
}

}  // namespace control
