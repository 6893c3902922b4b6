#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "service/ClientLimiter.h"

namespace service {

// Bounds on what one connection may cost the server.
struct ConnectionLimits {
  // The first request's head must be whole this long after the connection was accepted (the TLS
  // handshake included); a later request's head this long after its first byte.
  std::chrono::milliseconds headTimeout{10000};
  // How long a kept-alive connection may wait for its next request.
  std::chrono::milliseconds idleTimeout{10000};
  // The longest pause inside a request's body, and while a reply is written.
  std::chrono::milliseconds readTimeout{300000};
  std::chrono::milliseconds writeTimeout{60000};
  std::size_t maxHeadBytes = 64 * 1024;  // request line, header lines and the empty line
  std::size_t maxHeaderLines = 100;
  std::size_t maxRequestsPerConnection = 1000000;
  std::size_t maxConnectionsPerClient = 16;
};

// Serves one accepted connection in place of the server library's own loop: waits for each
// request with the idle and head timeouts, reads its head ahead within the head bounds
// (answering 431 when it is too large, 408 when it is too slow), refuses a client that holds
// too many connections (503), and hands every well-bounded request to the library.
class ConnectionGuard {
 public:
  // Parses and answers one request whose head is already buffered in `stream`.
  using ProcessRequest =
      std::function<bool(httplib::Stream& stream, bool closeConnection, bool& connectionClosed,
                         const std::function<void(httplib::Request&)>& setupRequest)>;
  // Told the status of every answer the guard writes itself.
  using RefusalLog = std::function<void(int status, const std::string& reason)>;

  ConnectionGuard(ConnectionLimits limits, RefusalLog log);

  // Serves `sock` until it closes, then closes it. `tls` is the context of an HTTPS server (null
  // for HTTP); `running` answers false once the server is stopping.
  void Serve(int sock, SSL_CTX* tls, const ProcessRequest& process,
             const std::function<bool()>& running);

  const ConnectionLimits& Limits() const { return limits_; }
  ClientLimiter& Clients() { return clients_; }

 private:
  ConnectionLimits limits_;
  RefusalLog log_;
  ClientLimiter clients_;
};

// The server library's server with its connections served by a ConnectionGuard. `Base` is
// httplib::Server or httplib::SSLServer.
template <class Base>
class GuardedServer : public Base {
 public:
  template <class... Args>
  explicit GuardedServer(ConnectionGuard& guard, Args&&... args)
      : Base(std::forward<Args>(args)...), guard_(guard) {}

  // Serves a connected socket on the calling thread as if it had been accepted.
  void ServeSocket(socket_t sock) { process_and_close_socket(sock); }

 private:
  bool process_and_close_socket(socket_t sock) override {
    SSL_CTX* tls = nullptr;
    if constexpr (std::is_base_of_v<httplib::SSLServer, Base>) tls = this->ssl_context();
    guard_.Serve(
        sock, tls,
        [this](httplib::Stream& stream, bool closeConnection, bool& connectionClosed,
               const std::function<void(httplib::Request&)>& setupRequest) {
          return this->process_request(stream, closeConnection, connectionClosed, setupRequest);
        },
        // Stopping closes the listening socket first and then waits for the workers, so a
        // closed listening socket is what tells a waiting connection to end.
        [this] { return this->svr_sock_ != INVALID_SOCKET; });
    return true;
  }

  ConnectionGuard& guard_;
};

}  // namespace service
