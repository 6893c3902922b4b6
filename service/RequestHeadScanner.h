#pragma once

#include <cstddef>

namespace service {

// Watches the bytes of a request's head (the request line, the header lines and the empty line
// that ends them) as they arrive, so a head that grows past its bounds is refused before the
// server keeps any of it. The head ends where the server library's parser ends it: the first
// line is the request line, whatever it holds; after it, the first line that is exactly CR LF.
// (A bare LF ends a line but never the head, so a head cannot end earlier here than in the
// parser, which would let the parser read on past the bounds.)
class RequestHeadScanner {
 public:
  enum class State {
    kIncomplete,  // the empty line has not come yet
    kComplete,    // the head ends within the bytes scanned
    kTooLarge,    // more bytes or more header lines than allowed
  };

  RequestHeadScanner(std::size_t maxBytes, std::size_t maxHeaderLines);

  // Looks at `size` more bytes. `used` tells how many of them belong to the head: all of them
  // while the head is incomplete, up to and including the final LF once complete. After
  // kComplete or kTooLarge further calls answer the same state and use nothing.
  State Scan(const char* data, std::size_t size, std::size_t& used);

  // Ready for the next request's head on the same connection.
  void Reset();

  std::size_t HeaderLines() const { return headerLines_; }

 private:
  std::size_t maxBytes_;
  std::size_t maxHeaderLines_;
  std::size_t bytes_ = 0;
  std::size_t headerLines_ = 0;  // complete lines after the request line
  bool requestLineSeen_ = false;
  std::size_t lineBytes_ = 0;  // of the current line, before its LF
  bool lineStartsWithCr_ = false;
  State state_ = State::kIncomplete;
};

}  // namespace service
