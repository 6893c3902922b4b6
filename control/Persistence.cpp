/*
 * Moves the persisted control properties between three stores: a name-to-text bag, a little-endian
 * binary stream, and per-user registry values. The bag and the stream both walk kPersistedOrder
 * and switch on each property's persistAs kind, so the two formats keep the same order and cover
 * the same properties. The Put helpers write the stream and StreamReader reads it. The reader's
 * failure flag is sticky, so LoadFromStream checks it once at the end.
 */
#include "control/Persistence.h"

#include <cmath>
#include <limits>

#include "control/Dispatch.h"
#include "platform/Registry.h"

namespace control {
namespace {

// --- Named source ---------------------------------------------------------------------------

using platform::InfoOf;
using platform::kPersistedOrder;
using platform::PersistKind;
using platform::Property;

// Takes the named value of one persisted property; a missing or unreadable one keeps the current.
void TakeNamed(const PropertyBag& bag, Property property, PersistedProperties& values) {
  const platform::PropertyInfo& info = InfoOf(property);
  const auto found = bag.find(info.name);
  if (found == bag.end()) return;
  if (info.persistAs == PersistKind::Text) {
    values.SetText(property, found->second);
    return;
  }
  // Every kind other than Text and Short, None included, is converted as a boolean; a failed
  // conversion leaves the current value.
  const VarType type = info.persistAs == PersistKind::Short ? VarType::I2 : VarType::Bool;
  Variant converted;
  if (Succeeded(ChangeType(Variant::Text(found->second), type, converted))) {
    values.SetNumber(property, converted.number);
  }
}

// Any non-zero value is written as "1", so 5 and -1 both become "1".
std::string BoolText(int32_t value) { return value != 0 ? "1" : "0"; }

// --- Binary stream --------------------------------------------------------------------------

void PutU32(std::string& out, uint32_t value) {
  // Lowest byte first: 0x00010000 is written as 00 00 01 00.
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void PutU16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutText(std::string& out, const std::string& text) {
  PutU32(out, static_cast<uint32_t>(text.size()));
  out += text;
}

// Reads the stream front to back; once a read fails every later one fails too.
class StreamReader {
 public:
  // Keeps a reference to `bytes`, which must outlive the reader.
  explicit StreamReader(const std::string& bytes) : bytes_(bytes) {}

  bool Ok() const { return ok_; }

  uint32_t U32() {
    if (!Need(4)) return 0;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
    }
    pos_ += 4;
    return value;
  }

  uint16_t U16() {
    if (!Need(2)) return 0;
    const uint16_t value =
        static_cast<uint16_t>(static_cast<unsigned char>(bytes_[pos_]) |
                              (static_cast<unsigned char>(bytes_[pos_ + 1]) << 8));
    pos_ += 2;
    return value;
  }

  // The length prefix is read first; if it already failed, the length is 0 and Need(0) still
  // reports the earlier failure, so an empty text is returned.
  std::string Text() {
    const uint32_t length = U32();
    if (!Need(length)) return {};
    std::string text = bytes_.substr(pos_, length);
    pos_ += length;
    return text;
  }

 private:
  // pos_ never passes the end, so the subtraction cannot wrap; a text declaring 100 bytes with 40
  // left fails here instead of reading past the end.
  bool Need(size_t count) {
    if (!ok_ || bytes_.size() - pos_ < count) ok_ = false;
    return ok_;
  }

  const std::string& bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

void LoadFromBag(const PropertyBag& bag, PersistedProperties& values) {
  for (const Property property : kPersistedOrder) TakeNamed(bag, property, values);
}

void SaveToBag(const PersistedProperties& values, PropertyBag& bag) {
  for (const Property property : kPersistedOrder) {
    const platform::PropertyInfo& info = InfoOf(property);
    switch (info.persistAs) {
      case PersistKind::Text:
        bag[info.name] = values.Text(property);
        break;
      case PersistKind::Short:
        bag[info.name] = std::to_string(values.Short(property));
        break;
      case PersistKind::Bool:
      case PersistKind::None:
        bag[info.name] = BoolText(values.Number(property));
        break;
    }
  }
}

std::string SaveToStream(const PersistedProperties& values) {
  std::string out;
  PutU32(out, kPersistenceVersion);
  for (const Property property : kPersistedOrder) {
    switch (InfoOf(property).persistAs) {
      case PersistKind::Text:
        PutText(out, values.Text(property));
        break;
      case PersistKind::Short:
        PutU16(out, static_cast<uint16_t>(values.Short(property)));
        break;
      case PersistKind::Bool:
      case PersistKind::None:
        PutU32(out, static_cast<uint32_t>(values.Number(property)));
        break;
    }
  }
  return out;
}

bool LoadFromStream(const std::string& bytes, PersistedProperties& values) {
  StreamReader in(bytes);
  // For example 0x00010003 is accepted as major 1, while 0x00020000 is refused before any value is
  // read.
  const uint32_t version = in.U32();
  // A later minor version only appends; another major version is not ours to read.
  if (!in.Ok() || (version >> 16) != (kPersistenceVersion >> 16)) return false;
  // Starting from a copy of `values` keeps properties outside the persisted order as they were
  // when the copy is assigned back.
  PersistedProperties read = values;
  for (const Property property : kPersistedOrder) {
    switch (InfoOf(property).persistAs) {
      case PersistKind::Text:
        read.SetText(property, in.Text());
        break;
      case PersistKind::Short:
        // The 16 bits are reinterpreted as signed, so 0xFFFF comes back as -1.
        read.SetNumber(property, static_cast<int16_t>(in.U16()));
        break;
      case PersistKind::Bool:
      case PersistKind::None:
        read.SetNumber(property, static_cast<int32_t>(in.U32()));
        break;
    }
  }
  // A stream cut short must not leave half of its values behind.
  if (!in.Ok()) return false;
  values = read;
  return true;
}

UserSettings LoadUserSettings() {
  using platform::Registry;
  using platform::RegistryRoot;
  UserSettings settings;
  // Each value is applied only when present, so a missing one keeps the UserSettings default (pbs
  // 56600, sizeType 2, showPreview 0).
  if (auto pbs = Registry::GetDword(RegistryRoot::CurrentUser, kSettingsKey, "pbs")) {
    settings.pbs = static_cast<int32_t>(*pbs);
  }
  if (auto sizeType = Registry::GetDword(RegistryRoot::CurrentUser, kSettingsKey, "sizeType")) {
    settings.sizeType = static_cast<int32_t>(*sizeType);
  }
  if (auto preview = Registry::GetDword(RegistryRoot::CurrentUser, kSettingsKey, "showPreview")) {
    settings.showPreview = static_cast<int32_t>(*preview);
  }
  return settings;
}

bool SaveUserSettings(const UserSettings& settings) {
  using platform::Registry;
  using platform::RegistryRoot;
  bool ok = Registry::SetDword(RegistryRoot::CurrentUser, kSettingsKey, "pbs",
                               static_cast<uint32_t>(settings.pbs));
  // Each write is attempted even after an earlier one failed: the call stands before `&& ok`, so
  // short-circuiting never skips it.
  ok = Registry::SetDword(RegistryRoot::CurrentUser, kSettingsKey, "sizeType",
                          static_cast<uint32_t>(settings.sizeType)) &&
       ok;
  ok = Registry::SetDword(RegistryRoot::CurrentUser, kSettingsKey, "showPreview",
                          static_cast<uint32_t>(settings.showPreview)) &&
       ok;
  return ok;
}

int32_t TruncateRate(float bytesPerSecond) {
  // NaN has no integer value and maps to 0.
  if (std::isnan(bytesPerSecond)) return 0;
  // Truncation happens in double, where the 32-bit limits are exact: 56600.9 gives 56600, -1.7
  // gives -1, and 3e9 clamps to 2147483647.
  const double truncated = std::trunc(static_cast<double>(bytesPerSecond));
  if (truncated >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (truncated <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(truncated);
}

}  // namespace control
