#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "panels/BoxOwner.h"
#include "platform/DialogService.h"
#include "platform/ScriptedDialogService.h"
#include "tests/support/FakeControl.h"
#include "tests/support/Sandbox.h"
#include "widgets/SkinBitmapOwner.h"

namespace paneltest {

// The control as the boxes see it: the fake control's properties and a record of the commands.
// It owns no skin bitmaps; it answers the skin-bitmap questions whether or not the box owner
// asks them.
class FakeBoxOwner : public panels::IBoxOwner, public widgets::ISkinBitmapOwner {
 public:
  testsupport::FakeControl control;
  int uploads = 0;
  int fileViews = 0;

  platform::IUploadControl& Control() override { return control; }
  void Upload() override { ++uploads; }
  bool BrowseForFiles() override { return true; }
  void ShowFileView() override { ++fileViews; }
  int RunUpload(uploadlist::UploadList&) override { return 0; }
  void SetRunInProgress(bool) override {}
  std::string UploadSectionTitle() const override { return "Upload"; }
  std::string WorkspaceSectionTitle() const override { return "Arbeitsbereich"; }
  std::string ContentLine1() const override { return "line 1"; }
  std::string ContentLine2() const override { return "line 2"; }
  std::string DisplayFont() const override { return "Verdana"; }
  int16_t DisplayFontSize() const override { return 0; }
  int SkinBitmapCount() const override { return 0; }
  std::string SkinBitmapPath(int) const override { return {}; }
  void RefetchSkinBitmap(int, const std::string&) override {}
};

// A fresh folder per test and a dialog service that records every box shown meanwhile.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testsupport::MakeTempFolder("panel");
    previous = platform::SetDialogService(&dialogs);
  }
  void TearDown() override { platform::SetDialogService(previous); }

  std::string Path(const std::string& name) const { return folder + "/" + name; }
  void MakeFile(const std::string& name, const std::string& bytes = "x") {
    ASSERT_TRUE(testsupport::WriteFile(Path(name), bytes)) << name;
  }
  void MakeFolder(const std::string& name) { std::filesystem::create_directories(Path(name)); }
  void MakeLink(const std::string& name, const std::string& target) {
    std::filesystem::create_symlink(target, Path(name));
  }

  std::string folder;
  platform::ScriptedDialogService dialogs;
  platform::IDialogService* previous = nullptr;
};

}  // namespace paneltest
