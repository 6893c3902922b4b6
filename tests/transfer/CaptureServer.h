#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace transfertest {

// One HTTP request as it arrived on the wire.
struct CapturedRequest {
  std::string requestLine;                     // "POST /x HTTP/1.1"
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string rawHeaders;                      // the header lines exactly as sent
  std::string body;
  uint64_t contentLength = 0;
  bool complete = false;  // the whole announced body arrived
  int connection = 0;     // which connection carried it (from 1)
};

// How a reply goes out.
enum class ReplyPace {
  kWhole,  // at once
  kHold,   // not at all while the client waits (at most ten seconds), then at once
  kDrip,   // the status line and headers announce the body; then one byte every 10 ms, without
           // end (at most ten seconds), until the client goes away
  kFlood,  // the body as fast as the client reads it, without end (at most 256 MiB), until the
           // client goes away
};

struct ServerReply {
  int status = 200;
  std::string body = "OK\r\n";
  bool close = false;  // close the connection after answering
  ReplyPace pace = ReplyPace::kWhole;
  std::vector<std::string> headers = {};  // extra header lines ("Location: ...")
};

// A raw HTTP/1.1 server on 127.0.0.1 (a free port) that records every request byte for byte and
// answers with what the responder says. It keeps connections alive, so a client's connection
// reuse shows in the connection numbers. With CloseAfterBodyBytes it drops a connection in the
// middle of a body instead. It also serves as a forward proxy: the request line then carries
// the absolute URL.
class CaptureServer {
 public:
  using Responder = std::function<ServerReply(const CapturedRequest&)>;

  explicit CaptureServer(Responder responder = {});
  ~CaptureServer();
  CaptureServer(const CaptureServer&) = delete;
  CaptureServer& operator=(const CaptureServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>/"
  std::string Url() const;
  std::vector<CapturedRequest> Requests() const;
  // Waits (at most ten seconds) until `count` requests have arrived, and answers them in the
  // order the client sent them: by connection, then in their order on it. A request the client
  // broke off is recorded when its connection's end is read, which can come after a request on
  // a later connection.
  std::vector<CapturedRequest> WaitForRequests(size_t count) const;
  int Connections() const { return connections_.load(); }
  // Drops the connection without an answer once this many body bytes of a request have come.
  void CloseAfterBodyBytes(uint64_t bytes) { closeAfter_ = bytes; }
  // Answers (and then closes) once this many body bytes of a request have come, without waiting
  // for the rest, as a server refusing an oversized body does; what still comes is read and
  // dropped until the client stops sending.
  void AnswerAfterBodyBytes(uint64_t bytes) { answerAfter_ = bytes; }
  // Stops reading a body once this many bytes of it have come, until Resume (or ten seconds),
  // as a slow line would; Paused tells when it has stopped.
  void PauseAfterBodyBytes(uint64_t bytes) { pauseAfter_ = bytes; }
  bool Paused() const { return paused_.load(); }
  void Resume();
  // True when a pause ended by Resume rather than by its ten seconds.
  bool Resumed() const;
  // Bytes read from every connection so far (request lines and headers included).
  uint64_t BytesRead() const { return bytesRead_.load(); }
  // Asks the system for a receive buffer of `bytes` on the connections accepted from now on;
  // answers the size the system granted (it may double the request), which bounds how much a
  // client can have delivered that this server has not read.
  int LimitReceiveBuffer(int bytes);
  // Waits until a held, dripping or flooding reply has ended (at most its ten seconds or
  // 256 MiB); true when it ended because the client went away. False at once when no such reply
  // was asked for.
  bool ClientLeftEndlessReply();

 private:
  void AcceptLoop();
  void Serve(int fd, int connection);
  bool ReadMore(int fd, std::string& buffer);
  // Sends the reply at its pace; false when the connection is to be closed.
  bool SendReply(int fd, const ServerReply& reply, bool close);
  bool SendEndlessReply(int fd, const ServerReply& reply, const std::string& head);

  Responder responder_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::atomic<uint64_t> closeAfter_{0};
  std::atomic<uint64_t> answerAfter_{0};
  std::atomic<uint64_t> pauseAfter_{0};
  std::atomic<bool> paused_{false};
  std::atomic<uint64_t> bytesRead_{0};
  bool clientLeft_ = false;
  int endlessReplies_ = 0;  // begun
  int endedReplies_ = 0;    // ended
  std::condition_variable replyEnded_;
  bool resumed_ = false;
  std::condition_variable resume_;
  std::thread acceptThread_;
  mutable std::mutex lock_;
  std::vector<CapturedRequest> requests_;
  mutable std::condition_variable requestArrived_;
  std::vector<std::thread> workers_;
  std::vector<int> openFds_;
};

// A port on 127.0.0.1 that nothing listens on (bound, then closed again).
int ClosedPort();

}  // namespace transfertest
