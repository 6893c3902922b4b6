/*
 * Runs a loopback HTTP/1.1 server for tests. One accept thread polls the listening socket and
 * starts a worker thread per connection. Each worker parses requests, records them in requests_
 * under lock_ and answers with the responder's reply. The close, answer and pause thresholds are
 * read once per request, so setting them between requests affects only later ones. Condition
 * variables let tests wait for recorded requests, for Resume and for the end of endless replies.
 * The destructor stops the loop, shuts down every open connection so blocked workers wake, and
 * then joins them.
 */
#include "tests/transfer/CaptureServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace transfertest {
namespace {

// Binds port 0 so the system picks a free port, which getsockname then writes back through `port`;
// returns the listening fd, or -1 with the socket closed on any failure.
int ListenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// Header names are lower-cased so lookups ignore case; the unsigned char cast keeps tolower
// defined for bytes above 127.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Strips spaces and tabs from both ends; text made only of blanks gives an empty string.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// Returns 0 when no socket could be bound, since port then stays untouched.
int ClosedPort() {
  int port = 0;
  const int fd = ListenOnLoopback(port);
  if (fd >= 0) ::close(fd);
  return port;
}

CaptureServer::CaptureServer(Responder responder) : responder_(std::move(responder)) {
  listenFd_ = ListenOnLoopback(port_);
  if (listenFd_ < 0) std::abort();
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

CaptureServer::~CaptureServer() {
  // The accept loop and ReadMore poll in 50 ms steps, so they notice this flag within about that
  // time.
  stopping_ = true;
  // Joined before the close below, so the loop never polls a closed descriptor.
  acceptThread_.join();
  ::close(listenFd_);
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Shutdown wakes workers blocked in poll or recv; each worker closes its own fd on the way out
    // of Serve.
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
    // Swapped out under the lock and joined outside it, because exiting workers take lock_
    // themselves and would otherwise wait forever.
    workers.swap(workers_);
  }
  for (auto& worker : workers) worker.join();
}

std::string CaptureServer::Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::vector<CapturedRequest> CaptureServer::Requests() const {
  std::lock_guard<std::mutex> guard(lock_);
  return requests_;
}

std::vector<CapturedRequest> CaptureServer::WaitForRequests(size_t count) const {
  std::unique_lock<std::mutex> guard(lock_);
  // After ten seconds whatever has arrived is returned, so the result can hold fewer than `count`
  // requests.
  requestArrived_.wait_for(guard, std::chrono::seconds(10),
                           [&] { return requests_.size() >= count; });
  std::vector<CapturedRequest> requests = requests_;
  // Stable, so requests on one connection keep their arrival order: arrivals on connections 2, 1,
  // 2 come back as 1, 2, 2, with the two requests on connection 2 still in their first order.
  std::stable_sort(requests.begin(), requests.end(),
                   [](const CapturedRequest& a, const CapturedRequest& b) {
                     return a.connection < b.connection;
                   });
  return requests;
}

void CaptureServer::Resume() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    resumed_ = true;
  }
  resume_.notify_all();
}

bool CaptureServer::Resumed() const {
  std::lock_guard<std::mutex> guard(lock_);
  return resumed_;
}

// Set on the listening socket, from which accepted sockets take it over, which is why only later
// connections are affected.
int CaptureServer::LimitReceiveBuffer(int bytes) {
  ::setsockopt(listenFd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  int granted = 0;
  socklen_t length = sizeof granted;
  ::getsockopt(listenFd_, SOL_SOCKET, SO_RCVBUF, &granted, &length);
  return granted;
}

void CaptureServer::AcceptLoop() {
  while (!stopping_) {
    pollfd wait{listenFd_, POLLIN, 0};
    if (::poll(&wait, 1, 50) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Connection numbers start at 1 and grow with each accepted socket.
    const int connection = ++connections_;
    std::lock_guard<std::mutex> guard(lock_);
    // The fd and its worker are registered under one lock, so the destructor sees both or neither.
    openFds_.push_back(fd);
    workers_.emplace_back([this, fd, connection] { Serve(fd, connection); });
  }
}

// Appends one recv's worth (at most 64 KiB) and counts it in bytesRead_; false on a poll error, a
// closed or reset connection, or a stop.
bool CaptureServer::ReadMore(int fd, std::string& buffer) {
  char chunk[64 * 1024];
  while (!stopping_) {
    pollfd wait{fd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, 50);
    if (ready < 0) return false;
    if (ready == 0) continue;
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(got));
    bytesRead_ += static_cast<uint64_t>(got);
    return true;
  }
  return false;
}

namespace {

// Loops until every byte has gone out; MSG_NOSIGNAL turns a closed peer into a failed send instead
// of SIGPIPE.
bool SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// True once the client has closed or reset the connection.
bool ClientGone(int fd) {
  pollfd wait{fd, POLLIN, 0};
  if (::poll(&wait, 1, 0) <= 0) return false;
  char byte;
  // Peeks without waiting, so data the client still sends stays unread; a zero result (orderly
  // close) or an error means the client is gone.
  return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

}  // namespace

bool CaptureServer::ClientLeftEndlessReply() {
  std::unique_lock<std::mutex> wait(lock_);
  // Begun and ended endless replies are counted apart; when none has begun the counts are already
  // equal and the wait returns at once.
  replyEnded_.wait(wait, [this] { return endedReplies_ == endlessReplies_; });
  return endlessReplies_ > 0 && clientLeft_;
}

bool CaptureServer::SendReply(int fd, const ServerReply& reply, bool close) {
  std::string head =
      "HTTP/1.1 " + std::to_string(reply.status) + " Status\r\n" + "Content-Type: text/plain\r\n";
  for (const auto& line : reply.headers) head += line + "\r\n";
  // Only kHold goes on to send the whole reply, and only when the client stayed; drip and flood
  // always end the connection afterwards.
  if (reply.pace != ReplyPace::kWhole) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Counted as begun before any byte goes out, so a waiter that starts meanwhile also waits
      // for this reply.
      ++endlessReplies_;
    }
    const bool left = SendEndlessReply(fd, reply, head);
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Sticky: a single reply whose client left is enough to make the result true.
      clientLeft_ = clientLeft_ || left;
      ++endedReplies_;
    }
    replyEnded_.notify_all();
    if (left || reply.pace != ReplyPace::kHold) return false;
  }
  return SendAll(fd, head + "Content-Length: " + std::to_string(reply.body.size()) + "\r\n" +
                         (close ? "Connection: close\r\n" : "") + "\r\n" + reply.body);
}

bool CaptureServer::SendEndlessReply(int fd, const ServerReply& reply, const std::string& head) {
  using Clock = std::chrono::steady_clock;
  // One ten-second deadline bounds both hold and drip.
  const auto limit = Clock::now() + std::chrono::seconds(10);
  switch (reply.pace) {
    case ReplyPace::kWhole:
      return false;
    case ReplyPace::kHold:
      while (Clock::now() < limit && !stopping_) {
        if (ClientGone(fd)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return false;
    case ReplyPace::kDrip:
      // Announces 100000000 body bytes, far more than ever follow; a failed send counts as the
      // client being gone.
      if (!SendAll(fd, head + "Content-Length: 100000000\r\n\r\n")) return true;
      while (Clock::now() < limit && !stopping_) {
        if (ClientGone(fd) || !SendAll(fd, "x")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return false;
    case ReplyPace::kFlood: {
      // No Content-Length, so the body runs until the connection closes.
      if (!SendAll(fd, head + "Connection: close\r\n\r\n")) return true;
      const std::string chunk(64 * 1024, 'y');
      // 256 << 20 is 268435456 bytes, that is 4096 chunks of 64 KiB.
      for (uint64_t sent = 0; sent < (uint64_t{256} << 20) && !stopping_; sent += chunk.size()) {
        if (!SendAll(fd, chunk)) return true;
      }
      return false;
    }
  }
  return false;
}

void CaptureServer::Serve(int fd, int connection) {
  std::string buffer;
  while (!stopping_) {
    size_t headerEnd;
    // A connection that ends before the blank line ends serving without recording anything.
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (!ReadMore(fd, buffer)) goto done;
    }
    {
      CapturedRequest request;
      request.connection = connection;
      // The head keeps the last header's CRLF so every header line ends in one; erasing headerEnd
      // + 4 also drops the blank line. For "POST / HTTP/1.1\r\nA: b\r\n\r\nxy", the head is "POST
      // / HTTP/1.1\r\nA: b\r\n" and buffer keeps "xy".
      const std::string head = buffer.substr(0, headerEnd + 2);
      buffer.erase(0, headerEnd + 4);
      const auto lineEnd = head.find("\r\n");
      request.requestLine = head.substr(0, lineEnd);
      request.rawHeaders = head.substr(lineEnd + 2);
      size_t pos = lineEnd + 2;
      while (pos < head.size()) {
        const auto end = head.find("\r\n", pos);
        const std::string line = head.substr(pos, end - pos);
        const auto colon = line.find(':');
        // Lines without a colon are skipped; a repeated header name keeps its last value.
        if (colon != std::string::npos) {
          request.headers[Lower(line.substr(0, colon))] = Trimmed(line.substr(colon + 1));
        }
        pos = end + 2;
      }
      if (request.headers.count("content-length")) {
        // A non-numeric length gives 0, as does a missing one, and then no body is read.
        request.contentLength =
            std::strtoull(request.headers["content-length"].c_str(), nullptr, 10);
      }
      const uint64_t closeAfter = closeAfter_.load();
      const uint64_t answerAfter = answerAfter_.load();
      bool dropped = false;
      bool answerEarly = false;
      while (buffer.size() < request.contentLength) {
        // Checked before each read, so the buffer can pass a threshold by up to one recv; closing
        // wins over answering when both are due.
        if (closeAfter > 0 && buffer.size() >= closeAfter) {
          dropped = true;
          break;
        }
        if (answerAfter > 0 && buffer.size() >= answerAfter) {
          answerEarly = true;
          break;
        }
        const uint64_t pauseAfter = pauseAfter_.load();
        // paused_ is never cleared, so only the first body that reaches the mark pauses for the
        // whole server's life.
        if (pauseAfter > 0 && buffer.size() >= pauseAfter && !paused_) {
          paused_ = true;
          std::unique_lock<std::mutex> wait(lock_);
          resume_.wait_for(wait, std::chrono::seconds(10),
                           [this] { return resumed_ || stopping_; });
        }
        // A failed read leaves the body short, which marks the request incomplete below.
        if (!ReadMore(fd, buffer)) break;
      }
      // Bytes beyond the announced length stay in buffer as the start of the next request on this
      // connection.
      const size_t take = std::min<uint64_t>(buffer.size(), request.contentLength);
      request.body = buffer.substr(0, take);
      buffer.erase(0, take);
      request.complete = request.body.size() == request.contentLength;
      {
        std::lock_guard<std::mutex> guard(lock_);
        requests_.push_back(request);
      }
      requestArrived_.notify_all();
      // A broken-off body, unless it is being answered early, and a dropped connection both end
      // the connection without a reply.
      if ((!request.complete && !answerEarly) || dropped) break;

      // Without a responder the default reply is a 200 with body "OK\r\n".
      const ServerReply reply = responder_ ? responder_(request) : ServerReply{};
      // An early answer always closes, since the rest of the body is only drained, not parsed.
      const bool close = reply.close || answerEarly;
      if (!SendReply(fd, reply, close)) goto done;
      if (answerEarly) {
        // Drop what the client still sends, so the answer is read rather than reset away.
        ::shutdown(fd, SHUT_WR);
        buffer.clear();
        while (ReadMore(fd, buffer)) buffer.clear();
      }
      if (close) break;
    }
  }
// The fd is removed under the lock before it is closed, so the destructor never shuts down a
// descriptor number that has since been reused.
done:
  std::lock_guard<std::mutex> guard(lock_);
  openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
  ::close(fd);
}

}  // namespace transfertest
