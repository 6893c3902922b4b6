#pragma once

#include <QBrush>
#include <QFont>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace control {

// The process-wide module object shared by every control and panel: the three fonts, the white
// and background brushes, the work folder, the image library's configuration folder and the
// preview-worker bookkeeping. It exists from module start to module shutdown. Fonts and brushes
// are used on the UI thread only; the preview bookkeeping has its own lock.
class CUploadModule {
 public:
  // The module object, started on first use (after a shutdown, a later use starts it again).
  static CUploadModule& Instance();
  // Starts the module object if it is not running; answers whether it runs.
  static bool Start();
  // Stops the preview workers, shuts the image library down, releases fonts and brushes, deletes
  // the current preview file and empties the cancellation registry. Harmless when the module is
  // not running. The image library never changes the process's signal handlers.
  static void Shutdown();
  static bool IsRunning();

  // "Verdana", height -11, weight 400 / 700; and height 12, weight 500.
  const QFont& NormalFont() const { return normalFont_; }
  const QFont& BoldFont() const { return boldFont_; }
  const QFont& MediumFont() const { return mediumFont_; }

  // The solid brush of the process-wide background colour; replaced first when that colour has
  // changed since the brush was made, so panels always paint with the current colour.
  const QBrush& BackgroundBrush();
  // Replaces the background brush with one of the current process-wide background colour.
  void ReplaceBackgroundBrush();
  const QBrush& WhiteBrush() const { return whiteBrush_; }

  // The user's temporary folder with exactly one trailing "/" (the work folder).
  const std::string& TempFolder() const { return tempFolder_; }
  // Where the image library's configuration files live, with a trailing "/".
  const std::string& ConfigFolder() const { return configFolder_; }
  // Whether the image library was initialised with the configuration folder.
  bool ImageLibraryReady() const { return imageLibraryReady_; }

  // The registry key below HKEY_CURRENT_USER that holds the user settings (sub-key "Settings").
  static std::string ProfileKey();
  // Reads or writes a 32-bit user setting under ProfileKey()\section.
  static int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
  static bool WriteProfileInt(const std::string& section, const std::string& entry, int value);

  // Preview workers: the lock that guards the preview hand-over, and the current preview file,
  // which shutdown deletes. Any thread.
  std::mutex& PreviewLock() { return previewLock_; }
  std::string CurrentPreviewPath();
  void SetCurrentPreviewPath(const std::string& path);
  // The worker code installs the function that stops every running preview worker (each waited
  // for up to 1000 ms); shutdown calls it before the image library goes down. Any thread.
  void SetPreviewWorkerStopper(std::function<void()> stopAll);

  // Writes each of the image library's configuration files that is missing from `folder`
  // (created when needed); an existing file is left alone. Answers false when the folder cannot
  // be made; a file that cannot be written is skipped.
  static bool WriteImageLibraryFiles(const std::string& folder);

 private:
  CUploadModule() = default;
  void StartUp();
  void ShutDown();

  QFont normalFont_;
  QFont boldFont_;
  QFont mediumFont_;
  QBrush backgroundBrush_;
  uint32_t brushColor_ = 0;
  QBrush whiteBrush_;
  std::string tempFolder_;
  std::string configFolder_;
  bool imageLibraryReady_ = false;

  std::mutex previewLock_;
  std::string currentPreviewPath_;
  std::function<void()> stopPreviewWorkers_;
};

}  // namespace control
