#pragma once

#include <openssl/ssl.h>

#include <chrono>

#include "service/Transport.h"

namespace service {

// TLS over a non-blocking socket that the caller owns. The handshake is its own step so that it
// too is bounded by the time the connection has for its first request.
class TlsTransport : public Transport {
 public:
  TlsTransport(SSL_CTX* context, int fd);
  ~TlsTransport() override;
  TlsTransport(const TlsTransport&) = delete;
  TlsTransport& operator=(const TlsTransport&) = delete;

  // Runs the server side of the handshake; answers false when it fails or is not done by
  // `deadline`.
  bool Accept(std::chrono::steady_clock::time_point deadline);
  // Sends the close notification without waiting for the peer's.
  void Shutdown();

  ssize_t Receive(char* data, std::size_t size) override;
  ssize_t Send(const char* data, std::size_t size) override;
  Wait Blocked() const override { return blocked_; }
  bool HasPending() const override;
  int Socket() const override { return fd_; }
  SSL* Ssl() const { return ssl_; }

 private:
  ssize_t Answer(int result);

  SSL* ssl_ = nullptr;
  int fd_;
  Wait blocked_ = Wait::kReadable;
};

}  // namespace service
