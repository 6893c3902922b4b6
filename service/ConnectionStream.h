#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <vector>

#include "service/RequestHeadScanner.h"
#include "service/Transport.h"

namespace service {

// The server library's view of one connection: reads are served from a small buffer that holds
// the request head read ahead (so its size is checked before the library parses it), then from
// the transport; every wait is bounded by the read or write timeout. The buffer outlives the
// requests, so bytes of a following request read along with a head are not lost.
class ConnectionStream : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;

  ConnectionStream(Transport& transport, std::chrono::milliseconds readTimeout,
                   std::chrono::milliseconds writeTimeout);

  enum class HeadResult { kComplete, kTooLarge, kClosed, kTimedOut };
  // Reads until the next request's head is whole in the buffer, or it breaks `scanner`'s
  // bounds, the peer closes, or `deadline` passes. Bytes beyond the head may be read along.
  HeadResult ReadHead(RequestHeadScanner& scanner, Clock::time_point deadline);

  // Waits until the next request's first byte can be read. Answers false when `deadline` passes
  // or `keepWaiting` says no (checked between short slices of waiting).
  bool WaitForRequest(Clock::time_point deadline, const std::function<bool()>& keepWaiting);

  // Sends all of `bytes` within the write timeout.
  bool WriteAll(const char* data, std::size_t size);
  // Reads and drops what the peer still sends, until it closes or `deadline` passes, so a reply
  // written before the peer finished sending is not cut off by a reset.
  void Drain(Clock::time_point deadline);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, std::size_t size) override;
  ssize_t write(const char* ptr, std::size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override;

 private:
  std::size_t Buffered() const { return end_ - begin_; }
  // Waits until the transport can go on with what it last blocked on, or `deadline` passes.
  bool WaitReady(Transport::Wait wait, Clock::time_point deadline) const;
  // Reads more into the buffer; answers the transport's count (0 closed, < 0 failed).
  ssize_t Fill(Clock::time_point deadline);

  Transport& transport_;
  std::chrono::milliseconds readTimeout_;
  std::chrono::milliseconds writeTimeout_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::size_t scanned_ = 0;  // bytes of the buffer already shown to the head scanner
};

}  // namespace service
