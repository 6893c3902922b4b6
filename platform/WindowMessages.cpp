/*
 * Holds one process-wide poster behind a mutex; PostToWindow copies the shared pointer under the
 * lock and calls it outside, so replacing the poster meanwhile never frees the one running.
 */
#include "platform/WindowMessages.h"

#include <memory>
#include <mutex>

namespace platform {
namespace {

std::mutex& PosterLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<WindowPoster>& Poster() {
  static auto* poster = new std::shared_ptr<WindowPoster>();
  return *poster;
}

}  // namespace

void SetWindowPoster(WindowPoster poster) {
  std::lock_guard<std::mutex> guard(PosterLock());
  Poster() = poster ? std::make_shared<WindowPoster>(std::move(poster)) : nullptr;
}

bool PostToWindow(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
  std::shared_ptr<WindowPoster> poster;
  {
    std::lock_guard<std::mutex> guard(PosterLock());
    poster = Poster();
  }
  // Dropped without a poster or for handle 0.
  return poster && window && (*poster)(window, message, wParam, lParam);
}

}  // namespace platform
