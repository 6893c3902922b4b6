#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ThreadMessageQueue.h"
#include "platform/WindowHandle.h"

namespace imaging {

class PreviewState;

// One preview request: a worker thread that reads the file with the image library, samples it
// into a 60x56 box, writes it as "<base>.preview.bmp" into the work folder and posts 1125 (wParam
// 1126) to its owner window. A newer request wins: a superseded worker writes nothing, or deletes
// what it wrote. The worker keeps itself alive until its thread ends.
class CGraphicThread : public std::enable_shared_from_this<CGraphicThread> {
 public:
  static constexpr int kBoxWidth = 60;
  static constexpr int kBoxHeight = 56;
  // Added to the thread's nice value: below normal priority.
  static constexpr int kBelowNormalNice = 5;

  CGraphicThread(std::shared_ptr<PreviewState> state, platform::WindowHandle owner,
                 const std::string& imagePath);
  CGraphicThread(const CGraphicThread&) = delete;
  CGraphicThread& operator=(const CGraphicThread&) = delete;

  // Starts the worker thread (detached) at below-normal priority. Answers false when the
  // platform could not create a thread.
  bool Start();
  // Asks the worker to stop: sets the stop flag and posts WM_CLOSE to its queue. Any thread.
  void Stop();
  // Waits until the worker's thread has ended; answers false on timeout.
  bool WaitEnded(std::chrono::milliseconds timeout);
  bool HasEnded();

  const std::string& GetImagePath() const { return imagePath_; }
  // Empty when the path has no "/" or the file name no ".".
  const std::string& GetPreviewPath() const { return previewPath_; }
  const std::string& GetImageExtension() const { return imageExtension_; }
  const std::string& GetCancelKey() const { return cancelKey_; }

  // The preview size of a columns x rows picture: 60 wide, or 56 high when 60 wide would be
  // higher than 56; never below 1 pixel on either side.
  static void PreviewSize(int columns, int rows, int& width, int& height);

 private:
  void Run();
  void MakePreview();
  // The state while the control is open, the module is up and no stop was asked; otherwise
  // sets the stop flag, posts quit and answers nullptr.
  PreviewState* GetLiveApp();
  void PostQuit();
  bool PreTranslateMessage(const platform::ThreadMessage& message);
  void LowerPriority();
  void SignalEnded();

  std::shared_ptr<PreviewState> state_;
  platform::WindowHandle owner_;
  std::string cancelKey_;
  std::string imagePath_;
  std::string previewPath_;
  std::string imageExtension_;
  std::atomic<int> stopRequested_{0};
  platform::ThreadMessageQueue queue_;

  std::mutex endLock_;
  std::condition_variable endSignal_;
  bool ended_ = false;
};

}  // namespace imaging
