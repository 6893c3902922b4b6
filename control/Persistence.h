#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace control {

// Page parameters: property name -> text, as a host reads them from the page. Names compare
// exactly as the page writes them.
using PropertyBag = std::map<std::string, std::string>;

// The 19 properties that a host's persistence carries, in their exchange order.
struct PersistedProperties {
  std::string server;
  int16_t port = 0;
  std::string user;
  std::string password;
  int32_t dropDirectUpload = 0;
  std::string sid;
  int32_t displayImageAtUpload = 0;
  std::string uriCheck;
  std::string uriUpload;
  int16_t timeout = 0;
  int16_t directoryMode = 0;
  int32_t conversionQualityActive = 0;
  int32_t conversionSizeType = 0;  // exchanged as a boolean
  int32_t useCheck = 0;
  std::string extAllow;
  std::string extDeny;
  std::string uploadSectionTitle;
  std::string workspaceSectionTitle;
  int32_t showPreview = 0;  // a 16-bit property exchanged as a boolean

  bool operator==(const PersistedProperties&) const = default;
};

// The persistence version (1.0).
constexpr uint32_t kPersistenceVersion = 0x00010000;

// Takes the values that `bag` holds into `values`. Texts are taken as they stand; 16-bit
// integers from decimal text within range; booleans from "true"/"false" (any case) or numeric
// text, stored as 1 or 0 (so a ConversionSizeType of 2 or 3 arrives as 1). A value that is
// missing or cannot be read keeps the current one.
void LoadFromBag(const PropertyBag& bag, PersistedProperties& values);
// Writes all 19 values: texts as they stand, integers in decimal, booleans as "1" or "0"
// (non-zero counts as true).
void SaveToBag(const PersistedProperties& values, PropertyBag& bag);

// The binary stream, all little-endian: the version as 32 bits, then the 19 values in order.
// A text is a 32-bit byte count followed by its UTF-8 bytes; Port, Timeout and DirectoryMode
// are 16 bits; the booleans (DropDirectUpload, DisplayImageAtUpload, ConversionQualityActive,
// ConversionSizeType, UseCheck, ShowPreview) are 32-bit slots stored and restored unchanged.
std::string SaveToStream(const PersistedProperties& values);
// Answers false and leaves `values` alone when the stream is of another major version, is cut
// short, or declares a text longer than what follows. Bytes after the last value are ignored.
bool LoadFromStream(const std::string& bytes, PersistedProperties& values);

// The per-user settings under HKEY_CURRENT_USER\Software\QUENTO\Upload\Settings.
inline constexpr const char* kSettingsKey = "Software\\QUENTO\\Upload\\Settings";

struct UserSettings {
  int32_t pbs = 56600;
  int32_t sizeType = 2;
  int32_t showPreview = 0;
};

// Missing values (and an unreadable store) give the defaults.
UserSettings LoadUserSettings();
// Answers false when the store could not be written.
bool SaveUserSettings(const UserSettings& settings);

// The rate as the "pbs" setting keeps it: truncated toward zero, clamped to 32 bits.
int32_t TruncateRate(float bytesPerSecond);

}  // namespace control
