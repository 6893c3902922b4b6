/*
 * Serves the library's stream over a nonblocking transport. One byte buffer, with a begin_/end_
 * window, holds the bytes read ahead. scanned_ marks how far the head scanner has got, so each
 * Scan sees only new bytes. ReadHead fills the buffer until the scanner decides, and read() later
 * serves the buffered bytes before going to the transport. Every wait is a poll in the direction
 * the transport last blocked on, bounded by a deadline.
 */
#include "service/ConnectionStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace service {

namespace {

// Fill keeps at least this much free space before each receive, and Drain discards in blocks of
// this size.
constexpr std::size_t kReadBlock = 16 * 1024;
// How often a connection waiting for its next request looks whether the server is stopping.
constexpr std::chrono::milliseconds kStopCheckInterval{100};

// When the lookup fails, or the family is neither IPv4 nor IPv6, ip becomes "" and port becomes 0.
// The zeroed text buffer is what gives the empty ip for an unknown family.
void AddressOf(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int result = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                          : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ip.clear();
  port = 0;
  if (result != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
    ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    port = ntohs(in6->sin6_port);
  }
  ip = text;
}

}  // namespace

ConnectionStream::ConnectionStream(Transport& transport, std::chrono::milliseconds readTimeout,
                                   std::chrono::milliseconds writeTimeout)
    : transport_(transport), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

bool ConnectionStream::WaitReady(Transport::Wait wait, Clock::time_point deadline) const {
  // Bytes the transport already holds would not show up in a poll on the socket, so a wait for
  // reading answers at once when there are any.
  if (wait == Transport::Wait::kReadable && transport_.HasPending()) return true;
  // Rounded up, so a wait that ends is past its deadline, never a fraction of a millisecond short.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return false;
  pollfd p{transport_.Socket(),
           static_cast<short>(wait == Transport::Wait::kReadable ? POLLIN : POLLOUT), 0};
  // The timeout is clamped to INT_MAX because poll takes an int. A poll error, including an
  // interrupted one, counts the same as a timeout.
  return ::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX))) > 0;
}

ssize_t ConnectionStream::Fill(Clock::time_point deadline) {
  // An emptied buffer starts again at offset 0, so no memmove is needed.
  if (begin_ == end_) begin_ = end_ = scanned_ = 0;
  // Example: with a size of 16384, begin_ 10000 and end_ 12000, the 2000 bytes left move to the
  // front and end_ becomes 2000. 2000 + 16384 still exceeds the size, so the buffer grows to
  // 18384.
  if (buffer_.size() < end_ + kReadBlock) {
    // Move what is left to the front before growing, so the buffer stays about one head large.
    if (begin_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      // The min keeps scanned_ from wrapping below zero when read() has already consumed past it.
      scanned_ -= std::min(scanned_, begin_);
      begin_ = 0;
    }
    if (buffer_.size() < end_ + kReadBlock) buffer_.resize(end_ + kReadBlock);
  }
  while (true) {
    const ssize_t n = transport_.Receive(buffer_.data() + end_, kReadBlock);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      return n;
    }
    // 0 (closed) and real errors go straight back to the caller. Would-block waits in the
    // direction the transport names, and a passed deadline answers -1.
    if (n != Transport::kWouldBlock) return n;
    if (!WaitReady(transport_.Blocked(), deadline)) return -1;
  }
}

ConnectionStream::HeadResult ConnectionStream::ReadHead(RequestHeadScanner& scanner,
                                                        Clock::time_point deadline) {
  // The caller must Reset the scanner before each head. Scanning restarts at begin_, so bytes of a
  // following request that were read along with the last head are scanned first.
  scanned_ = begin_;
  while (true) {
    std::size_t used = 0;
    const auto state = scanner.Scan(buffer_.data() + scanned_, end_ - scanned_, used);
    scanned_ += used;
    // Bytes past the head stay in the buffer for read() to serve as the request's body or the next
    // request.
    if (state == RequestHeadScanner::State::kComplete) return HeadResult::kComplete;
    if (state == RequestHeadScanner::State::kTooLarge) return HeadResult::kTooLarge;
    const ssize_t n = Fill(deadline);
    if (n == 0) return HeadResult::kClosed;
    // Fill answers -1 both for a passed deadline and for an error, so the clock decides which
    // result to give.
    if (n < 0) return Clock::now() >= deadline ? HeadResult::kTimedOut : HeadResult::kClosed;
    // A head that keeps trickling in is cut off at its deadline too.
    if (Clock::now() >= deadline) return HeadResult::kTimedOut;
  }
}

bool ConnectionStream::WaitForRequest(Clock::time_point deadline,
                                      const std::function<bool()>& keepWaiting) {
  // A pipelined request that is already buffered, or bytes held inside the transport, answer at
  // once.
  if (Buffered() > 0 || transport_.HasPending()) return true;
  // The wait runs in slices of at most 100 ms, checking keepWaiting between them, so a stopping
  // server is noticed within about one slice. A 10 s idle wait takes up to about 100 polls.
  while (keepWaiting()) {
    const auto now = Clock::now();
    if (now >= deadline) return false;
    if (WaitReady(Transport::Wait::kReadable, std::min(deadline, now + kStopCheckInterval))) {
      return true;
    }
  }
  return false;
}

bool ConnectionStream::WriteAll(const char* data, std::size_t size) {
  // One deadline covers the whole write, not each chunk. A Send that answers 0 or an error other
  // than would-block fails at once.
  const auto deadline = Clock::now() + writeTimeout_;
  std::size_t sent = 0;
  while (sent < size) {
    const ssize_t n = transport_.Send(data + sent, size - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n != Transport::kWouldBlock || !WaitReady(transport_.Blocked(), deadline)) {
      return false;
    }
  }
  return true;
}

void ConnectionStream::Drain(Clock::time_point deadline) {
  char block[kReadBlock];
  // Bytes already buffered are discarded too, since nothing is read after a drain.
  begin_ = end_ = scanned_ = 0;
  while (true) {
    const ssize_t n = transport_.Receive(block, sizeof block);
    if (n > 0) continue;
    // Draining ends when the peer closes, on an error, or once the deadline passes.
    if (n != Transport::kWouldBlock || !WaitReady(transport_.Blocked(), deadline)) return;
  }
}

bool ConnectionStream::is_readable() const {
  // Buffered bytes count as readable, so the library is never kept waiting on the socket for data
  // already read ahead.
  return Buffered() > 0 || WaitReady(Transport::Wait::kReadable, Clock::now() + readTimeout_);
}

bool ConnectionStream::is_writable() const {
  return WaitReady(Transport::Wait::kWritable, Clock::now() + writeTimeout_);
}

ssize_t ConnectionStream::read(char* ptr, std::size_t size) {
  // Buffered bytes are returned first and without touching the transport, even when there are
  // fewer than `size` of them.
  if (Buffered() > 0) {
    const std::size_t n = std::min(size, Buffered());
    std::memcpy(ptr, buffer_.data() + begin_, n);
    begin_ += n;
    if (begin_ == end_) begin_ = end_ = scanned_ = 0;
    return static_cast<ssize_t>(n);
  }
  const auto deadline = Clock::now() + readTimeout_;
  while (true) {
    // Past the buffer, data goes straight into the caller's memory. A result of 0 means the peer
    // closed.
    const ssize_t n = transport_.Receive(ptr, size);
    if (n >= 0) return n;
    if (n != Transport::kWouldBlock || !WaitReady(transport_.Blocked(), deadline)) return -1;
  }
}

ssize_t ConnectionStream::write(const char* ptr, std::size_t size) {
  // The write is all or nothing: it answers either the full size or -1.
  return WriteAll(ptr, size) ? static_cast<ssize_t>(size) : -1;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  AddressOf(transport_.Socket(), true, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  AddressOf(transport_.Socket(), false, ip, port);
}

socket_t ConnectionStream::socket() const { return transport_.Socket(); }

}  // namespace service
