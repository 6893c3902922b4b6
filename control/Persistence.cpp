#include "control/Persistence.h"

#include <cmath>
#include <limits>

#include "control/Dispatch.h"
#include "platform/Registry.h"

namespace control {
namespace {

// --- Named source ---------------------------------------------------------------------------

void TakeText(const PropertyBag& bag, const char* name, std::string& member) {
  const auto found = bag.find(name);
  if (found != bag.end()) member = found->second;
}

void TakeShort(const PropertyBag& bag, const char* name, int16_t& member) {
  const auto found = bag.find(name);
  if (found == bag.end()) return;
  Variant converted;
  if (Succeeded(ChangeType(Variant::Text(found->second), VarType::I2, converted))) {
    member = static_cast<int16_t>(converted.number);
  }
}

void TakeBool(const PropertyBag& bag, const char* name, int32_t& member) {
  const auto found = bag.find(name);
  if (found == bag.end()) return;
  Variant converted;
  if (Succeeded(ChangeType(Variant::Text(found->second), VarType::Bool, converted))) {
    member = converted.number;
  }
}

std::string BoolText(int32_t value) { return value != 0 ? "1" : "0"; }

// --- Binary stream --------------------------------------------------------------------------

void PutU32(std::string& out, uint32_t value) {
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

  std::string Text() {
    const uint32_t length = U32();
    if (!Need(length)) return {};
    std::string text = bytes_.substr(pos_, length);
    pos_ += length;
    return text;
  }

 private:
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
  TakeText(bag, "Server", values.server);
  TakeShort(bag, "Port", values.port);
  TakeText(bag, "User", values.user);
  TakeText(bag, "Password", values.password);
  TakeBool(bag, "DropDirectUpload", values.dropDirectUpload);
  TakeText(bag, "SID", values.sid);
  TakeBool(bag, "DisplayImageAtUpload", values.displayImageAtUpload);
  TakeText(bag, "URICheck", values.uriCheck);
  TakeText(bag, "URIUpload", values.uriUpload);
  TakeShort(bag, "Timeout", values.timeout);
  TakeShort(bag, "DirectoryMode", values.directoryMode);
  TakeBool(bag, "ConversionQualityActive", values.conversionQualityActive);
  TakeBool(bag, "ConversionSizeType", values.conversionSizeType);
  TakeBool(bag, "UseCheck", values.useCheck);
  TakeText(bag, "ExtAllow", values.extAllow);
  TakeText(bag, "ExtDeny", values.extDeny);
  TakeText(bag, "UploadSectionTitle", values.uploadSectionTitle);
  TakeText(bag, "WorkspaceSectionTitle", values.workspaceSectionTitle);
  TakeBool(bag, "ShowPreview", values.showPreview);
}

void SaveToBag(const PersistedProperties& values, PropertyBag& bag) {
  bag["Server"] = values.server;
  bag["Port"] = std::to_string(values.port);
  bag["User"] = values.user;
  bag["Password"] = values.password;
  bag["DropDirectUpload"] = BoolText(values.dropDirectUpload);
  bag["SID"] = values.sid;
  bag["DisplayImageAtUpload"] = BoolText(values.displayImageAtUpload);
  bag["URICheck"] = values.uriCheck;
  bag["URIUpload"] = values.uriUpload;
  bag["Timeout"] = std::to_string(values.timeout);
  bag["DirectoryMode"] = std::to_string(values.directoryMode);
  bag["ConversionQualityActive"] = BoolText(values.conversionQualityActive);
  bag["ConversionSizeType"] = BoolText(values.conversionSizeType);
  bag["UseCheck"] = BoolText(values.useCheck);
  bag["ExtAllow"] = values.extAllow;
  bag["ExtDeny"] = values.extDeny;
  bag["UploadSectionTitle"] = values.uploadSectionTitle;
  bag["WorkspaceSectionTitle"] = values.workspaceSectionTitle;
  bag["ShowPreview"] = BoolText(values.showPreview);
}

std::string SaveToStream(const PersistedProperties& values) {
  std::string out;
  PutU32(out, kPersistenceVersion);
  PutText(out, values.server);
  PutU16(out, static_cast<uint16_t>(values.port));
  PutText(out, values.user);
  PutText(out, values.password);
  PutU32(out, static_cast<uint32_t>(values.dropDirectUpload));
  PutText(out, values.sid);
  PutU32(out, static_cast<uint32_t>(values.displayImageAtUpload));
  PutText(out, values.uriCheck);
  PutText(out, values.uriUpload);
  PutU16(out, static_cast<uint16_t>(values.timeout));
  PutU16(out, static_cast<uint16_t>(values.directoryMode));
  PutU32(out, static_cast<uint32_t>(values.conversionQualityActive));
  PutU32(out, static_cast<uint32_t>(values.conversionSizeType));
  PutU32(out, static_cast<uint32_t>(values.useCheck));
  PutText(out, values.extAllow);
  PutText(out, values.extDeny);
  PutText(out, values.uploadSectionTitle);
  PutText(out, values.workspaceSectionTitle);
  PutU32(out, static_cast<uint32_t>(values.showPreview));
  return out;
}

bool LoadFromStream(const std::string& bytes, PersistedProperties& values) {
  StreamReader in(bytes);
  const uint32_t version = in.U32();
  // A later minor version only appends; another major version is not ours to read.
  if (!in.Ok() || (version >> 16) != (kPersistenceVersion >> 16)) return false;
  PersistedProperties read;
  read.server = in.Text();
  read.port = static_cast<int16_t>(in.U16());
  read.user = in.Text();
  read.password = in.Text();
  read.dropDirectUpload = static_cast<int32_t>(in.U32());
  read.sid = in.Text();
  read.displayImageAtUpload = static_cast<int32_t>(in.U32());
  read.uriCheck = in.Text();
  read.uriUpload = in.Text();
  read.timeout = static_cast<int16_t>(in.U16());
  read.directoryMode = static_cast<int16_t>(in.U16());
  read.conversionQualityActive = static_cast<int32_t>(in.U32());
  read.conversionSizeType = static_cast<int32_t>(in.U32());
  read.useCheck = static_cast<int32_t>(in.U32());
  read.extAllow = in.Text();
  read.extDeny = in.Text();
  read.uploadSectionTitle = in.Text();
  read.workspaceSectionTitle = in.Text();
  read.showPreview = static_cast<int32_t>(in.U32());
  // A stream cut short must not leave half of its values behind.
  if (!in.Ok()) return false;
  values = read;
  return true;
}

UserSettings LoadUserSettings() {
  using platform::Registry;
  using platform::RegistryRoot;
  UserSettings settings;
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
  ok = Registry::SetDword(RegistryRoot::CurrentUser, kSettingsKey, "sizeType",
                          static_cast<uint32_t>(settings.sizeType)) &&
       ok;
  ok = Registry::SetDword(RegistryRoot::CurrentUser, kSettingsKey, "showPreview",
                          static_cast<uint32_t>(settings.showPreview)) &&
       ok;
  return ok;
}

int32_t TruncateRate(float bytesPerSecond) {
  if (std::isnan(bytesPerSecond)) return 0;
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
