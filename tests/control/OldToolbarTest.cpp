/*
 * Tests the detection of an older toolbar installation and the warning box shown for it. Each case
 * writes a registry value under the toolbar's class key naming a server path and may add a
 * version.txt in that path's folder. CheckOldToolbar answers true when there is nothing to report
 * and false only when that file contains the old version text. WarnAboutOldToolbar shows its box
 * through the dialog service, which the test swaps for a scripted one that records boxes. Each
 * test gets a fresh config folder, and TearDown points it back at the sandbox.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "control/OldToolbar.h"
#include "platform/DialogService.h"
#include "platform/Registry.h"
#include "platform/ScriptedDialogService.h"
#include "resources/StringTable.h"
#include "tests/support/Sandbox.h"

namespace {

using platform::Registry;
// Registry key whose default value names the toolbar's server file; the cases place the version
// file beside that file.
const std::string kServerKey =
    std::string("CLSID\\") + control::kToolbarClassId + "\\InprocServer32";

class OldToolbarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before any registry write, so each test starts from its own empty configuration.
    setenv("XDG_CONFIG_HOME", testsupport::MakeTempFolder("config").c_str(), 1);
    folder_ = testsupport::MakeTempFolder("toolbar");
  }
  void TearDown() override {
    setenv("XDG_CONFIG_HOME", (testsupport::SandboxFolder() + "/config").c_str(), 1);
  }
  void RegisterToolbar(const std::string& serverPath) {
    ASSERT_TRUE(
        Registry::SetString(platform::RegistryRoot::ClassesRoot, kServerKey, "", serverPath));
  }
  std::string folder_;
};

TEST_F(OldToolbarTest, OnlyTheOldVersionTextInTheVersionFileIsReported) {
  struct Case {
    const char* name;
    bool registered;
    const char* versionFile;  // nullptr: no file
    bool nothingToReport;
  };
  const Case cases[] = {
      {"no registration", false, "QUENTO Toolbar. Version 1.0", true},
      {"no version file", true, nullptr, true},
      {"old version in the middle", true, "Product:\r\nQUENTO Toolbar. Version 1.0\r\nBuild 7",
       false},
      {"old version alone", true, "QUENTO Toolbar. Version 1.0", false},
      {"newer version", true, "QUENTO Toolbar. Version 2.1", true},
      {"text cut short", true, "QUENTO Toolbar. Version 1.", true},
      {"empty file", true, "", true},
  };
  for (const Case& c : cases) {
    const std::string folder = testsupport::MakeTempFolder("toolbar");
    // Cleared first because every case reuses the same key; a value left by the previous case
    // would otherwise decide this one.
    Registry::DeleteKey(platform::RegistryRoot::ClassesRoot, kServerKey);
    if (c.registered) RegisterToolbar(folder + "/QuentoToolbar.so");
    if (c.versionFile) {
      ASSERT_TRUE(testsupport::WriteFile(folder + "/version.txt", c.versionFile));
    }
    // The old text matches anywhere in the file, but "Version 2.1" and the cut-short "Version 1."
    // both leave nothing to report.
    EXPECT_EQ(control::CheckOldToolbar(), c.nothingToReport) << c.name;
  }
}

TEST_F(OldToolbarTest, AValueWithoutFolderNamesTheFileToSearch) {
  // Relative to the working folder, as the value stands.
  const std::string name = "toolbar-version-" + std::to_string(::getpid()) + ".txt";
  // A name based on the process id keeps concurrent runs apart; the registered value is the bare
  // file name.
  ASSERT_TRUE(testsupport::WriteFile(name, "xx QUENTO Toolbar. Version 1.0 xx"));
  RegisterToolbar(name);
  EXPECT_FALSE(control::CheckOldToolbar());
  std::remove(name.c_str());
  // Once the file is gone, the same registration yields nothing to report.
  EXPECT_TRUE(control::CheckOldToolbar());
}

TEST_F(OldToolbarTest, TheWarningIsOneInformationBoxOwnedByTheControl) {
  platform::ScriptedDialogService dialogs;
  platform::IDialogService* previous = platform::SetDialogService(&dialogs);
  // With nothing registered the call answers true and records no box.
  EXPECT_TRUE(control::WarnAboutOldToolbar(0x2a));
  EXPECT_TRUE(dialogs.Boxes().empty());

  RegisterToolbar(folder_ + "/QuentoToolbar.so");
  ASSERT_TRUE(testsupport::WriteFile(folder_ + "/version.txt", "QUENTO Toolbar. Version 1.0"));
  // The old version is found, so the call answers false and exactly one box is recorded.
  EXPECT_FALSE(control::WarnAboutOldToolbar(0x2a));
  platform::SetDialogService(previous);
  const auto boxes = dialogs.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The owner is the handle passed to WarnAboutOldToolbar.
  EXPECT_EQ(boxes[0].owner, 0x2au);
  EXPECT_EQ(boxes[0].text, resources::LoadString(210));
  EXPECT_EQ(boxes[0].caption, "Hinweis!");
  EXPECT_EQ(boxes[0].style, 0x10040u);
}

}  // namespace
