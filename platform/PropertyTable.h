#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/ControlValues.h"
#include "resources/StringIds.h"

namespace platform {

// The control's properties by their dispatch identifier, which is their row in kPropertyTable
// counted from 1.
enum class Property : int32_t {
  UploadSectionTitle = 1,
  WorkspaceSectionTitle,
  Server,
  Port,
  User,
  Password,
  DropDirectUpload,
  BPS,
  SID,
  DisplayImageAtUpload,
  URICheck,
  URIUpload,
  Timeout,
  DirectoryMode,
  ConversionQualityActive,
  ConversionSizeType,
  Version,
  ProtocolVersion,
  UseCheck,
  ExtAllow,
  ExtDeny,
  RecursiveUpload,
  ControlType,
  ContentLine1,
  ContentLine2,
  DisplayFont,
  DisplayFontSize,
  ConvertExtAllow,
  ConvertSize,
  ScaleDynamic,
  msgid,
  SI,
  ShowPreview,
  IsKorvoUser,
  BkColor,
  BitmapPath,
  PropRefresh,
  IsLoad,
  MaxFileSize,
  MaxImageSize,
  ConversionSize,
  PropRefreshErrorMsg,
};

// What reads return and writes accept: BSTR, I2, I4 and BOOL on the dispatch interface.
enum class PropertyType { Text, Short, Long, Bool };

// How wide the control keeps a number: what is stored in a 16-bit slot keeps its low 16 bits,
// taken as a signed number. OfType: 16 bits for Short, 32 bits for Long and Bool.
enum class PropertySlot { OfType, Bits16, Bits32 };

// How the host's persistence carries a property: not at all, as a text, as a 16-bit integer, or
// through the boolean exchange (a 32-bit slot in the stream, "true"/"false" or a number by name).
enum class PersistKind { None, Text, Short, Bool };

// What a read returns.
enum class ReadRule {
  Value,     // the stored value
  ReadOnce,  // the stored value, which is emptied in the same step
  Control,   // the control answers it: a process-wide value, or what its transfer area holds
};

// What a write does once the value is converted to the property's type. Every write, refused or
// ignored ones too, marks the control modified.
enum class WriteRule {
  Store,                      // stores it
  Refused,                    // answers the set-not-supported error; nothing changes
  StoreAndSyncSizeChoice,     // stores it; an existing transfer area refreshes its size choice
  StoreAndReloadAllowList,    // stores it; an existing upload list reloads its allow list
  StoreAndReloadDenyList,     // ... its deny list
  StoreAndReloadConvertList,  // ... its allow-and-convert list
  StoreAndRebuild,            // stores it and rebuilds the child windows
  StoreAndApplyContent,       // stores it; an existing transfer area re-applies texts and fonts
  StoreAndPassToList,         // stores it; an existing upload list takes it
  Control,                    // the control's own rule (process-wide values, BkColor, BitmapPath)
};

// The built-in upload server and session identifier.
inline constexpr const char* kDefaultServer = "http://localhost:12430/";
inline constexpr const char* kDefaultSid = "722625241749AF8C77F3BBBB420AFA4D084505";

// One property: everything dispatch, persistence and the fakes need to know about it.
struct PropertyInfo {
  Property id;
  const char* name;  // as the page writes it; looked up without regard to ASCII case
  PropertyType type;
  const char* initialText = "";
  int32_t initialNumber = 0;
  int initialStringId = 0;  // a text whose initial value is this string-table entry
  PropertySlot slot = PropertySlot::OfType;
  int persistedAt = 0;  // place in the persisted exchange, from 1; 0: not persisted
  PersistKind persistAs = PersistKind::None;
  ReadRule read = ReadRule::Value;
  WriteRule write = WriteRule::Store;
};

inline constexpr size_t kPropertyCount = 42;

// The property table, in dispatch-identifier order. Adding a property is one row here and its
// name in `Property`.
inline constexpr std::array<PropertyInfo, kPropertyCount> kPropertyTable = [] {
  using enum Property;
  using enum PropertyType;
  using P = PersistKind;
  using R = ReadRule;
  using W = WriteRule;
  // clang-format off
  return std::array<PropertyInfo, kPropertyCount>{{
      {.id = UploadSectionTitle, .name = "UploadSectionTitle", .type = Text,
       .initialStringId = resources::kStringUploadSectionTitle, .persistedAt = 17,
       .persistAs = P::Text},
      {.id = WorkspaceSectionTitle, .name = "WorkspaceSectionTitle", .type = Text,
       .initialStringId = resources::kStringWorkspaceSectionTitle, .persistedAt = 18,
       .persistAs = P::Text},
      {.id = Server, .name = "Server", .type = Text, .initialText = kDefaultServer,
       .persistedAt = 1, .persistAs = P::Text},
      {.id = Port, .name = "Port", .type = Short, .persistedAt = 2, .persistAs = P::Short},
      {.id = User, .name = "User", .type = Text, .persistedAt = 3, .persistAs = P::Text},
      {.id = Password, .name = "Password", .type = Text, .persistedAt = 4, .persistAs = P::Text},
      {.id = DropDirectUpload, .name = "DropDirectUpload", .type = Bool, .persistedAt = 5,
       .persistAs = P::Bool},
      // Process-wide: loaded from the user setting "pbs", kept as a float, read truncated.
      {.id = BPS, .name = "BPS", .type = Long, .initialNumber = 56600, .read = R::Control,
       .write = W::Control},
      {.id = SID, .name = "SID", .type = Text, .initialText = kDefaultSid, .persistedAt = 6,
       .persistAs = P::Text},
      {.id = DisplayImageAtUpload, .name = "DisplayImageAtUpload", .type = Bool,
       .initialNumber = 1, .persistedAt = 7, .persistAs = P::Bool},
      {.id = URICheck, .name = "URICheck", .type = Text, .initialText = "URI_Check",
       .persistedAt = 8, .persistAs = P::Text},
      {.id = URIUpload, .name = "URIUpload", .type = Text, .initialText = "transfer/upload/380",
       .persistedAt = 9, .persistAs = P::Text},
      {.id = Timeout, .name = "Timeout", .type = Short, .persistedAt = 10, .persistAs = P::Short},
      {.id = DirectoryMode, .name = "DirectoryMode", .type = Short,
       .initialNumber = platform::DirectoryMode::kFileName,
       .persistedAt = 11, .persistAs = P::Short},
      {.id = ConversionQualityActive, .name = "ConversionQualityActive", .type = Bool,
       .persistedAt = 12, .persistAs = P::Bool},
      // A 16-bit property in a 32-bit slot, carried whole by the boolean exchange's stream.
      {.id = ConversionSizeType, .name = "ConversionSizeType", .type = Short, .initialNumber = 2,
       .slot = PropertySlot::Bits32, .persistedAt = 13, .persistAs = P::Bool,
       .write = W::StoreAndSyncSizeChoice},
      {.id = Version, .name = "Version", .type = Text, .initialText = "1,1,2,5",
       .write = W::Refused},
      {.id = ProtocolVersion, .name = "ProtocolVersion", .type = Text, .initialText = "1.0",
       .write = W::Refused},
      {.id = UseCheck, .name = "UseCheck", .type = Bool, .initialNumber = 1, .persistedAt = 14,
       .persistAs = P::Bool},
      {.id = ExtAllow, .name = "ExtAllow", .type = Text, .persistedAt = 15, .persistAs = P::Text,
       .write = W::StoreAndReloadAllowList},
      {.id = ExtDeny, .name = "ExtDeny", .type = Text, .persistedAt = 16, .persistAs = P::Text,
       .write = W::StoreAndReloadDenyList},
      {.id = RecursiveUpload, .name = "RecursiveUpload", .type = Short},
      {.id = ControlType, .name = "ControlType", .type = Short, .write = W::StoreAndRebuild},
      {.id = ContentLine1, .name = "ContentLine1", .type = Text,
       .initialText = "Ziehen Sie mit der Maus...", .write = W::StoreAndApplyContent},
      {.id = ContentLine2, .name = "ContentLine2", .type = Text,
       .initialText = "Bild in diesen Bereich.", .write = W::StoreAndApplyContent},
      {.id = DisplayFont, .name = "DisplayFont", .type = Text, .initialText = "Verdana",
       .write = W::StoreAndApplyContent},
      // Written as 32 bits, kept as the low 16 bits.
      {.id = DisplayFontSize, .name = "DisplayFontSize", .type = Long, .initialNumber = -11,
       .slot = PropertySlot::Bits16, .write = W::StoreAndApplyContent},
      {.id = ConvertExtAllow, .name = "ConvertExtAllow", .type = Text,
       .write = W::StoreAndReloadConvertList},
      {.id = ConvertSize, .name = "ConvertSize", .type = Long, .initialNumber = 20480},
      {.id = ScaleDynamic, .name = "ScaleDynamic", .type = Short, .initialNumber = 1},
      {.id = msgid, .name = "msgid", .type = Text},
      {.id = SI, .name = "SI", .type = Text},
      // Initially the user setting "showPreview"; a 16-bit property in the boolean exchange.
      {.id = ShowPreview, .name = "ShowPreview", .type = Short, .persistedAt = 19,
       .persistAs = P::Bool},
      // Process-wide.
      {.id = IsKorvoUser, .name = "IsKorvoUser", .type = Short, .read = R::Control,
       .write = W::Control},
      {.id = BkColor, .name = "BkColor", .type = Text, .write = W::Control},
      {.id = BitmapPath, .name = "BitmapPath", .type = Text, .write = W::Control},
      {.id = PropRefresh, .name = "PropRefresh", .type = Text, .read = R::ReadOnce},
      {.id = IsLoad, .name = "IsLoad", .type = Short, .initialNumber = 1},
      {.id = MaxFileSize, .name = "MaxFileSize", .type = Long},
      {.id = MaxImageSize, .name = "MaxImageSize", .type = Long, .initialNumber = 4,
       .write = W::StoreAndPassToList},
      // The stored text serves the drop zone; the other variants ask their transfer area.
      {.id = ConversionSize, .name = "ConversionSize", .type = Text, .initialText = "800x600",
       .read = R::Control},
      {.id = PropRefreshErrorMsg, .name = "PropRefreshErrorMsg", .type = Text,
       .read = R::ReadOnce},
  }};
  // clang-format on
}();

// The row of a property.
constexpr const PropertyInfo& InfoOf(Property property) {
  return kPropertyTable[static_cast<size_t>(property) - 1];
}

// The row of a dispatch identifier; nullptr when it names no property.
constexpr const PropertyInfo* FindProperty(int32_t dispId) {
  if (dispId < 1 || dispId > static_cast<int32_t>(kPropertyCount)) return nullptr;
  return &kPropertyTable[static_cast<size_t>(dispId - 1)];
}

// The number of bits a property's number is kept in (texts: 0).
constexpr int SlotBits(const PropertyInfo& info) {
  switch (info.slot) {
    case PropertySlot::Bits16:
      return 16;
    case PropertySlot::Bits32:
      return 32;
    case PropertySlot::OfType:
      break;
  }
  switch (info.type) {
    case PropertyType::Text:
      return 0;
    case PropertyType::Short:
      return 16;
    case PropertyType::Long:
    case PropertyType::Bool:
      break;
  }
  return 32;
}

inline constexpr size_t kPersistedCount = static_cast<size_t>(
    std::count_if(kPropertyTable.begin(), kPropertyTable.end(),
                  [](const PropertyInfo& info) { return info.persistedAt != 0; }));

// The persisted properties in the order of the exchange.
inline constexpr std::array<Property, kPersistedCount> kPersistedOrder = [] {
  std::array<Property, kPersistedCount> order{};
  for (const PropertyInfo& info : kPropertyTable) {
    if (info.persistedAt != 0) order[static_cast<size_t>(info.persistedAt - 1)] = info.id;
  }
  return order;
}();

namespace property_table_checks {

constexpr bool IdentifiersFollowThePosition() {
  for (size_t i = 0; i < kPropertyTable.size(); ++i) {
    if (static_cast<size_t>(kPropertyTable[i].id) != i + 1) return false;
  }
  return true;
}

constexpr bool PersistedPlacesAreOneToCount() {
  std::array<int, kPersistedCount + 1> seen{};
  for (const PropertyInfo& info : kPropertyTable) {
    if ((info.persistedAt == 0) != (info.persistAs == PersistKind::None)) return false;
    if (info.persistedAt < 0 || info.persistedAt > static_cast<int>(kPersistedCount)) return false;
    if (info.persistedAt != 0 && seen[static_cast<size_t>(info.persistedAt)]++ != 0) return false;
  }
  return true;
}

static_assert(IdentifiersFollowThePosition(), "a row is out of dispatch-identifier order");
static_assert(PersistedPlacesAreOneToCount(), "persisted places must be 1, 2, ... without gaps");

}  // namespace property_table_checks

}  // namespace platform
