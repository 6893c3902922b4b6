/*
 * Maps the ControlType property's 16-bit values to the control variants, in both directions.
 */
#include "platform/ControlValues.h"

namespace platform {

namespace {

constexpr int16_t kStandardValue = 0;
constexpr int16_t kSingleImageValue = 1;
constexpr int16_t kDropZoneValue = 2;

// Standard leaves the switch and gets 0.
constexpr int16_t ValueOf(ControlType type) {
  switch (type) {
    case ControlType::SingleImage:
      return kSingleImageValue;
    case ControlType::DropZone:
      return kDropZoneValue;
    case ControlType::Standard:
      break;
  }
  return kStandardValue;
}

}  // namespace

ControlType ControlTypeOf(int16_t value) {
  if (value == kSingleImageValue) return ControlType::SingleImage;
  if (value == kDropZoneValue) return ControlType::DropZone;
  return ControlType::Standard;
}

// This is stricter than ControlTypeOf: 5 reads as Standard there, but here it holds none of the
// three types.
bool HoldsControlType(int16_t value, ControlType type) { return value == ValueOf(type); }

}  // namespace platform
