// Speed of the preview worker and of the conversion pass, as the user meets them: the time until
// a selected camera photo's preview is announced, and a whole pass before an upload.

#include "bench/ConversionBench.h"

#include <Magick++.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <vector>

#include "bench/Measure.h"
#include "imaging/PreviewState.h"
#include "platform/WindowHandle.h"
#include "platform/WindowMessages.h"
#include "uploadlist/ConvertAll.h"
#include "uploadlist/UploadList.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Five timed previews are taken, and the median reported at the end is the third-smallest of them,
// so one slow run does not move the figure.
constexpr int kPreviewRuns = 5;
// The pass list must hold exactly this many photos before timing starts: photo00 is rendered once
// and photo01 to photo19 are copies of it.
constexpr int kPassPhotos = 20;

// A converter box that shows nothing: the pass's own work is what is timed.
class SilentHost : public uploadlist::IConversionHost {
 public:
  int16_t ControlType() const override { return 0; }
  std::string CurrentConversionSize() const override { return "800x600"; }
  std::string ConversionSize() const override { return "800x600"; }
  int16_t ConversionSizeType() const override { return 2; }
  int16_t ScaleDynamic() const override { return 1; }
  int32_t ConvertSize() const override { return 20480; }
  void SetProgressRange(int) override {}
  void SetProgressText(const std::string&, uint32_t, uint32_t, int, int) override {}
  void SetProgressPosition(int, int) override {}
  // Fixed picture-box size handed to the pass, so that every run sees the same dimensions.
  void GetPictureSize(int& width, int& height) override {
    width = 400;
    height = 215;
  }
  void ShowThumbnail(std::unique_ptr<imaging::ThumbnailBitmap>) override {}
  void HideThumbnail() override {}
  bool IsCancelRequested() const override { return false; }
  void ClearCancelRequest() override {}
  void PumpPendingMessages() override {}
  std::string CancelKey() const override { return platform::FormatCancelKey(window); }
  platform::WindowHandle Owner() const override { return window; }

  // Each host gets a fresh handle, and both CancelKey and Owner derive from it, so they always
  // refer to the same window.
  platform::WindowHandle window = platform::NewWindowHandle();
};

// Milliseconds from StartPreview to the preview-ready message; negative when none came.
double TimePreview(const std::string& photo) {
  // These locals are shared between the poster callback and the waiting thread, and every access
  // to ready and readyAt happens under lock.
  std::mutex lock;
  std::condition_variable arrived;
  bool ready = false;
  Clock::time_point readyAt;
  const platform::WindowHandle owner = platform::NewWindowHandle();
  // The hook captures locals by reference, so it must be cleared before this function returns.
  platform::SetWindowPoster(
      [&](platform::WindowHandle window, unsigned message, uintptr_t wParam, intptr_t) {
        // Any other window, message or parameter is answered false, so it is not counted as the
        // preview.
        if (window != owner || message != platform::kMsgPreviewReady ||
            wParam != platform::kPreviewReadyParam) {
          return false;
        }
        std::lock_guard<std::mutex> guard(lock);
        // The stamp is taken when the message is posted, not when the waiter wakes, so the wake-up
        // delay is not counted.
        readyAt = Clock::now();
        ready = true;
        arrived.notify_all();
        return true;
      });
  auto state = imaging::PreviewState::Create();
  const Clock::time_point start = Clock::now();
  state->StartPreview(owner, photo);
  bool came = false;
  {
    std::unique_lock<std::mutex> guard(lock);
    // The predicate covers a message that arrives before the wait begins, as well as spurious
    // wake-ups; after 60 seconds came stays false.
    came = arrived.wait_for(guard, std::chrono::seconds(60), [&] { return ready; });
  }
  // The worker is shut down before the hook is removed.
  state->Shutdown();
  platform::SetWindowPoster(nullptr);
  if (!came) return -1;
  return std::chrono::duration<double, std::milli>(readyAt - start).count();
}

}  // namespace

int RunConversionBench(const std::string& photo, const std::string& folder) {
  std::vector<double> previews;
  for (int i = 0; i < kPreviewRuns; ++i) {
    const double ms = TimePreview(photo);
    // A single missing preview ends the whole bench with 1, and no pass is run.
    if (ms < 0) {
      std::fprintf(stderr, "no preview was announced\n");
      return 1;
    }
    previews.push_back(ms);
  }
  std::printf("preview_ms: %.1f ms\n", Median(previews));
  std::fflush(stdout);

  const std::string photos = folder + "/pass";
  std::filesystem::create_directories(photos);
  try {
    Magick::Image image(photo);
    Magick::Geometry size(3000, 2000);
    // aspect(true) forces exactly 3000x2000, whatever the source photo's proportions.
    size.aspect(true);
    image.scale(size);
    image.quality(90);
    image.write(photos + "/photo00.jpg");
  } catch (const Magick::Exception& error) {
    std::fprintf(stderr, "cannot make the pass photos: %s\n", error.what());
    return 1;
  }
  for (int i = 1; i < kPassPhotos; ++i) {
    char name[32];
    // For example, i = 7 gives "/photo07.jpg"; %02d keeps every name the same length.
    std::snprintf(name, sizeof name, "/photo%02d.jpg", i);
    std::filesystem::copy_file(photos + "/photo00.jpg", photos + name);
  }

  int result = 0;
  double seconds = 0;
  {
    uploadlist::UploadList list;
    list.SetDirectoryMode(3);
    list.Add(0, photos, true);
    // If the count is not 20, the function returns before anything is timed.
    if (list.GetCount() != static_cast<uint32_t>(kPassPhotos)) {
      std::fprintf(stderr, "the pass list holds %u photos\n", list.GetCount());
      return 1;
    }
    SilentHost host;
    std::string currentName;
    int cancelled = -1;
    // Only ConvertAll itself falls inside the timed span; the list's destructor runs after seconds
    // is taken.
    const Clock::time_point start = Clock::now();
    result = uploadlist::ConvertAll(host, list, currentName, cancelled);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }  // the list's copies are deleted with it
  // Only a result of 1 counts as success.
  if (result != 1) {
    std::fprintf(stderr, "the conversion pass failed\n");
    return 1;
  }
  std::printf("convertall_seconds: %.2f s\n", seconds);
  std::fflush(stdout);
  return 0;
}

}  // namespace bench
