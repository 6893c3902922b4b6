#include "control/DownloadThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "control/SkinQueues.h"
#include "platform/WindowMessages.h"

namespace control {
namespace {

// The longest wait between two looks at the control's queue: a request that a stopped thread
// gave back is queued without a message to wake the thread that takes it over.
constexpr std::chrono::milliseconds kLongestWait{50};

std::atomic<int> running{0};

// Below-normal priority for the calling thread; where the system refuses, the thread simply
// runs at normal priority.
void LowerThreadPriority() {
  const auto tid = static_cast<id_t>(syscall(SYS_gettid));
  (void)setpriority(PRIO_PROCESS, tid, 5);
}

}  // namespace

std::chrono::milliseconds CDownloadThread::RetryPause(int attempt) {
  return kFirstRetryPause * (1 << std::clamp(attempt - 1, 0, 16));
}

CDownloadThread::CDownloadThread(std::shared_ptr<SkinQueues> queues) : queues_(std::move(queues)) {}

CDownloadThread::~CDownloadThread() {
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

int CDownloadThread::Running() { return running.load(); }

bool CDownloadThread::Start() {
  try {
    // The thread keeps its object alive, so an abandoned thread still has its queue and session.
    std::shared_ptr<CDownloadThread> self = shared_from_this();
    ++running;
    thread_ = std::thread([self] { self->Run(); });
  } catch (const std::system_error&) {
    --running;
    return false;
  }
  return true;
}

bool CDownloadThread::Stop(bool wait, std::chrono::milliseconds timeout) {
  stop_ = true;
  queue_.Post(platform::kMsgClose);
  session_.Wakeup();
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

bool CDownloadThread::Finished() const {
  std::lock_guard<std::mutex> guard(lock_);
  return finished_;
}

void CDownloadThread::Handle(const platform::ThreadMessage& message) {
  if (message.message == platform::kMsgClose) {
    stop_ = true;
  } else if (message.message == platform::kMsgSkinDownload &&
             message.wParam == platform::kSkinDownloadParam) {
    ++queues_->wakeUps;
    ProcessOneRequest(nullptr);
  }
}

void CDownloadThread::Run() {
  LowerThreadPriority();
  while (!stop_) {
    platform::ThreadMessage message;
    while (!stop_ && queue_.TryTake(message)) Handle(message);
    if (stop_) break;
    std::optional<std::chrono::steady_clock::time_point> nextDue;
    if (ProcessOneRequest(&nextDue) || stop_) continue;
    std::chrono::milliseconds wait = kLongestWait;
    if (nextDue) {
      const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(
          *nextDue - std::chrono::steady_clock::now());
      wait = std::clamp(due, std::chrono::milliseconds(1), kLongestWait);
    }
    if (queue_.WaitFor(wait, message)) Handle(message);
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    finished_ = true;
    --running;
  }
  ended_.notify_all();
}

bool CDownloadThread::ProcessOneRequest(
    std::optional<std::chrono::steady_clock::time_point>* nextDue) {
  if (stop_) return false;
  std::optional<SkinRequest> request = queues_->TakeNext(std::chrono::steady_clock::now(), nextDue);
  if (!request) return false;
  const SkinDownload download = session_.Download(request->url, stop_);
  std::optional<SkinResult> result;
  std::optional<SkinRequest> again;
  if (download.result == kSkinDownloadComplete) {
    result = SkinResult{request->slot, download.path, download.size, true};
  } else if (download.result == kSkinDownloadTryAgain) {
    again = *request;
    if (download.lengthMismatch) {
      ++again->attempt;
      again->notBefore = std::chrono::steady_clock::now() + RetryPause(again->attempt);
      if (again->attempt >= kMaxLengthAttempts) again.reset();
    }
  }
  queues_->Finish(*request, result, again);
  return true;
}

}  // namespace control
