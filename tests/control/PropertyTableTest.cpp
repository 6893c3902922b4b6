/*
 * Walks the platform property table row by row against a live CUploadCtrl. It writes a distinct
 * value into each property, reads it back through GetProperty, checks the member list and name
 * lookup, and checks which properties travel through the stream and the page parameters. The
 * helpers derive every expected value from the row itself (type, slot width, write and read rules,
 * persistence), so a new row needs no new test. A last test compares the two fake controls used
 * elsewhere with a fresh control's initial values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/Persistence.h"
#include "control/UploadCtrl.h"
#include "platform/PropertyTable.h"
#include "tests/control/ControlFixture.h"
#include "tests/support/FakeControl.h"
#include "transfer/HeadlessTransfer.h"

namespace {

using control::CUploadCtrl;
using control::Variant;
using controltest::ControlTest;
using platform::kPropertyTable;
using platform::PropertyInfo;
using platform::PropertyType;
using platform::ReadRule;
using platform::WriteRule;

Variant Read(CUploadCtrl& ctrl, const PropertyInfo& info) {
  Variant value;
  // Reads by the row's id as dispatch id and fails the test if the read is not accepted.
  EXPECT_EQ(ctrl.GetProperty(static_cast<int32_t>(info.id), value), control::kSOk) << info.name;
  return value;
}

// A value unlike the property's initial one, as a page would write it.
Variant UnusualValue(const PropertyInfo& info) {
  // BkColor gets a colour text instead of the generic text form.
  if (info.id == platform::Property::BkColor) return Variant::Text("#102030");
  // The drop zone: BitmapPath is taken and ConversionSize reads the stored text.
  if (info.id == platform::Property::ControlType) return Variant::I2(2);
  // Each type yields a value derived from the id, so no two rows share one. For example, id 5
  // writes 12 as a Short and 70005 as a Long; a Bool row writes the opposite of its initial
  // number.
  switch (info.type) {
    case PropertyType::Text:
      return Variant::Text(std::string("x-") + info.name);
    case PropertyType::Short:
      return Variant::I2(static_cast<int16_t>(7 + static_cast<int>(info.id)));
    case PropertyType::Long:
      return Variant::I4(70000 + static_cast<int32_t>(info.id));
    case PropertyType::Bool:
      return Variant::Bool(info.initialNumber == 0);
  }
  return Variant::Empty();
}

// What a read of `written` gives back: a 16-bit slot keeps the low 16 bits.
Variant ReadBack(const PropertyInfo& info, const Variant& written) {
  // Text and wider slots come back as written; in a 16-bit slot a Long of 70005 keeps its low 16
  // bits and reads back as 70005 - 65536 = 4469.
  if (written.type == control::VarType::Bstr || platform::SlotBits(info) != 16) return written;
  Variant read = written;
  read.number = static_cast<int16_t>(static_cast<uint16_t>(written.number));
  return read;
}

// Writes every property that accepts writes, in table order; answers what each read must give.
std::vector<Variant> WriteEverything(CUploadCtrl& ctrl) {
  std::vector<Variant> expected;
  for (const PropertyInfo& info : kPropertyTable) {
    Variant value = UnusualValue(info);
    const int32_t dispId = static_cast<int32_t>(info.id);
    // A refused write must answer the not-supported code; the expected value is the read made
    // right after, so the later check only shows that it stayed put.
    if (info.write == WriteRule::Refused) {
      EXPECT_EQ(ctrl.PutProperty(dispId, value), control::kCtlESetNotSupported) << info.name;
      expected.push_back(Read(ctrl, info));
      continue;
    }
    EXPECT_EQ(ctrl.PutProperty(dispId, value), control::kSOk) << info.name;
    // Pushed in table order and later indexed by id minus 1, so the table's ids must run from 1 in
    // the same order.
    expected.push_back(ReadBack(info, value));
  }
  return expected;
}

TEST_F(ControlTest, EveryPropertyReadsBackWhatItsRowSays) {
  CUploadCtrl ctrl;
  const std::vector<Variant> expected = WriteEverything(ctrl);
  for (const PropertyInfo& info : kPropertyTable) {
    SCOPED_TRACE(info.name);
    EXPECT_EQ(Read(ctrl, info), expected[static_cast<size_t>(info.id) - 1]);
    // A ReadOnce property gives empty text on the read after its first.
    if (info.read == ReadRule::ReadOnce) {
      EXPECT_EQ(Read(ctrl, info), Variant::Text(""));
    }
  }
}

TEST_F(ControlTest, MembersListTheTableRowByRow) {
  CUploadCtrl ctrl;
  const std::vector<control::MemberInfo> members = ctrl.Members();
  // The member list may hold more entries than the table, but its first entries follow the table
  // by id.
  ASSERT_GE(members.size(), kPropertyTable.size());
  for (const PropertyInfo& info : kPropertyTable) {
    SCOPED_TRACE(info.name);
    const control::MemberInfo& member = members[static_cast<size_t>(info.id) - 1];
    EXPECT_EQ(member.dispId, static_cast<int32_t>(info.id));
    EXPECT_EQ(member.name, info.name);
    EXPECT_EQ(member.kind, control::MemberKind::Property);
    // Read-only exactly when the row refuses writes.
    EXPECT_EQ(member.readOnly, info.write == WriteRule::Refused);
    int32_t dispId = 0;
    EXPECT_EQ(ctrl.GetIdOfName(info.name, dispId), control::kSOk);
    EXPECT_EQ(dispId, static_cast<int32_t>(info.id));
  }
}

// Every persisted property arrives whole through the stream and, as its exchange kind allows,
// through page parameters; every other property keeps the target's initial value.
TEST_F(ControlTest, OnlyThePersistedPropertiesTravelAndEachArrives) {
  struct Route {
    const char* name;
    bool byName;
  };
  // The same check runs once through the stream and once through page parameters.
  for (const Route route : {Route{"stream", false}, Route{"page parameters", true}}) {
    SCOPED_TRACE(route.name);
    // Process-wide values are reset so that neither the source nor the previous route leaves them
    // changed.
    platform::SetBps(platform::kDefaultBps);
    platform::SetIsKorvoUser(0);
    CUploadCtrl source;
    const std::vector<Variant> written = WriteEverything(source);
    // The process-wide values are shared with the target anyway.
    platform::SetBps(platform::kDefaultBps);
    platform::SetIsKorvoUser(0);
    // fresh supplies the initial values that non-persisted rows must keep on the target.
    CUploadCtrl fresh;
    CUploadCtrl target;
    if (route.byName) {
      target.LoadFromBag(source.SaveToBag());
    } else {
      ASSERT_TRUE(target.LoadFromStream(source.SaveToStream()));
    }
    // Loading by either route leaves the target unmodified.
    EXPECT_FALSE(target.IsModified());
    for (const PropertyInfo& info : kPropertyTable) {
      SCOPED_TRACE(info.name);
      if (info.read == ReadRule::Control) continue;
      // A non-zero persistedAt marks a persisted row, which must arrive as written.
      Variant expected =
          info.persistedAt != 0 ? written[static_cast<size_t>(info.id) - 1] : Read(fresh, info);
      // By name the boolean exchange carries only true or false.
      if (route.byName && info.persistAs == platform::PersistKind::Bool &&
          info.type != PropertyType::Bool) {
        // For example, a Short of 20 exchanged as a boolean arrives as 1 by name but whole by
        // stream.
        expected.number = expected.number != 0 ? 1 : 0;
      }
      EXPECT_EQ(Read(target, info), expected);
    }
  }
}

TEST(PropertyTable, PersistedExchangeOrder) {
  const char* const kOrder[] = {"Server",
                                "Port",
                                "User",
                                "Password",
                                "DropDirectUpload",
                                "SID",
                                "DisplayImageAtUpload",
                                "URICheck",
                                "URIUpload",
                                "Timeout",
                                "DirectoryMode",
                                "ConversionQualityActive",
                                "ConversionSizeType",
                                "UseCheck",
                                "ExtAllow",
                                "ExtDeny",
                                "UploadSectionTitle",
                                "WorkspaceSectionTitle",
                                "ShowPreview"};
  // kPersistedOrder must list exactly these names in this order.
  ASSERT_EQ(platform::kPersistedOrder.size(), std::size(kOrder));
  for (size_t i = 0; i < std::size(kOrder); ++i) {
    EXPECT_STREQ(platform::InfoOf(platform::kPersistedOrder[i]).name, kOrder[i]) << i;
  }
  control::PropertyBag bag;
  // Saving default values must still write one bag entry per persisted name.
  control::SaveToBag(control::PersistedProperties(), bag);
  EXPECT_EQ(bag.size(), std::size(kOrder));
}

// The fakes that core tests and tools run against start where a fresh control starts.
TEST_F(ControlTest, FakesStartFromTheControlsInitialValues) {
  CUploadCtrl ctrl;
  testsupport::FakeControl fake;
  transfer::HeadlessControl headless;
  const std::vector<const platform::IUploadControl*> fakes = {&fake, &headless};
  for (const platform::IUploadControl* other : fakes) {
    // Each fake must match the fresh control on every shared member listed here.
    EXPECT_EQ(other->Server(), ctrl.Server());
    EXPECT_EQ(other->SID(), ctrl.SID());
    EXPECT_EQ(other->SI(), ctrl.SI());
    EXPECT_EQ(other->msgid(), ctrl.msgid());
    EXPECT_EQ(other->URICheck(), ctrl.URICheck());
    EXPECT_EQ(other->URIUpload(), ctrl.URIUpload());
    EXPECT_EQ(other->RecursiveUpload(), ctrl.RecursiveUpload());
    EXPECT_EQ(other->DirectoryMode(), ctrl.DirectoryMode());
    EXPECT_EQ(other->ControlType(), ctrl.ControlType());
    EXPECT_EQ(other->DisplayImageAtUpload(), ctrl.DisplayImageAtUpload());
    EXPECT_EQ(other->DropDirectUpload(), ctrl.DropDirectUpload());
    EXPECT_EQ(other->ExtAllow(), ctrl.ExtAllow());
    EXPECT_EQ(other->ExtDeny(), ctrl.ExtDeny());
    EXPECT_EQ(other->ConvertExtAllow(), ctrl.ConvertExtAllow());
    EXPECT_EQ(other->MaxFileSize(), ctrl.MaxFileSize());
    EXPECT_EQ(other->MaxImageSize(), ctrl.MaxImageSize());
    EXPECT_EQ(other->ConversionSizeType(), ctrl.ConversionSizeType());
    EXPECT_EQ(other->ConversionQualityActive(), ctrl.ConversionQualityActive());
    EXPECT_EQ(other->ConvertSize(), ctrl.ConvertSize());
    EXPECT_EQ(other->ScaleDynamic(), ctrl.ScaleDynamic());
    EXPECT_EQ(other->ShowPreview(), ctrl.ShowPreview());
  }
  // UseCheck is compared only for the fake, since the headless control answers 0.
  EXPECT_EQ(fake.UseCheck(), ctrl.UseCheck());
  // Tools run without the check exchange.
  EXPECT_EQ(headless.UseCheck(), 0);
  // The stored conversion size is what the drop zone reads.
  ASSERT_EQ(control::PutPropertyByName(ctrl, "ControlType", Variant::I2(2)), control::kSOk);
  // ConversionSize is compared after ControlType 2 is set, when the control reports its stored
  // text.
  EXPECT_EQ(fake.ConversionSize(), ctrl.ConversionSize());
  EXPECT_EQ(headless.ConversionSize(), ctrl.ConversionSize());
}

}  // namespace
