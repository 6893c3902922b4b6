#include "imaging/GraphicThread.h"

#include <Magick++.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <list>
#include <system_error>
#include <thread>

#include "imaging/PreviewState.h"
#include "imaging/SourceReader.h"
#include "platform/CancelRegistry.h"
#include "platform/Paths.h"
#include "platform/WindowMessages.h"

namespace imaging {
namespace {

constexpr unsigned kMsgQuit = 0x0012;  // WM_QUIT

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A scratch name beside the preview that no other worker uses, so the preview file itself only
// ever appears whole.
std::string ScratchPathFor(const std::string& previewPath) {
  static std::atomic<unsigned long> counter{0};
  return previewPath + ".part" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

}  // namespace

CGraphicThread::CGraphicThread(std::shared_ptr<PreviewState> state, platform::WindowHandle owner,
                               const std::string& imagePath)
    : state_(std::move(state)),
      owner_(owner),
      cancelKey_(owner ? platform::FormatCancelKey(owner) : "0"),
      imagePath_(imagePath) {
  const size_t slash = imagePath_.rfind('/');
  if (slash == std::string::npos) return;
  std::string name = imagePath_.substr(slash + 1);
  name.erase(std::remove(name.begin(), name.end(), ';'), name.end());
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return;
  imageExtension_ = Lower(name.substr(dot + 1));
  previewPath_ = platform::TempFolder() + name.substr(0, dot) + ".preview.bmp";
}

bool CGraphicThread::Start() {
  try {
    std::thread([self = shared_from_this()] { self->Run(); }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void CGraphicThread::Stop() {
  stopRequested_ = 1;
  queue_.Post(platform::kMsgClose);
}

bool CGraphicThread::WaitEnded(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> guard(endLock_);
  return endSignal_.wait_for(guard, timeout, [this] { return ended_; });
}

bool CGraphicThread::HasEnded() {
  std::lock_guard<std::mutex> guard(endLock_);
  return ended_;
}

void CGraphicThread::PreviewSize(int columns, int rows, int& width, int& height) {
  width = kBoxWidth;
  height = 0;
  if (columns > 0) height = static_cast<int>(static_cast<double>(rows) / columns * 60.0);
  if (height > kBoxHeight) {
    height = kBoxHeight;
    width = rows > 0 ? static_cast<int>(static_cast<double>(columns) / rows * 56.0) : kBoxWidth;
  }
  // A very thin picture would round to nothing; the library is never asked for that.
  width = std::max(width, 1);
  height = std::max(height, 1);
}

void CGraphicThread::LowerPriority() {
  const id_t thread = static_cast<id_t>(::syscall(SYS_gettid));
  errno = 0;
  const int current = ::getpriority(PRIO_PROCESS, thread);
  if (current == -1 && errno != 0) return;
  // Lowering one's own priority is always allowed; a refusal only leaves it where it was.
  ::setpriority(PRIO_PROCESS, thread, std::min(current + kBelowNormalNice, 19));
}

void CGraphicThread::PostQuit() { queue_.Post(kMsgQuit); }

PreviewState* CGraphicThread::GetLiveApp() {
  if (!state_->IsShutDown() && platform::IsCancelled(cancelKey_) == 0 && stopRequested_ == 0) {
    return state_.get();
  }
  stopRequested_ = 1;
  PostQuit();
  return nullptr;
}

bool CGraphicThread::PreTranslateMessage(const platform::ThreadMessage& message) {
  if (message.message == platform::kMsgClose) {
    stopRequested_ = 1;
    PostQuit();
    return true;
  }
  return message.message == platform::kMsgPreviewReady;
}

void CGraphicThread::Run() {
  LowerPriority();
  MakePreview();
  while (stopRequested_ == 0) {
    if (platform::IsCancelled(cancelKey_) != 0) break;
    platform::ThreadMessage message;
    bool quit = false;
    while (platform::IsCancelled(cancelKey_) == 0 && queue_.TryTake(message)) {
      if (message.message == kMsgQuit) {
        stopRequested_ = 1;
        quit = true;
        break;
      }
      PreTranslateMessage(message);
    }
    if (quit) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A closed control ends the work without touching the thread list.
  if (!state_->IsShutDown() && platform::IsCancelled(cancelKey_) == 0) {
    state_->RemovePreviewThread(this);
  }
  SignalEnded();
}

void CGraphicThread::SignalEnded() {
  {
    std::lock_guard<std::mutex> guard(endLock_);
    ended_ = true;
  }
  endSignal_.notify_all();
  state_->WorkerEnded();
}

void CGraphicThread::MakePreview() {
  std::string scratch;
  bool published = false;
  try {
    Magick::Image picture;
    SourceInfo source;
    bool jpeg = false;
    {
      // The header alone tells a JPEG and its size; the decoder can then scale down while
      // decoding, which makes a camera photo's preview many times faster.
      Magick::Image probe;
      try {
        probe.ping(imagePath_);
        jpeg = probe.magick() == "JPEG" && probe.columns() > 0 && probe.rows() > 0;
        source = DescribeJpeg(probe);
      } catch (const Magick::Exception&) {
        jpeg = false;
      }
    }
    int width = 0;
    int height = 0;
    if (jpeg) {
      // A camera's turned photo is previewed upright, fitted by its upright sides.
      PreviewSize(source.columns, source.rows, width, height);
      ReadJpegForTarget(imagePath_, source, width, height, picture);
    } else {
      std::list<Magick::Image> frames;
      Magick::readImages(&frames, imagePath_);
      if (frames.empty()) throw Magick::ErrorCorruptImage("no frame in " + imagePath_);
      if (frames.size() > 1 && imageExtension_ != "gif" && imageExtension_ != "giff") {
        Magick::flattenImages(&picture, frames.begin(), frames.end());
      } else {
        picture = frames.front();
      }
      TurnUpright(picture);
      PreviewSize(static_cast<int>(picture.columns()), static_cast<int>(picture.rows()), width,
                  height);
    }
    // The size is computed from the file's own dimensions, so the sample is asked for exactly.
    Magick::Geometry box(static_cast<unsigned>(width), static_cast<unsigned>(height));
    box.aspect(true);
    picture.sample(box);
    // A plain uncompressed BMP with the 40-byte header and no alpha is what the pane reads.
    picture.matte(false);
    picture.compressType(Magick::NoCompression);
    picture.magick("BMP");

    if (!GetLiveApp()) return;
    if (state_->GetRequestedPath() != imagePath_ || stopRequested_ != 0) {
      stopRequested_ = 1;
      PostQuit();
      return;
    }

    if (previewPath_.empty()) throw Magick::ErrorFileOpen("no preview name for " + imagePath_);
    scratch = ScratchPathFor(previewPath_);
    picture.write("BMP3:" + scratch);

    {
      // Checking the request and publishing the preview happen under one hold of the lock, so
      // the newest request wins even when two workers finish together.
      auto guard = state_->Lock();
      if (!GetLiveApp()) {
        state_->DeleteFileIfExists(scratch);
        return;
      }
      if (state_->GetRequestedPath() != imagePath_ || stopRequested_ != 0) {
        state_->DeleteFileIfExists(scratch);
        stopRequested_ = 1;
        PostQuit();
        return;
      }
      const std::string old = state_->GetPreviewPath();
      if (!old.empty() && old != previewPath_) {
        state_->DeleteFileIfExists(old);
        state_->SetPreviewPath("");
      }
      std::error_code error;
      std::filesystem::rename(scratch, previewPath_, error);
      if (error) {
        state_->DeleteFileIfExists(scratch);
        throw Magick::ErrorFileOpen("cannot place " + previewPath_);
      }
      state_->SetPreviewPath(previewPath_);
      published = true;
    }
    if (owner_)
      platform::PostToWindow(owner_, platform::kMsgPreviewReady, platform::kPreviewReadyParam, 0);
    stopRequested_ = 1;
    PostQuit();
  } catch (const std::exception&) {
    // Magick++ failures (warnings included) and anything else: the preview is withdrawn and the
    // pane repaints without a picture.
    if (!scratch.empty()) state_->DeleteFileIfExists(scratch);
    bool withdrawn = false;
    if (!published) {
      // Asked under the lock: a newer request stops this worker before its own worker starts,
      // so a stopped worker seen here can never withdraw the newer worker's preview.
      auto guard = state_->Lock();
      if (GetLiveApp()) {
        const std::string current = state_->GetPreviewPath();
        if (!current.empty()) state_->DeleteFileIfExists(current);
        state_->SetPreviewPath("");
        withdrawn = true;
      }
    }
    if (withdrawn && owner_) {
      platform::PostToWindow(owner_, platform::kMsgPreviewReady, platform::kPreviewReadyParam, 0);
    }
    stopRequested_ = 1;
    PostQuit();
  }
}

}  // namespace imaging
