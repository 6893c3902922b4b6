/*
 * Fills every property's slot from the table's initial values, narrows numbers stored in 16-bit
 * slots, and answers initial values by property, loading a string-table text whenever the table
 * names a nonzero string id.
 */
#include "platform/PropertyValues.h"

#include "resources/StringTable.h"

namespace platform {

PropertyValues::PropertyValues() {
  for (const PropertyInfo& info : kPropertyTable) {
    if (info.type == PropertyType::Text) {
      SetText(info.id, InitialText(info.id));
    } else {
      SetNumber(info.id, info.initialNumber);
    }
  }
}

PropertyValues PropertyValues::Empty() { return PropertyValues(EmptyTag{}); }

void PropertyValues::SetNumber(Property property, int32_t number) {
  if (SlotBits(InfoOf(property)) == 16) {
    // Keeps the low 16 bits read as signed, so 70000 (0x11170) is stored as 4464 and 65535 as -1.
    number = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(number)));
  }
  Slot(property).number = number;
}

std::string InitialText(Property property) {
  const PropertyInfo& info = InfoOf(property);
  // A nonzero string id takes precedence over the table's literal text.
  if (info.initialStringId != 0) return resources::LoadString(info.initialStringId);
  return info.initialText;
}

int32_t InitialNumber(Property property) { return InfoOf(property).initialNumber; }

}  // namespace platform
