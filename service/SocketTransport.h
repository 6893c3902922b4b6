#pragma once

#include "service/Transport.h"

namespace service {

// Plain TCP on a socket that the caller owns and has made non-blocking.
class SocketTransport : public Transport {
 public:
  explicit SocketTransport(int fd) : fd_(fd) {}

  ssize_t Receive(char* data, std::size_t size) override;
  ssize_t Send(const char* data, std::size_t size) override;
  Wait Blocked() const override { return blocked_; }
  bool HasPending() const override { return false; }
  int Socket() const override { return fd_; }

 private:
  int fd_;
  Wait blocked_ = Wait::kReadable;
};

}  // namespace service
