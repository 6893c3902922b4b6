/*
 * Checks that RequestHeadScanner finds where a request head ends and refuses heads past its
 * bounds. Every case is fed in pieces of 1, 7 and 4096 bytes, so the result must not depend on how
 * the bytes are split. A second test shows that a complete scanner stays complete until Reset.
 */
#include <gtest/gtest.h>

#include <string>

#include "service/RequestHeadScanner.h"

using service::RequestHeadScanner;
using State = RequestHeadScanner::State;

namespace {

// Feeds `bytes` in pieces of `piece` bytes and answers the final state and the head's length.
State ScanInPieces(RequestHeadScanner& scanner, const std::string& bytes, std::size_t piece,
                   std::size_t& headLength) {
  // The head length is the sum of bytes each Scan reports as used; feeding stops at the first
  // state other than kIncomplete.
  headLength = 0;
  State state = State::kIncomplete;
  for (std::size_t at = 0; at < bytes.size() && state == State::kIncomplete; at += piece) {
    std::size_t used = 0;
    state = scanner.Scan(bytes.data() + at, std::min(piece, bytes.size() - at), used);
    headLength += used;
  }
  return state;
}

}  // namespace

TEST(RequestHeadScanner, FindsTheHeadsEndAndRefusesHeadsPastTheirBounds) {
  struct Case {
    const char* label;
    std::string bytes;
    State state;
    std::size_t headLength;  // for complete heads
  };
  const std::string head = "GET / HTTP/1.1\r\nHost: x\r\nA: 1\r\n\r\n";
  // In the bare-line-feed case the head ends only at CR LF CR LF: 15 + 5 + 1 + 6 + 2 = 29 bytes,
  // so "\n\n" alone does not end it.
  const Case cases[] = {
      {"head then body", head + "body", State::kComplete, head.size()},
      {"bare line feeds end lines, not the head", "GET / HTTP/1.1\nA: 1\n\nB: 2\r\n\r\nrest",
       State::kComplete, 29},
      {"no empty line yet", "GET / HTTP/1.1\r\nHost: x\r\n", State::kIncomplete, 0},
      {"an empty request line is still the request line", "\r\n\r\nGET", State::kComplete, 4},
      {"four header lines allowed", "GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n\r\n",
       State::kComplete, 42},
      {"five header lines", "GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\nE: 5\r\n\r\n",
       State::kTooLarge, 0},
      {"one endless line", "GET / HTTP/1.1\r\nA: " + std::string(200, 'x'), State::kTooLarge, 0},
      {"a line of two CRs is no blank line", "GET / HTTP/1.1\r\n\r\r\n", State::kIncomplete, 0},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(c.label) + ", pieces of " + std::to_string(piece));
      // With 100 and 4, these cases show four header lines pass and a fifth is refused; the
      // four-line head is 16 + 4 × 6 + 2 = 42 bytes.
      RequestHeadScanner scanner(100, 4);
      std::size_t length = 0;
      EXPECT_EQ(ScanInPieces(scanner, c.bytes, piece, length), c.state);
      if (c.state == State::kComplete) {
        EXPECT_EQ(length, c.headLength);
      }
    }
  }
}

TEST(RequestHeadScanner, StartsAfreshForTheNextRequest) {
  RequestHeadScanner scanner(40, 2);
  const std::string head = "GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\n\r\n";
  std::size_t used = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(scanner.Scan(head.data(), head.size(), used), State::kComplete);
    EXPECT_EQ(used, head.size());
    // Once complete, a further Scan still reports kComplete and uses no bytes, so body bytes are
    // never taken as head; only Reset starts a new head.
    EXPECT_EQ(scanner.Scan("x", 1, used), State::kComplete);
    EXPECT_EQ(used, 0u);
    scanner.Reset();
  }
}
