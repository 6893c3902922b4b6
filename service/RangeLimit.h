#pragma once

#include <httplib.h>

#include <cstddef>

namespace service {

// At most this many ranges are answered in one reply.
inline constexpr std::size_t kMaxRanges = 8;

// Bounds what a Range header may ask for, so no reply is larger than the file it is cut from
// (plus the part headers of a multipart reply): one range of any form is kept; several only
// when there are at most kMaxRanges, each has a first and a last byte, and no two overlap.
// Otherwise the ranges are dropped and the whole file is answered once, which a server may
// always do. Answers whether the ranges were kept.
bool LimitRanges(httplib::Ranges& ranges);

}  // namespace service
