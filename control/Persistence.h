#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/PropertyValues.h"

namespace control {

// Page parameters: property name -> text, as a host reads them from the page. Names compare
// exactly as the page writes them.
using PropertyBag = std::map<std::string, std::string>;

// The values a host's persistence carries. The exchange reads and writes only the persisted
// properties of the property table, in their exchange order; the other values stay as they are.
using PersistedProperties = platform::PropertyValues;

// The persistence version (1.0).
constexpr uint32_t kPersistenceVersion = 0x00010000;

// Takes the persisted values that `bag` holds into `values`. Texts are taken as they stand; 16-bit
// integers from decimal text within range; booleans from "true"/"false" (any case) or numeric
// text, stored as 1 or 0 (so a ConversionSizeType of 2 or 3 arrives as 1). A value that is
// missing or cannot be read keeps the current one.
void LoadFromBag(const PropertyBag& bag, PersistedProperties& values);
// Writes every persisted value: texts as they stand, integers in decimal, booleans as "1" or "0"
// (non-zero counts as true).
void SaveToBag(const PersistedProperties& values, PropertyBag& bag);

// The binary stream, all little-endian: the version as 32 bits, then the persisted values in
// their exchange order. A text is a 32-bit byte count followed by its UTF-8 bytes; a 16-bit
// integer takes 16 bits; a boolean is a 32-bit slot stored and restored unchanged (a property
// kept in 16 bits keeps its low 16 bits of it).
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
