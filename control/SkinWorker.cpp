#include "control/SkinWorker.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <system_error>

#include "platform/WindowMessages.h"

namespace control {
namespace {

// Below-normal priority for the calling thread; where the system refuses, the worker simply
// runs at normal priority.
void LowerThreadPriority() {
  const auto tid = static_cast<id_t>(syscall(SYS_gettid));
  (void)setpriority(PRIO_PROCESS, tid, 5);
}

}  // namespace

CSkinWorker::CSkinWorker(std::shared_ptr<std::atomic<int>> wakeUps)
    : wakeUps_(std::move(wakeUps)) {}

CSkinWorker::~CSkinWorker() {
  // The last owner is either the control after a completed stop (the thread has ended and is
  // joined here) or the thread itself after an abandoned stop (it is detached by then).
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      thread_.join();
    }
  }
}

bool CSkinWorker::Start() {
  try {
    // The thread keeps its worker alive, so an abandoned worker still has its queue.
    std::shared_ptr<CSkinWorker> self = shared_from_this();
    thread_ = std::thread([self] { self->Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

bool CSkinWorker::Stop(bool wait, std::chrono::milliseconds timeout) {
  stopRequested_ = true;
  queue_.Post(platform::kMsgClose);
  if (!wait) {
    if (thread_.joinable()) thread_.detach();
    return Finished();
  }
  bool ended = false;
  {
    std::unique_lock<std::mutex> guard(lock_);
    ended = ended_.wait_for(guard, timeout, [this] { return finished_; });
  }
  if (thread_.joinable()) {
    if (ended) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }
  return ended;
}

bool CSkinWorker::Finished() const {
  std::lock_guard<std::mutex> guard(lock_);
  return finished_;
}

void CSkinWorker::Run() {
  LowerThreadPriority();
  while (!stopRequested_) {
    const platform::ThreadMessage message = queue_.Wait();
    if (message.message == platform::kMsgClose || stopRequested_) break;
    if (message.message == platform::kMsgSkinDownload &&
        message.wParam == platform::kSkinDownloadParam) {
      // A request was queued. The downloads themselves join the worker later; for now the
      // wake-up is only counted.
      ++*wakeUps_;
    }
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    finished_ = true;
  }
  ended_.notify_all();
}

}  // namespace control
