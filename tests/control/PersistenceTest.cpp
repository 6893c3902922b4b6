/*
 * Tests how the control's persisted properties travel through page parameters (a bag of name and
 * text pairs), a binary stream and the per-user settings in the registry. Unusual() supplies
 * values that differ from every initial one, so a round trip that dropped or reset any field shows
 * up as a mismatch. The stream tests check the byte layout directly and feed truncated,
 * wrong-version and oversized-length streams, each of which must fail without touching the target.
 * The settings tests destroy one control to write its values, then expect the next control to
 * start from them, or from defaults when the store is deleted or damaged.
 */
#include <gtest/gtest.h>

#include "control/Persistence.h"
#include "control/UploadCtrl.h"
#include "platform/Registry.h"
#include "tests/control/ControlFixture.h"
#include "tests/support/Sandbox.h"

namespace {

using control::CUploadCtrl;
using control::PersistedProperties;
using control::PropertyBag;
using control::Variant;
using controltest::ControlTest;
using P = platform::Property;
using platform::Registry;
using platform::RegistryRoot;

// A set of values unlike every initial one.
PersistedProperties Unusual() {
  // Port -2 and the non-ASCII password exercise signed numbers and multi-byte text;
  // ConversionSizeType 3 is a value the boolean page-parameter exchange cannot carry.
  PersistedProperties v;
  v.SetText(P::Server, "https://upload.localhost:8443/");
  v.SetNumber(P::Port, -2);
  v.SetText(P::User, "anna");
  v.SetText(P::Password, "geh\xC3\xA9im");
  v.SetNumber(P::DropDirectUpload, 1);
  v.SetText(P::SID, "S1");
  v.SetNumber(P::DisplayImageAtUpload, 0);
  v.SetText(P::URICheck, "check");
  v.SetText(P::URIUpload, "up/1");
  v.SetNumber(P::Timeout, 30);
  v.SetNumber(P::DirectoryMode, 2);
  v.SetNumber(P::ConversionQualityActive, 1);
  v.SetNumber(P::ConversionSizeType, 3);
  v.SetNumber(P::UseCheck, 0);
  v.SetText(P::ExtAllow, "jpg,png");
  v.SetText(P::ExtDeny, "exe");
  v.SetText(P::UploadSectionTitle, "Oben");
  v.SetText(P::WorkspaceSectionTitle, "Unten");
  v.SetNumber(P::ShowPreview, 1);
  return v;
}

TEST_F(ControlTest, EmptyPageParametersLeaveTheInitialValues) {
  CUploadCtrl ctrl;
  const PersistedProperties before = ctrl.SavePersisted();
  // An empty bag must change nothing, so loading only overwrites the values it finds.
  ctrl.LoadFromBag({});
  EXPECT_EQ(ctrl.SavePersisted(), before);
  EXPECT_EQ(ctrl.SID(), "722625241749AF8C77F3BBBB420AFA4D084505");
  EXPECT_EQ(ctrl.DirectoryMode(), 3);
  EXPECT_EQ(ctrl.UseCheck(), 1);
}

TEST_F(ControlTest, PageParametersRoundTripExceptSizeTypesAboveOne) {
  CUploadCtrl source;
  source.LoadPersisted(Unusual());
  const PropertyBag bag = source.SaveToBag();
  // One entry for each of the 19 persisted properties; size type 3 goes out as "1" because the bag
  // exchanges it as a boolean.
  EXPECT_EQ(bag.size(), 19u);
  EXPECT_EQ(bag.at("ConversionSizeType"), "1");

  CUploadCtrl target;
  target.LoadFromBag(bag);
  PersistedProperties expected = Unusual();
  expected.SetNumber(P::ConversionSizeType, 1);  // the boolean exchange cannot carry 3
  EXPECT_EQ(target.SavePersisted(), expected);
  // Loading from the bag leaves the modified flag clear.
  EXPECT_FALSE(target.IsModified());

  // Script can still set it.
  EXPECT_EQ(control::PutPropertyByName(target, "ConversionSizeType", Variant::I2(3)),
            control::kSOk);
  // A script write is not limited to the boolean range, so 3 is kept in full.
  EXPECT_EQ(target.ConversionSizeType(), 3);
}

TEST_F(ControlTest, PageParametersOfTheWrongKindKeepTheCurrentValue) {
  CUploadCtrl ctrl;
  // A word for Port and 70000 for Timeout are refused and keep 0, while "2", "TRUE" and "-1" are
  // taken, the last two as 1. ControlType and BkColor are in the bag but are not persisted, so
  // they are ignored.
  const PropertyBag bag = {
      {"Port", "zwölf"},
      {"Timeout", "70000"},
      {"DirectoryMode", "2"},
      {"UseCheck", "vielleicht"},
      {"ShowPreview", "TRUE"},
      {"DropDirectUpload", "-1"},
      {"Server", "http://x.localhost/"},
      {"ControlType", "2"},
      {"BkColor", "#000000"},
  };
  ctrl.LoadFromBag(bag);
  EXPECT_EQ(ctrl.Port(), 0);
  EXPECT_EQ(ctrl.Timeout(), 0);
  EXPECT_EQ(ctrl.DirectoryMode(), 2);
  EXPECT_EQ(ctrl.UseCheck(), 1);
  EXPECT_EQ(ctrl.ShowPreview(), 1);
  EXPECT_EQ(ctrl.DropDirectUpload(), 1);
  EXPECT_EQ(ctrl.Server(), "http://x.localhost/");
  // Not persisted: only script sets them.
  EXPECT_EQ(ctrl.ControlType(), 0);
  EXPECT_EQ(ctrl.BkColor(), "");
}

TEST_F(ControlTest, ResetKeepsWhatConstructionAndScriptSet) {
  CUploadCtrl ctrl;
  ASSERT_EQ(control::PutPropertyByName(ctrl, "ConversionSizeType", Variant::I2(3)), control::kSOk);
  ASSERT_EQ(control::PutPropertyByName(ctrl, "Server", Variant::Text("http://x.localhost/")),
            control::kSOk);
  // The snapshot is taken after the script writes, so ResetPersisted must restore exactly these
  // values and leave the modified flag clear.
  const PersistedProperties before = ctrl.SavePersisted();
  ctrl.SetModified(false);
  ctrl.ResetPersisted();
  EXPECT_EQ(ctrl.SavePersisted(), before);
  EXPECT_EQ(ctrl.ConversionSizeType(), 3);
  EXPECT_EQ(ctrl.SID(), "722625241749AF8C77F3BBBB420AFA4D084505");
  EXPECT_FALSE(ctrl.IsModified());
}

TEST_F(ControlTest, StreamRoundTripKeepsEveryValueWhole) {
  CUploadCtrl source;
  source.LoadPersisted(Unusual());
  const std::string bytes = source.SaveToStream();
  CUploadCtrl target;
  ASSERT_TRUE(target.LoadFromStream(bytes));
  EXPECT_EQ(target.SavePersisted(), Unusual());
  // Unlike the bag, the stream carries ConversionSizeType as a full number, so 3 survives.
  EXPECT_EQ(target.ConversionSizeType(), 3);
}

TEST(Persistence, StreamLayoutIsLittleEndianWithCountedTexts) {
  PersistedProperties v = PersistedProperties::Empty();
  v.SetText(P::Server, "ab");
  v.SetNumber(P::Port, 0x0102);
  v.SetNumber(P::DropDirectUpload, 0x11223344);
  const std::string bytes = control::SaveToStream(v);
  // The explicit length of 24 keeps the embedded zero bytes. Each text is a 4-byte little-endian
  // byte count followed by its bytes, so Port 0x0102 appears as 02 01 and DropDirectUpload
  // 0x11223344 as 44 33 22 11.
  const std::string head(
      "\x00\x00\x01\x00"  // version 1.0
      "\x02\x00\x00\x00"
      "ab"                 // Server
      "\x02\x01"           // Port
      "\x00\x00\x00\x00"   // User
      "\x00\x00\x00\x00"   // Password
      "\x44\x33\x22\x11",  // DropDirectUpload
      24);
  EXPECT_EQ(bytes.substr(0, head.size()), head);
  // 4 version + 10 texts of 4 + 2 + 3 shorts of 2 + 6 booleans of 4 = 4 + 36 + 2 + 6 + 24.
  EXPECT_EQ(bytes.size(), 4u + 40u + 2u + 6u + 24u);
}

TEST(Persistence, DamagedStreamsChangeNothing) {
  const std::string whole = control::SaveToStream(Unusual());
  PersistedProperties start;
  start.SetText(P::Server, "kept");
  // Every proper prefix, from empty to one byte short, must fail and leave the values as they
  // were, so nothing may be assigned until the whole stream has been read.
  for (size_t length = 0; length < whole.size(); ++length) {
    PersistedProperties values = start;
    EXPECT_FALSE(control::LoadFromStream(whole.substr(0, length), values)) << length;
    EXPECT_EQ(values, start) << length;
  }
  std::string otherVersion = whole;
  // Byte 2 starts the major version; a different major version is refused.
  otherVersion[2] = 2;
  PersistedProperties values = start;
  EXPECT_FALSE(control::LoadFromStream(otherVersion, values));
  EXPECT_EQ(values, start);
  // A text that claims more bytes than follow.
  std::string huge = whole;
  // Bytes 4 to 7 hold Server's length; these writes make it 0x7F0000FF, more than two billion
  // bytes.
  huge[4] = '\xFF';
  huge[7] = '\x7F';
  EXPECT_FALSE(control::LoadFromStream(huge, values));
  EXPECT_EQ(values, start);
  // A later minor version appends; what we know is read.
  std::string minor = whole + "more";
  // Byte 0 starts the minor version; a higher minor version is accepted and the extra bytes are
  // ignored.
  minor[0] = 1;
  EXPECT_TRUE(control::LoadFromStream(minor, values));
  EXPECT_EQ(values, Unusual());
}

TEST_F(ControlTest, SettingsAreWrittenWhenAControlIsDestroyed) {
  {
    CUploadCtrl ctrl;
    ASSERT_EQ(control::PutPropertyByName(ctrl, "ShowPreview", Variant::I2(1)), control::kSOk);
    // The float 12345.9 is stored as the whole number 12345.
    platform::SetBps(12345.9f);
    platform::SetSizeType(4);
  }
  EXPECT_EQ(Registry::GetDword(RegistryRoot::CurrentUser, control::kSettingsKey, "pbs"), 12345u);
  EXPECT_EQ(Registry::GetDword(RegistryRoot::CurrentUser, control::kSettingsKey, "sizeType"), 4u);
  EXPECT_EQ(Registry::GetDword(RegistryRoot::CurrentUser, control::kSettingsKey, "showPreview"),
            1u);

  // The next control starts from them.
  platform::SetBps(1.0f);
  platform::SetSizeType(0);
  CUploadCtrl next;
  // The next control reads back the stored bps, size type and preview flag.
  EXPECT_EQ(next.BPS(), 12345);
  EXPECT_EQ(platform::SizeType(), 4);
  EXPECT_EQ(next.ShowPreview(), 1);
  EXPECT_EQ(next.ConversionSize(), "1024x768");
}

TEST_F(ControlTest, DeletedOrDamagedSettingsGiveTheDefaults) {
  { CUploadCtrl ctrl; }
  ASSERT_TRUE(Registry::KeyExists(RegistryRoot::CurrentUser, control::kSettingsKey));
  ASSERT_TRUE(Registry::DeleteKey(RegistryRoot::CurrentUser, "Software\\QUENTO\\Upload\\Settings"));
  platform::SetBps(1.0f);
  platform::SetSizeType(0);
  {
    CUploadCtrl ctrl;
    // With the key deleted, the defaults are 56600 bps, size type 2 and preview off.
    EXPECT_EQ(ctrl.BPS(), 56600);
    EXPECT_EQ(platform::SizeType(), 2);
    EXPECT_EQ(ctrl.ShowPreview(), 0);
  }

  // A value of the wrong type counts as missing.
  ASSERT_TRUE(Registry::SetString(RegistryRoot::CurrentUser, control::kSettingsKey, "pbs", "x"));
  platform::SetBps(1.0f);
  { EXPECT_EQ(CUploadCtrl().BPS(), 56600); }

  // A store file that is not a database at all.
  ASSERT_TRUE(testsupport::WriteFile(Registry::StorePath(), std::string(4096, '\x5A')));
  platform::SetBps(1.0f);
  platform::SetSizeType(0);
  CUploadCtrl ctrl;
  EXPECT_EQ(ctrl.BPS(), 56600);
  EXPECT_EQ(platform::SizeType(), 2);
  EXPECT_EQ(ctrl.ShowPreview(), 0);
}

}  // namespace
