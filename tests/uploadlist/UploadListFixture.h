#pragma once

#include <Magick++.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/ImageLibrary.h"
#include "platform/DialogService.h"
#include "platform/ScriptedDialogService.h"
#include "tests/support/Sandbox.h"

namespace uploadlisttest {

// Makes `path` (and its folders) with `size` bytes; past a few bytes the file is sparse, so
// files of 4 GB and more cost no disk.
inline void MakeFile(const std::string& path, uint64_t size = 0) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0) << path;
  ::close(fd);
}

// Writes a plain picture of the given size in the format the path's extension names.
inline void MakeImage(const std::string& path, int width, int height) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  Magick::Image image(Magick::Geometry(width, height), Magick::Color("orange"));
  image.write(path);
}

// A test with its own folder and a scripted dialog service that records every box.
class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    imaging::InitializeImageLibrary("");
    folder = testsupport::MakeTempFolder("uploadlist");
    previous = platform::SetDialogService(&dialogs);
  }
  void TearDown() override { platform::SetDialogService(previous); }

  std::vector<platform::ScriptedDialogService::Shown> Boxes() const { return dialogs.Boxes(); }

  std::string folder;
  platform::ScriptedDialogService dialogs;
  platform::IDialogService* previous = nullptr;
};

}  // namespace uploadlisttest
