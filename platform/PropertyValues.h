#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/PropertyTable.h"

namespace platform {

// One value per property of kPropertyTable: a text for Text properties, a number for the others,
// kept in the property's slot width. The control keeps its properties here; fakes and the
// persistence exchange use the same store, so every initial value comes from the table.
class PropertyValues {
 public:
  // The table's initial values (string-table texts loaded).
  PropertyValues();
  // Every text empty and every number 0.
  static PropertyValues Empty();

  const std::string& Text(Property property) const { return Slot(property).text; }
  // The number as its slot keeps it.
  int32_t Number(Property property) const { return Slot(property).number; }
  // The number as a 16-bit property reads it.
  int16_t Short(Property property) const { return static_cast<int16_t>(Number(property)); }

  void SetText(Property property, std::string text) { Slot(property).text = std::move(text); }
  // A 16-bit slot keeps the low 16 bits, taken as a signed number.
  void SetNumber(Property property, int32_t number);
  // Copies one property's value from `other`.
  void CopyFrom(const PropertyValues& other, Property property) {
    Slot(property) = other.Slot(property);
  }

  bool operator==(const PropertyValues&) const = default;

 private:
  struct Value {
    std::string text;
    int32_t number = 0;
    bool operator==(const Value&) const = default;
  };

  struct EmptyTag {};
  explicit PropertyValues(EmptyTag) {}

  Value& Slot(Property property) { return values_[static_cast<size_t>(property) - 1]; }
  const Value& Slot(Property property) const { return values_[static_cast<size_t>(property) - 1]; }

  std::array<Value, kPropertyCount> values_;
};

// The initial value of a property as the table gives it.
std::string InitialText(Property property);
int32_t InitialNumber(Property property);
inline int16_t InitialShort(Property property) {
  return static_cast<int16_t>(InitialNumber(property));
}

}  // namespace platform
