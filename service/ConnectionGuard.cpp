/*
 * Runs one accepted socket from admission to close. It makes the socket nonblocking, wraps it in a
 * plain or TLS transport and a ConnectionStream, and admits it through the per-address limiter. It
 * then loops: wait for a request, read its head within the bounds, and hand it to `process`. The
 * guard writes its own refusals as minimal HTTP replies, then half-closes and drains the socket.
 * The limiter slot is released and the socket closed on every path.
 */
#include "service/ConnectionGuard.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "service/ConnectionStream.h"
#include "service/RangeLimit.h"
#include "service/RequestHeadScanner.h"
#include "service/SocketTransport.h"
#include "service/TlsTransport.h"

namespace service {

namespace {

using Clock = std::chrono::steady_clock;

// How long a refused connection's further bytes are read and dropped after the answer, so the
// client sees the answer instead of a reset.
constexpr std::chrono::milliseconds kLingerAfterRefusal{1000};

constexpr int kStatusRequestTimeout = 408;
constexpr int kStatusHeaderTooLarge = 431;
constexpr int kStatusUnavailable = 503;

struct Refusal {
  int status;
  const char* reason;
  const char* text;
};

constexpr Refusal kTooLarge{kStatusHeaderTooLarge, "Request Header Fields Too Large",
                            "request head too large\n"};
constexpr Refusal kTooSlow{kStatusRequestTimeout, "Request Timeout", "request head too slow\n"};
constexpr Refusal kTooMany{kStatusUnavailable, "Service Unavailable",
                           "too many connections from this address\n"};

// For kTooSlow this builds "HTTP/1.1 408 Request Timeout", then the plain-text headers with
// Content-Length 22 (the length of "request head too slow\n"), and then that text.
std::string RefusalReply(const Refusal& refusal) {
  const std::string text = refusal.text;
  return "HTTP/1.1 " + std::to_string(refusal.status) + " " + refusal.reason +
         "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
         std::to_string(text.size()) + "\r\nConnection: close\r\n\r\n" + text;
}

// A throwaway transport and stream with zero timeouts are built only to reuse the stream's peer
// lookup. If the lookup fails, the answer is "", so all such connections share one count in the
// limiter.
std::string PeerAddress(int sock) {
  std::string ip;
  int port = 0;
  SocketTransport transport(sock);
  ConnectionStream(transport, std::chrono::milliseconds(0), std::chrono::milliseconds(0))
      .get_remote_ip_and_port(ip, port);
  return ip;
}

}  // namespace

ConnectionGuard::ConnectionGuard(ConnectionLimits limits, RefusalLog log)
    : limits_(limits), log_(std::move(log)), clients_(limits.maxConnectionsPerClient) {}

void ConnectionGuard::Serve(int sock, SSL_CTX* tls, const ProcessRequest& process,
                            const std::function<bool()>& running) {
  const auto accepted = Clock::now();
  // The socket must be nonblocking: the stream treats "would block" as a cue to poll until a
  // deadline. The current flags are read first so the other flags are kept.
  const int flags = ::fcntl(sock, F_GETFL, 0);
  ::fcntl(sock, F_SETFL, flags | O_NONBLOCK);

  std::unique_ptr<Transport> transport;
  TlsTransport* tlsTransport = nullptr;
  if (tls != nullptr) {
    auto secure = std::make_unique<TlsTransport>(tls, sock);
    tlsTransport = secure.get();
    transport = std::move(secure);
  } else {
    transport = std::make_unique<SocketTransport>(sock);
  }
  ConnectionStream stream(*transport, limits_.readTimeout, limits_.writeTimeout);

  // The reply is written first. Only when that succeeds are the TLS close and the write-side
  // half-close done, followed by up to a second of draining. The refusal is logged whether or not
  // the write succeeded.
  const auto refuse = [&](const Refusal& refusal) {
    const std::string reply = RefusalReply(refusal);
    if (stream.WriteAll(reply.data(), reply.size())) {
      if (tlsTransport != nullptr) tlsTransport->Shutdown();
      ::shutdown(sock, SHUT_WR);
      stream.Drain(Clock::now() + kLingerAfterRefusal);
    }
    if (log_) log_(refusal.status, refusal.text);
  };

  const std::string client = PeerAddress(sock);
  // `admitted` is remembered so Release only ever balances a successful Acquire.
  const bool admitted = clients_.Acquire(client);
  if (!admitted) {
    // Over TLS the refusal would first need a handshake; the connection just ends.
    if (tlsTransport == nullptr) {
      refuse(kTooMany);
    } else if (log_) {
      log_(kStatusUnavailable, kTooMany.text);
    }
  } else if (tlsTransport == nullptr || tlsTransport->Accept(accepted + limits_.headTimeout)) {
    // This runs on each parsed request: it limits the requested ranges and, over TLS, hands the
    // request the connection's TLS handle.
    const auto setupRequest = [tlsTransport](httplib::Request& req) {
      LimitRanges(req.ranges);
      if (tlsTransport != nullptr) req.ssl = tlsTransport->Ssl();
    };
    RequestHeadScanner scanner(limits_.maxHeadBytes, limits_.maxHeaderLines);
    bool first = true;
    // `left` counts down, and the call made when left == 1 tells `process` to close afterwards.
    // With a limit of 3, `left` is 3, 2 and 1, so the third request is the last.
    for (std::size_t left = limits_.maxRequestsPerConnection; left > 0; --left) {
      // The first request is timed from the accept, so a slow handshake eats into its head time. A
      // later request first gets the idle wait, and its head deadline then starts once its first
      // byte is readable.
      const auto waitUntil =
          first ? accepted + limits_.headTimeout : Clock::now() + limits_.idleTimeout;
      if (!stream.WaitForRequest(waitUntil, running)) break;
      // The scanner's counts start fresh for each request, so the bounds apply to each head on its
      // own.
      scanner.Reset();
      const auto headDeadline =
          first ? accepted + limits_.headTimeout : Clock::now() + limits_.headTimeout;
      first = false;
      const auto head = stream.ReadHead(scanner, headDeadline);
      if (head == ConnectionStream::HeadResult::kTooLarge) {
        refuse(kTooLarge);
        break;
      }
      if (head == ConnectionStream::HeadResult::kTimedOut) {
        refuse(kTooSlow);
        break;
      }
      // A closed or failed read ends the connection without an answer.
      if (head != ConnectionStream::HeadResult::kComplete) break;
      bool connectionClosed = false;
      // The loop also ends when `process` fails or reports that it closed the connection.
      if (!process(stream, left == 1, connectionClosed, setupRequest) || connectionClosed) break;
    }
    if (tlsTransport != nullptr) tlsTransport->Shutdown();
  }
  // The slot is given back before the socket closes, on every path that took it.
  if (admitted) clients_.Release(client);
  // The transport is destroyed while the descriptor is still open, so its cleanup never works on a
  // closed or reused descriptor.
  transport.reset();
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

}  // namespace service
