// The control's dispatch table (properties 1-42, methods 43, 44 and -552) and the property
// writes that only store their value.

#include <array>

#include "control/UploadCtrl.h"

namespace control {
namespace {

using Getter = Variant (*)(CUploadCtrl&);
// Receives the value already converted to the property's type.
using Putter = HResult (*)(CUploadCtrl&, const Variant&);

struct PropertyEntry {
  int32_t dispId;
  const char* name;
  VarType type;
  Getter get;
  Putter put;  // nullptr: the property cannot be set
};

int16_t Short(const Variant& v) { return static_cast<int16_t>(v.number); }

#define TEXT_PROPERTY(id, Name)                                                       \
  PropertyEntry {                                                                     \
    id, #Name, VarType::Bstr, [](CUploadCtrl& c) { return Variant::Text(c.Name()); }, \
        [](CUploadCtrl& c, const Variant& v) {                                        \
          c.Set##Name(v.text);                                                        \
          return kSOk;                                                                \
        }                                                                             \
  }
#define SHORT_PROPERTY(id, Name)                                                  \
  PropertyEntry {                                                                 \
    id, #Name, VarType::I2, [](CUploadCtrl& c) { return Variant::I2(c.Name()); }, \
        [](CUploadCtrl& c, const Variant& v) {                                    \
          c.Set##Name(Short(v));                                                  \
          return kSOk;                                                            \
        }                                                                         \
  }
#define LONG_PROPERTY(id, Name)                                                   \
  PropertyEntry {                                                                 \
    id, #Name, VarType::I4, [](CUploadCtrl& c) { return Variant::I4(c.Name()); }, \
        [](CUploadCtrl& c, const Variant& v) {                                    \
          c.Set##Name(v.number);                                                  \
          return kSOk;                                                            \
        }                                                                         \
  }
#define BOOL_PROPERTY(id, Name)                                                            \
  PropertyEntry {                                                                          \
    id, #Name, VarType::Bool, [](CUploadCtrl& c) { return Variant::Bool(c.Name() != 0); }, \
        [](CUploadCtrl& c, const Variant& v) {                                             \
          c.Set##Name(v.number);                                                           \
          return kSOk;                                                                     \
        }                                                                                  \
  }

// Identifiers follow the position in the table.
const std::array<PropertyEntry, 42> kProperties = {{
    TEXT_PROPERTY(1, UploadSectionTitle),
    TEXT_PROPERTY(2, WorkspaceSectionTitle),
    TEXT_PROPERTY(3, Server),
    SHORT_PROPERTY(4, Port),
    TEXT_PROPERTY(5, User),
    TEXT_PROPERTY(6, Password),
    BOOL_PROPERTY(7, DropDirectUpload),
    LONG_PROPERTY(8, BPS),
    TEXT_PROPERTY(9, SID),
    BOOL_PROPERTY(10, DisplayImageAtUpload),
    TEXT_PROPERTY(11, URICheck),
    TEXT_PROPERTY(12, URIUpload),
    SHORT_PROPERTY(13, Timeout),
    SHORT_PROPERTY(14, DirectoryMode),
    BOOL_PROPERTY(15, ConversionQualityActive),
    SHORT_PROPERTY(16, ConversionSizeType),
    PropertyEntry{17, "Version", VarType::Bstr,
                  [](CUploadCtrl& c) { return Variant::Text(c.Version()); }, nullptr},
    PropertyEntry{18, "ProtocolVersion", VarType::Bstr,
                  [](CUploadCtrl& c) { return Variant::Text(c.ProtocolVersion()); }, nullptr},
    BOOL_PROPERTY(19, UseCheck),
    TEXT_PROPERTY(20, ExtAllow),
    TEXT_PROPERTY(21, ExtDeny),
    SHORT_PROPERTY(22, RecursiveUpload),
    SHORT_PROPERTY(23, ControlType),
    TEXT_PROPERTY(24, ContentLine1),
    TEXT_PROPERTY(25, ContentLine2),
    TEXT_PROPERTY(26, DisplayFont),
    LONG_PROPERTY(27, DisplayFontSize),
    TEXT_PROPERTY(28, ConvertExtAllow),
    LONG_PROPERTY(29, ConvertSize),
    SHORT_PROPERTY(30, ScaleDynamic),
    TEXT_PROPERTY(31, msgid),
    TEXT_PROPERTY(32, SI),
    SHORT_PROPERTY(33, ShowPreview),
    SHORT_PROPERTY(34, IsKorvoUser),
    TEXT_PROPERTY(35, BkColor),
    TEXT_PROPERTY(36, BitmapPath),
    PropertyEntry{37, "PropRefresh", VarType::Bstr,
                  [](CUploadCtrl& c) { return Variant::Text(c.ReadPropRefresh()); },
                  [](CUploadCtrl& c, const Variant& v) {
                    c.SetPropRefresh(v.text);
                    return kSOk;
                  }},
    SHORT_PROPERTY(38, IsLoad),
    LONG_PROPERTY(39, MaxFileSize),
    LONG_PROPERTY(40, MaxImageSize),
    TEXT_PROPERTY(41, ConversionSize),
    PropertyEntry{42, "PropRefreshErrorMsg", VarType::Bstr,
                  [](CUploadCtrl& c) { return Variant::Text(c.ReadPropRefreshErrorMsg()); },
                  [](CUploadCtrl& c, const Variant& v) {
                    c.SetPropRefreshErrorMsg(v.text);
                    return kSOk;
                  }},
}};

#undef TEXT_PROPERTY
#undef SHORT_PROPERTY
#undef LONG_PROPERTY
#undef BOOL_PROPERTY

struct MethodEntry {
  int32_t dispId;
  const char* name;
  std::vector<VarType> parameters;
};

const std::array<MethodEntry, 3> kMethods = {{
    {kDispIdAdd, "Add", {VarType::Bstr}},
    {kDispIdUpload, "Upload", {}},
    {kDispIdAboutBox, "AboutBox", {}},
}};

const PropertyEntry* FindProperty(int32_t dispId) {
  if (dispId < 1 || dispId > static_cast<int32_t>(kProperties.size())) return nullptr;
  return &kProperties[static_cast<size_t>(dispId - 1)];
}

const MethodEntry* FindMethod(int32_t dispId) {
  for (const MethodEntry& method : kMethods) {
    if (method.dispId == dispId) return &method;
  }
  return nullptr;
}

}  // namespace

HResult CUploadCtrl::GetIdOfName(std::string_view name, int32_t& dispId) const {
  for (const PropertyEntry& property : kProperties) {
    if (NamesEqual(name, property.name)) {
      dispId = property.dispId;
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

std::vector<MemberInfo> CUploadCtrl::Members() const {
  std::vector<MemberInfo> members;
  for (const PropertyEntry& property : kProperties) {
    members.push_back(MemberInfo{property.dispId,
                                 property.name,
                                 MemberKind::Property,
                                 property.type,
                                 {},
                                 property.put == nullptr});
  }
  for (const MethodEntry& method : kMethods) {
    members.push_back(MemberInfo{method.dispId, method.name, MemberKind::Method, VarType::Empty,
                                 method.parameters, false});
  }
  return members;
}

HResult CUploadCtrl::GetProperty(int32_t dispId, Variant& value) {
  const PropertyEntry* property = FindProperty(dispId);
  if (!property) return kDispEMemberNotFound;
  value = property->get(*this);
  return kSOk;
}

HResult CUploadCtrl::PutProperty(int32_t dispId, const Variant& value) {
  const PropertyEntry* property = FindProperty(dispId);
  if (!property) return kDispEMemberNotFound;
  Variant converted;
  const HResult conversion = ChangeType(value, property->type, converted);
  if (!Succeeded(conversion)) return conversion;
  if (!property->put) {
    // A refused write still counts as a write for the host's persistence.
    MarkModified();
    return kCtlESetNotSupported;
  }
  return property->put(*this, converted);
}

HResult CUploadCtrl::Invoke(int32_t dispId, const std::vector<Variant>& args, Variant& result) {
  result = Variant::Empty();
  if (FindProperty(dispId)) {
    if (args.empty()) return GetProperty(dispId, result);
    if (args.size() == 1) return PutProperty(dispId, args[0]);
    return kDispEBadParamCount;
  }
  const MethodEntry* method = FindMethod(dispId);
  if (!method) return kDispEMemberNotFound;
  if (args.size() != method->parameters.size()) return kDispEBadParamCount;
  std::vector<Variant> converted(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const HResult conversion = ChangeType(args[i], method->parameters[i], converted[i]);
    if (!Succeeded(conversion)) return conversion;
  }
  switch (dispId) {
    case kDispIdAdd:
      Add(converted[0].text);
      break;
    case kDispIdUpload:
      Upload();
      break;
    case kDispIdAboutBox:
      AboutBox();
      break;
    default:
      return kDispEMemberNotFound;
  }
  return kSOk;
}

// --- Writes that only store ------------------------------------------------------------------

void CUploadCtrl::SetUploadSectionTitle(const std::string& value) {
  MarkModified();
  uploadSectionTitle_ = value;
}
void CUploadCtrl::SetWorkspaceSectionTitle(const std::string& value) {
  MarkModified();
  workspaceSectionTitle_ = value;
}
void CUploadCtrl::SetServer(const std::string& value) {
  MarkModified();
  server_ = value;
}
void CUploadCtrl::SetPort(int16_t value) {
  MarkModified();
  port_ = value;
}
void CUploadCtrl::SetUser(const std::string& value) {
  MarkModified();
  user_ = value;
}
void CUploadCtrl::SetPassword(const std::string& value) {
  MarkModified();
  password_ = value;
}
void CUploadCtrl::SetDropDirectUpload(int32_t value) {
  MarkModified();
  dropDirectUpload_ = value;
}
void CUploadCtrl::SetSID(const std::string& value) {
  MarkModified();
  sid_ = value;
}
void CUploadCtrl::SetDisplayImageAtUpload(int32_t value) {
  MarkModified();
  displayImageAtUpload_ = value;
}
void CUploadCtrl::SetURICheck(const std::string& value) {
  MarkModified();
  uriCheck_ = value;
}
void CUploadCtrl::SetURIUpload(const std::string& value) {
  MarkModified();
  uriUpload_ = value;
}
void CUploadCtrl::SetTimeout(int16_t value) {
  MarkModified();
  timeout_ = value;
}
void CUploadCtrl::SetDirectoryMode(int16_t value) {
  MarkModified();
  directoryMode_ = value;
}
void CUploadCtrl::SetConversionQualityActive(int32_t value) {
  MarkModified();
  conversionQualityActive_ = value;
}
void CUploadCtrl::SetUseCheck(int32_t value) {
  MarkModified();
  useCheck_ = value;
}
void CUploadCtrl::SetRecursiveUpload(int16_t value) {
  MarkModified();
  recursiveUpload_ = value;
}
void CUploadCtrl::SetConvertSize(int32_t value) {
  MarkModified();
  convertSize_ = value;
}
void CUploadCtrl::SetScaleDynamic(int16_t value) {
  MarkModified();
  scaleDynamic_ = value;
}
void CUploadCtrl::Setmsgid(const std::string& value) {
  MarkModified();
  msgid_ = value;
}
void CUploadCtrl::SetSI(const std::string& value) {
  MarkModified();
  si_ = value;
}
void CUploadCtrl::SetShowPreview(int16_t value) {
  MarkModified();
  showPreview_ = value;
}
void CUploadCtrl::SetIsLoad(int16_t value) {
  MarkModified();
  isLoad_ = value;
}
void CUploadCtrl::SetMaxFileSize(int32_t value) {
  MarkModified();
  maxFileSize_ = value;
}
void CUploadCtrl::SetConversionSize(const std::string& value) {
  MarkModified();
  conversionSize_ = value;
}

}  // namespace control
