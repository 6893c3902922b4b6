#pragma once

#include <cstdint>
#include <string>

namespace uploadlist {

constexpr int kSizeKilobytes = 1;
constexpr int kSizeMegabytes = 2;

// The German size text shown in lists, the status box and the progress strips: one decimal digit
// truncated, "." before the thousands (only one separator is ever written), for example
// "1.205,6 KB" or "1,1 MB". Any unit other than kSizeKilobytes or kSizeMegabytes gives "".
// Takes the whole 64-bit size, so files of 4 GB and more (shown in megabytes) keep their value.
std::string FormatSize(uint64_t bytes, int unit);

}  // namespace uploadlist
