// The control's dispatch table (the properties of the property table, methods 43, 44 and -552)
// and the property reads and writes by the table's rules.

#include <array>

#include "control/UploadCtrl.h"
#include "panels/FileCollectorBox.h"
#include "platform/ProcessValues.h"
#include "uploadlist/UploadList.h"

namespace control {
namespace {

using platform::Property;
using platform::PropertyInfo;
using platform::PropertyType;

// Maps a table type to the variant type that PutProperty converts incoming values to and that
// Members reports; a value outside the four cases yields Empty.
VarType VarTypeOf(PropertyType type) {
  switch (type) {
    case PropertyType::Text:
      return VarType::Bstr;
    case PropertyType::Short:
      return VarType::I2;
    case PropertyType::Long:
      return VarType::I4;
    case PropertyType::Bool:
      return VarType::Bool;
  }
  return VarType::Empty;
}

// A stored value as a read in the property's type hands it out.
Variant StoredVariant(const PropertyInfo& info, const platform::PropertyValues& values) {
  switch (info.type) {
    case PropertyType::Text:
      return Variant::Text(values.Text(info.id));
    case PropertyType::Short:
      return Variant::I2(values.Short(info.id));
    case PropertyType::Long:
      return Variant::I4(values.Number(info.id));
    case PropertyType::Bool:
      // Bool properties live as numbers; any non-zero stored number reads as true.
      return Variant::Bool(values.Number(info.id) != 0);
  }
  return Variant::Empty();
}

// The parameter list gives both the exact argument count Invoke demands and the type each argument
// is converted to.
struct MethodEntry {
  int32_t dispId;
  const char* name;
  std::vector<VarType> parameters;
};

// Only these three ids reach the switch in Invoke, so the table and that switch must list the same
// methods.
const std::array<MethodEntry, 3> kMethods = {{
    {kDispIdAdd, "Add", {VarType::Bstr}},
    {kDispIdUpload, "Upload", {}},
    {kDispIdAboutBox, "AboutBox", {}},
}};

const MethodEntry* FindMethod(int32_t dispId) {
  for (const MethodEntry& method : kMethods) {
    if (method.dispId == dispId) return &method;
  }
  return nullptr;
}

}  // namespace

// Properties are searched before methods, so a method sharing a property's name would never be
// found by name; an unknown name answers kDispEUnknownName, not the member-not-found code the id
// lookups use.
HResult CUploadCtrl::GetIdOfName(std::string_view name, int32_t& dispId) const {
  for (const PropertyInfo& property : platform::kPropertyTable) {
    if (NamesEqual(name, property.name)) {
      dispId = static_cast<int32_t>(property.id);
      return kSOk;
    }
  }
  for (const MethodEntry& method : kMethods) {
    if (NamesEqual(name, method.name)) {
      dispId = method.dispId;
      return kSOk;
    }
  }
  return kDispEUnknownName;
}

// Properties come first in table order, then the methods; the last field is set only for
// properties whose write rule is Refused.
std::vector<MemberInfo> CUploadCtrl::Members() const {
  std::vector<MemberInfo> members;
  for (const PropertyInfo& property : platform::kPropertyTable) {
    members.push_back(MemberInfo{static_cast<int32_t>(property.id),
                                 property.name,
                                 MemberKind::Property,
                                 VarTypeOf(property.type),
                                 {},
                                 property.write == platform::WriteRule::Refused});
  }
  for (const MethodEntry& method : kMethods) {
    members.push_back(MemberInfo{method.dispId, method.name, MemberKind::Method, VarType::Empty,
                                 method.parameters, false});
  }
  return members;
}

// Not const because a read-once property is emptied by the read itself.
HResult CUploadCtrl::GetProperty(int32_t dispId, Variant& value) {
  const PropertyInfo* property = platform::FindProperty(dispId);
  if (!property) return kDispEMemberNotFound;
  value = ReadProperty(*property);
  return kSOk;
}

HResult CUploadCtrl::PutProperty(int32_t dispId, const Variant& value) {
  const PropertyInfo* property = platform::FindProperty(dispId);
  if (!property) return kDispEMemberNotFound;
  // The value is converted to the property's type before anything else, so a failed conversion
  // returns its error without marking the control modified.
  Variant converted;
  const HResult conversion = ChangeType(value, VarTypeOf(property->type), converted);
  if (!Succeeded(conversion)) return conversion;
  // A refused or ignored write still counts as a write for the host's persistence.
  MarkModified();
  if (property->write == platform::WriteRule::Refused) return kCtlESetNotSupported;
  WriteProperty(*property, converted);
  return kSOk;
}

// Property ids win over method ids: no argument reads, one argument writes, more answer
// kDispEBadParamCount.
HResult CUploadCtrl::Invoke(int32_t dispId, const std::vector<Variant>& args, Variant& result) {
  result = Variant::Empty();
  if (platform::FindProperty(dispId)) {
    if (args.empty()) return GetProperty(dispId, result);
    if (args.size() == 1) return PutProperty(dispId, args[0]);
    return kDispEBadParamCount;
  }
  const MethodEntry* method = FindMethod(dispId);
  if (!method) return kDispEMemberNotFound;
  if (args.size() != method->parameters.size()) return kDispEBadParamCount;
  std::vector<Variant> converted(args.size());
  // Each argument is converted to its declared type; the first failure is returned and no method
  // runs.
  for (size_t i = 0; i < args.size(); ++i) {
    const HResult conversion = ChangeType(args[i], method->parameters[i], converted[i]);
    if (!Succeeded(conversion)) return conversion;
  }
  switch (dispId) {
    case kDispIdAdd:
      // Add's single parameter is declared Bstr, so the converted text is what reaches Add.
      Add(converted[0].text);
      break;
    case kDispIdUpload:
      Upload();
      break;
    case kDispIdAboutBox:
      AboutBox();
      break;
    // Reached only if kMethods holds an id this switch does not handle.
    default:
      return kDispEMemberNotFound;
  }
  return kSOk;
}

// --- Reads and writes by the table's rules ---------------------------------------------------

Variant CUploadCtrl::ReadProperty(const PropertyInfo& info) {
  // Value and ReadOnce hand out the stored value; Control computes BPS, IsKorvoUser and
  // ConversionSize, and any other Control id falls back to the stored value.
  switch (info.read) {
    case platform::ReadRule::Value:
      break;
    case platform::ReadRule::ReadOnce: {
      Variant value = StoredVariant(info, properties_);
      // Clearing stores empty text, so a second read before a new write hands out empty text.
      properties_.SetText(info.id, {});
      return value;
    }
    case platform::ReadRule::Control:
      switch (info.id) {
        case Property::BPS:
          return Variant::I4(BPS());
        case Property::IsKorvoUser:
          return Variant::I2(IsKorvoUser());
        case Property::ConversionSize:
          return Variant::Text(ConversionSize());
        default:
          break;
      }
      break;
  }
  return StoredVariant(info, properties_);
}

// The choice follows the converted variant: Bstr goes to the text store, every other type into the
// number store.
void CUploadCtrl::StoreProperty(Property property, const Variant& value) {
  if (value.type == VarType::Bstr) {
    properties_.SetText(property, value.text);
  } else {
    properties_.SetNumber(property, value.number);
  }
}

void CUploadCtrl::WriteProperty(const PropertyInfo& info, const Variant& value) {
  using platform::WriteRule;
  // The four ids with their own handlers never reach the store; a Control-rule property without a
  // case here is stored and gets no follow-up.
  if (info.write == WriteRule::Control) {
    switch (info.id) {
      case Property::BPS:
        // BPS is process-wide, held as a float; reading it back truncates toward zero.
        platform::SetBps(static_cast<float>(value.number));
        return;
      case Property::IsKorvoUser:
        WriteIsKorvoUser(static_cast<int16_t>(value.number));
        return;
      case Property::BkColor:
        WriteBkColor(value.text);
        return;
      case Property::BitmapPath:
        WriteBitmapPath(value.text);
        return;
      default:
        break;
    }
  }
  // The value is stored first so each follow-up below already sees it.
  StoreProperty(info.id, value);
  switch (info.write) {
    case WriteRule::StoreAndSyncSizeChoice:
      // The size-choice rows and the list's image limit are updated only while the collector box
      // has a window.
      if (collector_->HasWindow()) collector_->SyncStatusRows();
      break;
    case WriteRule::StoreAndReloadAllowList:
      // Each rule list is reloaded from the text just written, selected by the list kind.
      ApplyRuleList(uploadlist::ExtensionLists::kAllow, value.text);
      break;
    case WriteRule::StoreAndReloadDenyList:
      ApplyRuleList(uploadlist::ExtensionLists::kDeny, value.text);
      break;
    case WriteRule::StoreAndReloadConvertList:
      ApplyRuleList(uploadlist::ExtensionLists::kConvert, value.text);
      break;
    case WriteRule::StoreAndRebuild:
      // Rebuilding recreates the boxes' windows and raises RebuildCount.
      Rebuild();
      break;
    case WriteRule::StoreAndApplyContent:
      ApplyContentSettings();
      break;
    case WriteRule::StoreAndPassToList:
      if (collector_->HasWindow()) collector_->List().SetMaxImageSize(value.number);
      break;
    case WriteRule::Store:
    case WriteRule::Refused:
    case WriteRule::Control:
      break;
  }
}

// The core's writes bypass dispatch yet still mark the control modified, so the host's persistence
// sees them like script writes.
void CUploadCtrl::SetPropRefresh(const std::string& text) {
  MarkModified();
  properties_.SetText(Property::PropRefresh, text);
}

void CUploadCtrl::SetPropRefreshErrorMsg(const std::string& text) {
  MarkModified();
  properties_.SetText(Property::PropRefreshErrorMsg, text);
}

}  // namespace control
