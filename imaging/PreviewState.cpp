/*
 * Keeps the preview workers' shared state behind one recursive lock: the list of running
 * CGraphicThread workers, a count of live workers with a condition variable signalled as each
 * ends, and the requested and finished preview paths. StartPreview stops the old workers without
 * waiting, then lists, counts and starts the new one. WorkerEnded lowers the count, and Shutdown
 * waits on that count before it deletes the preview file.
 */
#include "imaging/PreviewState.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "imaging/DIB.h"
#include "imaging/GraphicThread.h"

namespace imaging {

std::shared_ptr<PreviewState> PreviewState::Create() {
  // Built with new rather than make_shared because the constructor is private.
  return std::shared_ptr<PreviewState>(new PreviewState());
}

PreviewState& PreviewState::Module() {
  // Never destroyed: a worker left running at exit may still reach it.
  static auto* module = new std::shared_ptr<PreviewState>(Create());
  return **module;
}

bool PreviewState::StartPreview(platform::WindowHandle owner, const std::string& path) {
  SetRequestedPath(path);
  StopPreviewThreads(false);
  // shared_from_this needs the state to be owned by a shared_ptr, which Create ensures; through it
  // the worker keeps the state alive.
  auto thread = std::make_shared<CGraphicThread>(shared_from_this(), owner, path);
  {
    // Listed before it runs, so a worker that finishes at once can take itself off the list.
    auto guard = Lock();
    previewThreads_.push_back(thread);
    ++liveWorkers_;
  }
  if (thread->Start()) return true;
  // The thread never ran, so it will never call WorkerEnded. Its entry and count are undone here,
  // and waiters are woken because the count may just have reached zero.
  auto guard = Lock();
  RemovePreviewThread(thread.get());
  --liveWorkers_;
  idle_.notify_all();
  return false;
}

void PreviewState::StopPreviewThreads(bool wait) {
  std::vector<std::shared_ptr<CGraphicThread>> stopping;
  {
    auto guard = Lock();
    // Swapping empties the list under the lock, so each stopped worker's later RemovePreviewThread
    // finds nothing to erase.
    stopping.swap(previewThreads_);
  }
  // Waiting happens outside the lock: an ending worker takes it to leave the list.
  for (const auto& thread : stopping) thread->Stop();
  if (!wait) return;
  for (const auto& thread : stopping) thread->WaitEnded(kStopWait);
}

void PreviewState::RemovePreviewThread(const CGraphicThread* thread) {
  auto guard = Lock();
  auto it = std::find_if(previewThreads_.begin(), previewThreads_.end(),
                         [thread](const auto& listed) { return listed.get() == thread; });
  if (it != previewThreads_.end()) previewThreads_.erase(it);
}

void PreviewState::SetRequestedPath(const std::string& path) {
  auto guard = Lock();
  requestedPath_ = path;
}

std::string PreviewState::GetRequestedPath() const {
  auto guard = Lock();
  return requestedPath_;
}

void PreviewState::SetPreviewPath(const std::string& path) {
  auto guard = Lock();
  currentPreviewPath_ = path;
}

std::string PreviewState::GetPreviewPath() const {
  auto guard = Lock();
  return currentPreviewPath_;
}

int PreviewState::LoadPreview(CDIB& target) {
  auto guard = Lock();
  try {
    std::error_code error;
    // An error from exists is treated as no file.
    if (currentPreviewPath_.empty() || !std::filesystem::exists(currentPreviewPath_, error)) {
      return 0;
    }
    return target.Load(currentPreviewPath_) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

void PreviewState::DeleteFileIfExists(const std::string& path) {
  auto guard = Lock();
  std::error_code ignored;
  if (!path.empty()) std::filesystem::remove(path, ignored);
}

bool PreviewState::Shutdown() {
  StopPreviewThreads(true);
  bool idle = WaitUntilIdle(kStopWait);
  auto guard = Lock();
  shutDown_ = true;
  if (!currentPreviewPath_.empty()) {
    DeleteFileIfExists(currentPreviewPath_);
    currentPreviewPath_.clear();
  }
  return idle;
}

bool PreviewState::IsShutDown() const {
  auto guard = Lock();
  return shutDown_;
}

bool PreviewState::WaitUntilIdle(std::chrono::milliseconds timeout) {
  auto guard = Lock();
  // With a predicate, wait_for answers the predicate's value when it times out, so false means
  // some worker is still live.
  return idle_.wait_for(guard, timeout, [this] { return liveWorkers_ == 0; });
}

size_t PreviewState::ThreadCount() const {
  auto guard = Lock();
  return previewThreads_.size();
}

std::unique_lock<std::recursive_mutex> PreviewState::Lock() const {
  return std::unique_lock<std::recursive_mutex>(previewLock_);
}

void PreviewState::WorkerEnded() {
  auto guard = Lock();
  --liveWorkers_;
  idle_.notify_all();
}

bool ShutdownPreviews() { return PreviewState::Module().Shutdown(); }

}  // namespace imaging
