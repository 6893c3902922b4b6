#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WindowHandle.h"

namespace imaging {

class CDIB;
class CGraphicThread;

// The hand-over between the preview workers and the preview pane: the workers still running,
// the file whose preview is wanted now and the BMP file of the newest finished preview, all
// under one lock. The module's instance lives until the process ends, and every worker holds a
// reference to its state, so a worker that outlives a stop never touches freed memory.
class PreviewState : public std::enable_shared_from_this<PreviewState> {
 public:
  // How long a stopper that waits gives each worker to end.
  static constexpr std::chrono::milliseconds kStopWait{1000};

  static std::shared_ptr<PreviewState> Create();
  // The module object's state (never destroyed).
  static PreviewState& Module();

  PreviewState(const PreviewState&) = delete;
  PreviewState& operator=(const PreviewState&) = delete;

  // Asks for the preview of `path` for the window `owner` (0: nobody is told): stops every
  // running worker without waiting and starts a new one. Answers false when no thread could be
  // started. UI thread.
  bool StartPreview(platform::WindowHandle owner, const std::string& path);
  // Stops every worker in the list and empties it. With `wait`, gives each up to kStopWait to
  // end; a worker that is still decoding then is left to finish on its own (a thread cannot be
  // ended safely from outside): it sees the stop before it writes anything.
  void StopPreviewThreads(bool wait);
  void RemovePreviewThread(const CGraphicThread* thread);

  void SetRequestedPath(const std::string& path);
  std::string GetRequestedPath() const;
  void SetPreviewPath(const std::string& path);
  std::string GetPreviewPath() const;

  // Reads the current preview into `target` while holding the lock, so no worker deletes or
  // replaces the file under the reader. Answers 0 when there is none or it cannot be read.
  int LoadPreview(CDIB& target);
  // Deletes `path` under the lock if it exists; a failure to delete is ignored.
  void DeleteFileIfExists(const std::string& path);

  // Module shutdown: stops the workers (waiting), waits up to kStopWait for any worker still
  // running (superseded ones included), deletes the current preview file and makes every later
  // liveness query fail. Answers true when no worker is left running; when false, the image
  // library must stay initialised because a worker may still be inside it.
  bool Shutdown();
  bool IsShutDown() const;

  // Waits until every worker started by this state has ended; answers false on timeout.
  bool WaitUntilIdle(std::chrono::milliseconds timeout);
  // Workers in the list (started and neither stopped nor finished).
  size_t ThreadCount() const;

  // The lock that guards the state. Recursive, so a holder may call the operations above; the
  // pane holds it while it reads the preview file.
  std::unique_lock<std::recursive_mutex> Lock() const;

 private:
  friend class CGraphicThread;
  PreviewState() = default;
  void WorkerEnded();

  mutable std::recursive_mutex previewLock_;
  std::condition_variable_any idle_;
  std::vector<std::shared_ptr<CGraphicThread>> previewThreads_;
  std::string requestedPath_;
  std::string currentPreviewPath_;
  int liveWorkers_ = 0;
  bool shutDown_ = false;
};

// Module shutdown of the preview machinery (the module object's state). Answers as Shutdown.
bool ShutdownPreviews();

}  // namespace imaging
