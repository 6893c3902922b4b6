/*
 * Drives an OpenSSL session over the caller's socket. Accept completes the handshake with bounded
 * polls. After that, Receive and Send map SSL results onto the Transport answers through Answer. A
 * session that could not be set up stays null and makes every call fail.
 */
#include "service/TlsTransport.h"

#include <poll.h>

#include <climits>

namespace service {

namespace {

bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // Less than a millisecond left truncates to zero and counts as expired.
  if (left.count() <= 0) return false;
  pollfd p{fd, events, 0};
  // A timeout and a poll error both answer false.
  return ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), INT_MAX))) > 0;
}

}  // namespace

TlsTransport::TlsTransport(SSL_CTX* context, int fd) : fd_(fd) {
  ssl_ = SSL_new(context);
  if (ssl_ != nullptr && SSL_set_fd(ssl_, fd) != 1) {
    SSL_free(ssl_);
    ssl_ = nullptr;
  }
  // A send that would block is taken up again from where it stopped, with what is left.
  if (ssl_ != nullptr) {
    SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  }
}

TlsTransport::~TlsTransport() {
  if (ssl_ != nullptr) SSL_free(ssl_);
}

bool TlsTransport::Accept(std::chrono::steady_clock::time_point deadline) {
  if (ssl_ == nullptr) return false;
  while (true) {
    const int result = SSL_accept(ssl_);
    if (result == 1) return true;
    // WANT_READ and WANT_WRITE mean the handshake needs the socket ready first; any other error
    // ends it.
    const int error = SSL_get_error(ssl_, result);
    if (error == SSL_ERROR_WANT_READ) {
      if (!WaitFor(fd_, POLLIN, deadline)) return false;
    } else if (error == SSL_ERROR_WANT_WRITE) {
      if (!WaitFor(fd_, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
}

void TlsTransport::Shutdown() {
  if (ssl_ != nullptr) SSL_shutdown(ssl_);
}

ssize_t TlsTransport::Answer(int result) {
  if (result > 0) return result;
  switch (SSL_get_error(ssl_, result)) {
    case SSL_ERROR_WANT_READ:
      blocked_ = Wait::kReadable;
      return kWouldBlock;
    case SSL_ERROR_WANT_WRITE:
      blocked_ = Wait::kWritable;
      return kWouldBlock;
    // The peer sent its close notification, which is reported like a plain TCP close.
    case SSL_ERROR_ZERO_RETURN:
      return 0;
    default:
      return -1;
  }
}

ssize_t TlsTransport::Receive(char* data, std::size_t size) {
  if (ssl_ == nullptr) return -1;
  return Answer(SSL_read(ssl_, data, static_cast<int>(std::min<std::size_t>(size, INT_MAX))));
}

ssize_t TlsTransport::Send(const char* data, std::size_t size) {
  if (ssl_ == nullptr) return -1;
  return Answer(SSL_write(ssl_, data, static_cast<int>(std::min<std::size_t>(size, INT_MAX))));
}

// Decrypted bytes held inside OpenSSL never show up as socket readiness, so callers must ask here
// before waiting.
bool TlsTransport::HasPending() const { return ssl_ != nullptr && SSL_pending(ssl_) > 0; }

}  // namespace service
