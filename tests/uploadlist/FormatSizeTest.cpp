/*
 * Checks FormatSize, which writes a byte count as kilobytes or megabytes with a comma before one
 * truncated tenth and a dot before the last three whole digits. Any unit other than the two
 * constants gives empty text.
 */
#include <gtest/gtest.h>

#include "uploadlist/FormatSize.h"

namespace {

using uploadlist::FormatSize;
using uploadlist::kSizeKilobytes;
using uploadlist::kSizeMegabytes;

struct SizeCase {
  uint64_t bytes;
  int unit;
  const char* text;
};

TEST(FormatSizeTest, GermanSizeTexts) {
  // Worked example: 5368709120 bytes is 5120 MB, and a tenth of a megabyte is 104857.6 bytes.
  // Adding 104857 bytes therefore still truncates to "5.120,0", while adding 104858 reaches
  // "5.120,1".
  const SizeCase cases[] = {
      {0, kSizeKilobytes, "0,0 KB"},
      {0, kSizeMegabytes, "0,0 MB"},
      {1023, kSizeKilobytes, "0,9 KB"},  // the tenth digit is truncated, never rounded
      {1024, kSizeKilobytes, "1,0 KB"},
      {1536, kSizeKilobytes, "1,5 KB"},
      {1234567, kSizeKilobytes, "1.205,6 KB"},
      {1234567, kSizeMegabytes, "1,1 MB"},
      {1000 * 1024, kSizeKilobytes, "1.000,0 KB"},  // the rest is padded to three digits
      {1001 * 1024 + 512, kSizeKilobytes, "1.001,5 KB"},
      {999 * 1024, kSizeKilobytes, "999,0 KB"},
      {1048575, kSizeMegabytes, "0,9 MB"},
      {1000u * 1048576u, kSizeMegabytes, "1.000,0 MB"},
      {4294967295u, kSizeKilobytes, "4194.303,9 KB"},  // one thousands separator only
      {4294967295u, kSizeMegabytes, "4.095,9 MB"},
      {4294967296u, kSizeMegabytes, "4.096,0 MB"},  // 4 GB and more keep their upper bits
      {5368709120u + 104857u, kSizeMegabytes, "5.120,0 MB"},
      {5368709120u + 104858u, kSizeMegabytes, "5.120,1 MB"},
      {1536, 0, ""},
      {1536, 3, ""},
      {1536, -1, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatSize(c.bytes, c.unit), c.text) << c.bytes << " unit " << c.unit;
  }
}

}  // namespace
