#pragma once

#include <Magick++.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/ImageLibrary.h"
#include "platform/CancelRegistry.h"
#include "platform/DialogService.h"
#include "platform/ScriptedDialogService.h"
#include "tests/support/FakeControl.h"
#include "tests/support/Sandbox.h"
#include "tests/transfer/CaptureServer.h"
#include "transfer/TransferOwner.h"
#include "transfer/UploadTransfer.h"
#include "uploadlist/UploadList.h"

namespace transfertest {

// A progress panel for tests: it answers the address from the fake control's Server text and
// records every report; hooks let a test act at a given file or block.
class FakeOwner : public transfer::ITransferOwner {
 public:
  struct FileShown {
    std::string name;
    uint32_t size = 0;
    uint32_t batchTotal = 0;
    int position = 0;
    int count = 0;
    size_t firstStep = 0;  // the index in `progress` of this file's first step
  };

  testsupport::FakeControl control;
  std::vector<std::pair<uint32_t, uint32_t>> totals;
  std::vector<FileShown> files;
  struct Progress {
    int batchPercent, filePercent;
    uint32_t batchBar, fileBytes;
  };
  std::vector<Progress> progress;
  std::vector<std::pair<int, int>> remaining;
  std::vector<std::string> images;  // the pictures shown, one per file ("" for no image)
  int waitCursor = 0;               // how many wait cursors are shown now
  int waitCursorsShown = 0;         // how many were ever shown
  // Runs after every SetProgress (that is, after every block, before the pump).
  std::function<void()> onProgress;

  platform::IUploadControl& Control() override { return control; }
  transfer::ServerAddress GetServerAddress() override {
    return transfer::ParseServerAddress(control.server);
  }
  void SetTotals(uint32_t batchRange, uint32_t fileRange) override {
    totals.emplace_back(batchRange, fileRange);
  }
  void SetFile(const std::string& name, uint32_t fileSize, uint32_t batchTotal, int position,
               int count) override {
    files.push_back(FileShown{name, fileSize, batchTotal, position, count, progress.size()});
  }
  void SetProgress(int batchPercent, int filePercent, uint32_t batchBar,
                   uint32_t fileBytes) override {
    progress.push_back(Progress{batchPercent, filePercent, batchBar, fileBytes});
    if (onProgress) onProgress();
  }
  void SetRemaining(int batchSeconds, int fileSeconds) override {
    remaining.emplace_back(batchSeconds, fileSeconds);
  }
  void ShowImage(const std::string& path) override { images.push_back(path); }
  void BeginWaitCursor() override {
    ++waitCursor;
    ++waitCursorsShown;
  }
  void EndWaitCursor() override { --waitCursor; }

  // Forgets what earlier runs reported and reopens the control's window, for the next case of
  // a table.
  void Reset() {
    totals.clear();
    files.clear();
    progress.clear();
    remaining.clear();
    images.clear();
    waitCursor = waitCursorsShown = 0;
    onProgress = nullptr;
    control.refreshEvents.clear();
    control.propRefresh.clear();
    control.propRefreshErrorMsg.clear();
    control.pumps = 0;
    control.onPump = nullptr;
    platform::SetCancelFlag(control.CancelKey(), 0);
  }
};

// Makes `path` (and its folders) holding `bytes`.
inline void MakeFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(testsupport::WriteFile(path, bytes)) << path;
}

// `size` bytes of a repeating pattern, so a misplaced block shows in a comparison.
inline std::string Pattern(size_t size, char seed = 'a') {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + (i * 7 + i / 1024) % 26);
  return bytes;
}

// Writes a small JPEG picture.
inline void MakeJpeg(const std::string& path, int width = 8, int height = 8) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  Magick::Image image(Magick::Geometry(width, height), Magick::Color("orange"));
  image.magick("JPEG");
  image.write(path);
}

// A test with its own folder, a scripted dialog service, a fake panel with its control and a
// transfer object made the way the panel makes it.
class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    imaging::InitializeImageLibrary("");
    folder = testsupport::MakeTempFolder("transfer");
    // Loopback test servers are reached directly even where the machine names a proxy.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    previous = platform::SetDialogService(&dialogs);
  }
  void TearDown() override {
    transfer.reset();
    platform::SetDialogService(previous);
  }

  // (Re)makes the transfer object for the control's current type, as the panel does when its
  // window is created.
  transfer::UploadTransfer& MakeTransfer() {
    transfer = std::make_unique<transfer::UploadTransfer>(owner);
    transfer->SetVariant(owner.control.controlType);
    transfer->SetCancelKey();
    transfer->SetConnectionOptions(options);
    return *transfer;
  }

  // A list as the transfer area keeps it: control type copied in, directory mode 3 (2 for
  // folders when recursive upload is on).
  std::unique_ptr<uploadlist::UploadList> MakeList(const std::vector<std::string>& paths,
                                                   int16_t directoryMode = 3) {
    auto list = std::make_unique<uploadlist::UploadList>();
    list->SetControlType(owner.control.controlType);
    list->SetMaxImageSize(4096);
    list->SetDirectoryMode(directoryMode);
    for (const auto& path : paths) list->Add(owner.control.Window(), path, true);
    return list;
  }

  // One run of the variant of the control type.
  int Run(uploadlist::UploadList& list) {
    if (!transfer) MakeTransfer();
    return owner.control.controlType == 2 ? transfer->UploadPerFile(list, errorText, errorCode)
                                          : transfer->Upload(list, errorText, errorCode);
  }

  std::vector<platform::ScriptedDialogService::Shown> Boxes() const { return dialogs.Boxes(); }

  std::string folder;
  platform::ScriptedDialogService dialogs;
  platform::IDialogService* previous = nullptr;
  FakeOwner owner;
  transfer::ConnectionOptions options;
  std::unique_ptr<transfer::UploadTransfer> transfer;
  std::string errorText;
  int errorCode = 0;
};

}  // namespace transfertest
