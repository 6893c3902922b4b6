/*
 * Wraps recv and send, turning would-block results into kWouldBlock and recording which readiness
 * to wait for.
 */
#include "service/SocketTransport.h"

#include <sys/socket.h>

#include <cerrno>

namespace service {

ssize_t SocketTransport::Receive(char* data, std::size_t size) {
  const ssize_t n = ::recv(fd_, data, size, 0);
  if (n >= 0) return n;
  // An interrupted call is reported as blocked too, so it is retried after the wait.
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
    blocked_ = Wait::kReadable;
    return kWouldBlock;
  }
  return -1;
}

ssize_t SocketTransport::Send(const char* data, std::size_t size) {
  const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
  if (n >= 0) return n;
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
    blocked_ = Wait::kWritable;
    return kWouldBlock;
  }
  return -1;
}

}  // namespace service
