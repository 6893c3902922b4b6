/*
 * Checks that ControlTypeOf maps 0, 1 and 2 to their own variants and every other 16-bit value to
 * the standard control. It also checks that HoldsControlType is true only for the exact value that
 * belongs to each variant.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/ControlValues.h"

namespace {

using platform::ControlType;

TEST(ControlValues, OneAndTwoPickTheirVariantsAndEveryOtherValueTheStandardControl) {
  struct Case {
    int16_t value;
    ControlType variant;
    bool holdsItsOwnValue;
  };
  // The range ends, -32768 and 32767, fall to Standard without holding it. So does 258, whose low
  // byte is 2, which shows that the whole value is compared.
  const Case cases[] = {
      {0, ControlType::Standard, true},      {1, ControlType::SingleImage, true},
      {2, ControlType::DropZone, true},      {3, ControlType::Standard, false},
      {-1, ControlType::Standard, false},    {-32768, ControlType::Standard, false},
      {32767, ControlType::Standard, false}, {258, ControlType::Standard, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(platform::ControlTypeOf(c.value), c.variant);
    EXPECT_EQ(platform::HoldsControlType(c.value, c.variant), c.holdsItsOwnValue);
  }
  // Only the variant's own value holds it.
  EXPECT_FALSE(platform::HoldsControlType(1, ControlType::Standard));
  EXPECT_FALSE(platform::HoldsControlType(2, ControlType::SingleImage));
  EXPECT_FALSE(platform::HoldsControlType(0, ControlType::DropZone));
}

}  // namespace
