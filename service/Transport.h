#pragma once

#include <sys/types.h>

#include <cstddef>

namespace service {

// One accepted connection's byte channel, plain TCP or TLS, over a non-blocking socket. Every
// call returns at once: the connection stream waits for readiness itself, so each wait can be
// bounded by the time the current phase of the request still has.
class Transport {
 public:
  // Answer of Receive and Send when nothing can move before the socket is ready again.
  static constexpr ssize_t kWouldBlock = -2;
  // What a blocked call waits for (TLS may need to write while reading and the reverse).
  enum class Wait { kReadable, kWritable };

  virtual ~Transport() = default;
  // > 0: bytes received; 0: the peer closed; -1: error; kWouldBlock: see Blocked().
  virtual ssize_t Receive(char* data, std::size_t size) = 0;
  // > 0: bytes sent; -1: error; kWouldBlock: see Blocked().
  virtual ssize_t Send(const char* data, std::size_t size) = 0;
  // What the last kWouldBlock waits for.
  virtual Wait Blocked() const = 0;
  // Bytes already decoded and waiting (TLS), readable without touching the socket.
  virtual bool HasPending() const = 0;
  virtual int Socket() const = 0;
};

}  // namespace service
