/*
 * Judges a request head one byte at a time, with counters that persist across Scan calls, so a
 * head split over many reads is judged as one. Reset must come before the next head.
 */
#include "service/RequestHeadScanner.h"

namespace service {

RequestHeadScanner::RequestHeadScanner(std::size_t maxBytes, std::size_t maxHeaderLines)
    : maxBytes_(maxBytes), maxHeaderLines_(maxHeaderLines) {}

RequestHeadScanner::State RequestHeadScanner::Scan(const char* data, std::size_t size,
                                                   std::size_t& used) {
  used = 0;
  while (state_ == State::kIncomplete && used < size) {
    const char c = data[used++];
    // The byte is counted before the check, so the final LF also falls under maxBytes_.
    if (++bytes_ > maxBytes_) {
      state_ = State::kTooLarge;
      break;
    }
    if (c == '\n') {
      // Blank means the line held one byte, a CR, before its LF.
      const bool blank = lineBytes_ == 1 && lineStartsWithCr_;
      if (!requestLineSeen_) {
        requestLineSeen_ = true;
      } else if (blank) {
        state_ = State::kComplete;
      } else if (++headerLines_ > maxHeaderLines_) {
        state_ = State::kTooLarge;
      }
      lineBytes_ = 0;
      lineStartsWithCr_ = false;
    } else {
      if (lineBytes_ == 0) lineStartsWithCr_ = c == '\r';
      ++lineBytes_;
    }
  }
  return state_;
}

void RequestHeadScanner::Reset() {
  bytes_ = 0;
  headerLines_ = 0;
  requestLineSeen_ = false;
  lineBytes_ = 0;
  lineStartsWithCr_ = false;
  state_ = State::kIncomplete;
}

}  // namespace service
