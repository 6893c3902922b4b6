/*
 * Checks the control's self-registration against a registry store. SetUp points XDG_CONFIG_HOME at
 * a fresh folder for each case, and TearDown points it back at the sandbox's config folder.
 * RegisterServer is expected to write class, ProgID, type library, interface and category entries
 * under the classes root. UnregisterServer removes the class and library entries but keeps the
 * component categories and the class's Implemented Categories subkeys. A type library error code
 * is expected when nothing is left to unregister or the store cannot be written, and the last case
 * pins the braced text form that FormatGuid writes and ParseGuid reads.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "control/ComInterfaces.h"
#include "control/Registration.h"
#include "platform/Registry.h"
#include "tests/support/Sandbox.h"

namespace {

using platform::Registry;
// Every lookup in these cases reads from the classes root, where registration writes.
constexpr platform::RegistryRoot kRoot = platform::RegistryRoot::ClassesRoot;
constexpr const char* kModule = "/opt/quento/Upload.so";

// Key paths are built with FormatGuid, so they follow its braced upper-case form as pinned by the
// GuidText case.
const std::string kControl = "CLSID\\" + control::FormatGuid(control::kClsidUploadCtrl);
const std::string kPage = "CLSID\\" + control::FormatGuid(control::kClsidUploadPropPage);
const std::string kLib = "TypeLib\\" + control::FormatGuid(control::kLibidUploadLib);
const std::string kScripting =
    std::string("Component Categories\\") + control::kCatidSafeForScripting;
const std::string kInitializing =
    std::string("Component Categories\\") + control::kCatidSafeForInitializing;

// Each case starts with an empty store of its own.
class RegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", testsupport::MakeTempFolder("config").c_str(), 1);
  }
  void TearDown() override {
    setenv("XDG_CONFIG_HOME", (testsupport::SandboxFolder() + "/config").c_str(), 1);
  }
  // An absent value reads as "<missing>", so a failed EXPECT_EQ prints plain text. An empty name
  // reads the key's default value.
  static std::string Value(const std::string& key, const std::string& name = "") {
    return Registry::GetString(kRoot, key, name).value_or("<missing>");
  }
};

TEST_F(RegistrationTest, RegisteringWritesClassesProgIdsTypeLibraryAndCategories) {
  ASSERT_EQ(control::RegisterServer(kModule), control::kSOk);
  struct Entry {
    std::string key;
    std::string name;
    std::string value;
  };
  // Each row gives a key, a value name ("" for the default value) and the text expected after one
  // RegisterServer call.
  const Entry expected[] = {
      {kControl, "", "QUENTO Pixwerk Upload Control"},
      {kControl + "\\ProgID", "", "UPLOAD.UploadCtrl.1"},
      {kControl + "\\InprocServer32", "", kModule},
      {kControl + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {kControl + "\\ToolboxBitmap32", "", std::string(kModule) + ", 1"},
      {kControl + "\\MiscStatus\\1", "", "131473"},
      {kControl + "\\TypeLib", "", control::FormatGuid(control::kLibidUploadLib)},
      {kControl + "\\Version", "", "1.0"},
      {kControl + "\\InstalledVersion", "", "1,1,2,5"},
      {"UPLOAD.UploadCtrl.1", "", "QUENTO Pixwerk Upload Control"},
      {"UPLOAD.UploadCtrl.1\\CLSID", "", control::FormatGuid(control::kClsidUploadCtrl)},
      {kPage, "", "Upload Property Page"},
      {kPage + "\\InprocServer32", "", kModule},
      {"UPLOAD.UploadPropPage.1\\CLSID", "", control::FormatGuid(control::kClsidUploadPropPage)},
      {kLib + "\\1.0", "", "Upload ActiveX-Steuerelement-Modul"},
      {kLib + "\\1.0", "HelpFile", "Upload.hlp"},
      {kLib + "\\1.0\\409\\linux", "", kModule},
      {kLib + "\\1.0\\HELPDIR", "", "/opt/quento"},
      {"Interface\\" + control::FormatGuid(control::kDiidDUpload), "", "_DUpload"},
      {"Interface\\" + control::FormatGuid(control::kDiidDUploadEvents), "", "_DUploadEvents"},
      {kScripting, "409", "Controls that are safely scriptable"},
      {kInitializing, "409", "Controls safely initializable from persistent data"},
  };
  for (const Entry& entry : expected) {
    // Key and value name are streamed into the failure message, so a mismatch names the row.
    EXPECT_EQ(Value(entry.key, entry.name), entry.value) << entry.key << " / " << entry.name;
  }
  // Category membership is shown by a subkey existing, not by any value under it.
  EXPECT_TRUE(Registry::KeyExists(
      kRoot, kControl + "\\Implemented Categories\\" + control::kCatidSafeForScripting));
  EXPECT_TRUE(Registry::KeyExists(
      kRoot, kControl + "\\Implemented Categories\\" + control::kCatidSafeForInitializing));
  // The ProgID written above is expected to resolve to the control's braced class id.
  EXPECT_EQ(control::ClassIdOfProgId("UPLOAD.UploadCtrl.1"),
            control::FormatGuid(control::kClsidUploadCtrl));
  // Registering again over an existing registration succeeds and changes nothing.
  EXPECT_EQ(control::RegisterServer(kModule), control::kSOk);
  // The version text is the same after the second registration, so it is not rewritten or bumped.
  EXPECT_EQ(Value(kControl + "\\InstalledVersion"), "1,1,2,5");
}

TEST_F(RegistrationTest, UnregisteringRemovesClassesButKeepsTheCategories) {
  ASSERT_EQ(control::RegisterServer(kModule), control::kSOk);
  ASSERT_EQ(control::UnregisterServer(), control::kSOk);
  for (const std::string& gone :
       {std::string("UPLOAD.UploadCtrl.1"), std::string("UPLOAD.UploadPropPage.1"), kPage, kLib,
        kControl + "\\InprocServer32", kControl + "\\ProgID", kControl + "\\InstalledVersion",
        "Interface\\" + control::FormatGuid(control::kDiidDUpload)}) {
    EXPECT_FALSE(Registry::KeyExists(kRoot, gone)) << gone;
  }
  // This expects nullopt rather than "<missing>". The class key may stay, because Implemented
  // Categories is still below it, but its default value must be gone.
  EXPECT_EQ(Registry::GetString(kRoot, kControl, ""), std::nullopt);
  // A ProgID that is no longer registered resolves to an empty string.
  EXPECT_EQ(control::ClassIdOfProgId("UPLOAD.UploadCtrl.1"), "");
  EXPECT_EQ(Value(kScripting, "409"), "Controls that are safely scriptable");
  EXPECT_EQ(Value(kInitializing, "409"), "Controls safely initializable from persistent data");
  EXPECT_TRUE(Registry::KeyExists(
      kRoot, kControl + "\\Implemented Categories\\" + control::kCatidSafeForScripting));

  // Nothing left to unregister: the type library step reports it. A new registration works.
  EXPECT_EQ(control::UnregisterServer(), control::kSelfRegETypeLib);
  // The failed unregister left the store writable, so a fresh registration writes the module path
  // again.
  EXPECT_EQ(control::RegisterServer(kModule), control::kSOk);
  EXPECT_EQ(Value(kControl + "\\InprocServer32"), kModule);
}

TEST_F(RegistrationTest, AStoreThatCannotBeWrittenGivesTheTypeLibraryCode) {
  // The blocker is a regular file, so no config folder can be made below it. This overrides
  // SetUp's folder for this case only, and TearDown resets it.
  const std::string blocker = testsupport::MakeTempFolder("blocked") + "/file";
  ASSERT_TRUE(testsupport::WriteFile(blocker, "x"));
  setenv("XDG_CONFIG_HOME", (blocker + "/config").c_str(), 1);
  // Both a write and a removal fail with the same code that an empty store's unregister gives.
  EXPECT_EQ(control::RegisterServer(kModule), control::kSelfRegETypeLib);
  EXPECT_EQ(control::UnregisterServer(), control::kSelfRegETypeLib);
}

TEST(GuidText, FormatsAndParsesTheRegistryForm) {
  const std::string text = control::FormatGuid(control::kClsidUploadCtrl);
  // Upper-case hex digits inside braces, with hyphens between the groups.
  EXPECT_EQ(text, "{E2C7257D-0AE5-4862-B352-2A482736F2A5}");
  control::Guid parsed;
  // Lower-case input parses to the same value, so parsing ignores hex case.
  ASSERT_TRUE(control::ParseGuid("{e2c7257d-0ae5-4862-b352-2a482736f2a5}", parsed));
  EXPECT_EQ(parsed, control::kClsidUploadCtrl);
  // Rejected in turn: empty text, no braces, a non-hex digit, a wrong separator, and trailing text
  // after the closing brace.
  for (const char* bad :
       {"", "E2C7257D-0AE5-4862-B352-2A482736F2A5", "{E2C7257D-0AE5-4862-B352-2A482736F2AZ}",
        "{E2C7257D00AE5-4862-B352-2A482736F2A5}", "{E2C7257D-0AE5-4862-B352-2A482736F2A5}x"}) {
    EXPECT_FALSE(control::ParseGuid(bad, parsed)) << bad;
  }
}

}  // namespace
