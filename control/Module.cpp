#include "control/Module.h"

#include <unistd.h>

#include <QColor>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/CancelRegistry.h"
#include "platform/Paths.h"
#include "platform/ProcessValues.h"
#include "platform/Registry.h"
#include "resources/ImageLibraryFiles.h"
#include "widgets/DesignFont.h"
#include "widgets/Drawing.h"

#ifdef UPLOAD_HAVE_IMAGE_LIBRARY
#include <Magick++.h>

#include "imaging/ImageLibrary.h"
#include "imaging/PreviewState.h"
#endif

namespace control {
namespace {

std::mutex& LifeLock() {
  static std::mutex lock;
  return lock;
}

CUploadModule*& TheModule() {
  static CUploadModule* module = nullptr;
  return module;
}

// Writes one file so that no reader ever sees it half-written and a file that appeared
// meanwhile (another process, the user) is never replaced.
bool WriteNewFile(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::remove(temporary.c_str());
      return false;
    }
  }
  bool written = ::link(temporary.c_str(), path.c_str()) == 0;
  if (!written && errno != EEXIST) {
    // A file system without hard links: fall back to a rename, still never over an existing file.
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
      written = std::rename(temporary.c_str(), path.c_str()) == 0;
    }
  }
  std::remove(temporary.c_str());
  return written;
}

// An installed GraphicsMagick looks for its configuration files along MAGICK_CONFIGURE_PATH
// before its own folders, not in the client path; our folder goes first so our files win.
void UseConfigFolder(const std::string& folder) {
  const char* current = std::getenv("MAGICK_CONFIGURE_PATH");
  std::string path = folder;
  if (current && *current) {
    const std::string existing = current;
    if (existing == folder || existing.rfind(folder + ":", 0) == 0) return;
    path += ":" + existing;
  }
  ::setenv("MAGICK_CONFIGURE_PATH", path.c_str(), 1);
}

// The module lives in its host's process, and the host decides what its signals do. The image
// library's start-up installs handlers of its own (a terminated host would print "Magick:
// quitting..." and exit with the signal's number as an ordinary exit code, and a crash would be
// reported by the library instead of the host's own tools), so the handlers in place before it
// started are put back afterwards.
class CSignalHandlersKept {
 public:
  CSignalHandlersKept() {
    for (int signal = 1; signal < kSignals; ++signal) {
      saved_[signal] = ::sigaction(signal, nullptr, &handlers_[signal]) == 0;
    }
  }
  ~CSignalHandlersKept() {
    for (int signal = 1; signal < kSignals; ++signal) {
      if (saved_[signal] && signal != SIGKILL && signal != SIGSTOP) {
        ::sigaction(signal, &handlers_[signal], nullptr);
      }
    }
  }
  CSignalHandlersKept(const CSignalHandlersKept&) = delete;
  CSignalHandlersKept& operator=(const CSignalHandlersKept&) = delete;

 private:
  static constexpr int kSignals = 32;  // the classic signals; real-time ones are left alone
  struct sigaction handlers_[kSignals] = {};
  bool saved_[kSignals] = {};
};

#ifdef UPLOAD_HAVE_IMAGE_LIBRARY
// The library's own warnings and errors reach us as results and exceptions where we call it;
// its default handlers would also print them on standard error, and the system writes no log.
void IgnoreLibraryMessage(const MagickLib::ExceptionType, const char*, const char*) {}
#endif

}  // namespace

CUploadModule& CUploadModule::Instance() {
  std::lock_guard<std::mutex> guard(LifeLock());
  if (!TheModule()) {
    TheModule() = new CUploadModule();
    TheModule()->StartUp();
  }
  return *TheModule();
}

bool CUploadModule::Start() {
  Instance();
  return true;
}

bool CUploadModule::IsRunning() {
  std::lock_guard<std::mutex> guard(LifeLock());
  return TheModule() != nullptr;
}

void CUploadModule::Shutdown() {
  CUploadModule* module = nullptr;
  {
    std::lock_guard<std::mutex> guard(LifeLock());
    module = TheModule();
    TheModule() = nullptr;
  }
  if (!module) return;
  module->ShutDown();
  delete module;
}

void CUploadModule::StartUp() {
  configFolder_ = platform::UserDataFolder() + "/QUENTO/Upload/";
  if (WriteImageLibraryFiles(configFolder_)) UseConfigFolder(configFolder_);
#ifdef UPLOAD_HAVE_IMAGE_LIBRARY
  {
    const CSignalHandlersKept keep;
    imageLibraryReady_ = imaging::InitializeImageLibrary(configFolder_);
  }
  MagickLib::SetWarningHandler(&IgnoreLibraryMessage);
  MagickLib::SetErrorHandler(&IgnoreLibraryMessage);
#endif
  normalFont_ = widgets::MakeDesignFont(widgets::kNormalFont);
  boldFont_ = widgets::MakeDesignFont(widgets::kBoldFont);
  mediumFont_ = widgets::MakeDesignFont(widgets::kMediumFont);
  ReplaceBackgroundBrush();
  whiteBrush_ = QBrush(QColor(255, 255, 255), Qt::SolidPattern);
  tempFolder_ = platform::TempFolder();
}

void CUploadModule::ShutDown() {
  std::function<void()> stopWorkers;
  {
    std::lock_guard<std::mutex> guard(previewLock_);
    stopWorkers = std::move(stopPreviewWorkers_);
  }
  if (stopWorkers) stopWorkers();
#ifdef UPLOAD_HAVE_IMAGE_LIBRARY
  // A preview worker that did not end in time may still be inside the image library, which
  // then has to stay up rather than be pulled away under it.
  const bool workersEnded = imaging::ShutdownPreviews();
  if (imageLibraryReady_ && workersEnded) {
    const CSignalHandlersKept keep;
    imaging::ShutdownImageLibrary();
  }
  imageLibraryReady_ = false;
#endif
  normalFont_ = boldFont_ = mediumFont_ = QFont();
  backgroundBrush_ = whiteBrush_ = QBrush();
  const std::string preview = CurrentPreviewPath();
  if (!preview.empty()) {
    std::error_code ignored;
    std::filesystem::remove(preview, ignored);
  }
  platform::ClearCancelRegistry();
}

const QBrush& CUploadModule::BackgroundBrush() {
  if (platform::BackgroundColor() != brushColor_ || backgroundBrush_.style() == Qt::NoBrush) {
    ReplaceBackgroundBrush();
  }
  return backgroundBrush_;
}

void CUploadModule::ReplaceBackgroundBrush() {
  brushColor_ = platform::BackgroundColor();
  backgroundBrush_ = QBrush(widgets::FromColorRef(brushColor_), Qt::SolidPattern);
}

std::string CUploadModule::ProfileKey() { return "Software\\QUENTO\\Upload"; }

int CUploadModule::GetProfileInt(const std::string& section, const std::string& entry,
                                 int defaultValue) {
  const auto value = platform::Registry::GetDword(platform::RegistryRoot::CurrentUser,
                                                  ProfileKey() + "\\" + section, entry);
  return value ? static_cast<int>(*value) : defaultValue;
}

bool CUploadModule::WriteProfileInt(const std::string& section, const std::string& entry,
                                    int value) {
  return platform::Registry::SetDword(platform::RegistryRoot::CurrentUser,
                                      ProfileKey() + "\\" + section, entry,
                                      static_cast<uint32_t>(value));
}

std::string CUploadModule::CurrentPreviewPath() {
  std::lock_guard<std::mutex> guard(previewLock_);
  return currentPreviewPath_;
}

void CUploadModule::SetCurrentPreviewPath(const std::string& path) {
  std::lock_guard<std::mutex> guard(previewLock_);
  currentPreviewPath_ = path;
}

void CUploadModule::SetPreviewWorkerStopper(std::function<void()> stopAll) {
  std::lock_guard<std::mutex> guard(previewLock_);
  stopPreviewWorkers_ = std::move(stopAll);
}

bool CUploadModule::WriteImageLibraryFiles(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder, error)) return false;
  std::string prefix = folder;
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  for (const resources::ImageLibraryFile& file : resources::ImageLibraryFiles()) {
    const std::string path = prefix + file.name;
    if (std::filesystem::exists(path, error)) continue;
    WriteNewFile(path, file.bytes);
  }
  return true;
}

}  // namespace control
