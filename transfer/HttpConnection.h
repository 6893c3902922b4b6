#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace transfer {

// Where a request body comes from: the connection pulls it in pieces while the request is
// sent. Called on the thread that called Post, from inside it.
class IRequestBody {
 public:
  static constexpr size_t kAbort = static_cast<size_t>(-1);
  virtual ~IRequestBody() = default;
  // Fills up to `capacity` bytes; answers the count (0 at the end of the body) or kAbort to
  // abort the request.
  virtual size_t Fill(char* buffer, size_t capacity) = 0;
  // True while nothing has been handed out yet, so the body can be sent again from the start.
  virtual bool AtStart() const = 0;
  // Called again and again for as long as the request is under way: while the body goes out,
  // while the connection waits for room to send more, and while the reply is awaited and read
  // (at least every HttpConnection::kWaitSlice). `left` of `total` body bytes have left this
  // machine: handed over and no longer held in the client's buffer or the system's send queue.
  // Answers false to abort the request.
  virtual bool WhileSending(uint64_t left, uint64_t total) = 0;
};

// How a POST ended.
struct HttpOutcome {
  enum class Kind {
    kReplied,     // a reply came: `status` holds its code (0 when it could not be read)
    kAborted,     // the body asked to abort
    kCannotOpen,  // the request could not be formed (malformed address), or another request
                  // of this connection is still under way
    kFailed,      // the network or the server failed: `message` and `platformError` say how
  };
  Kind kind = Kind::kFailed;
  long status = 0;
  std::string message;    // German, for the user
  int platformError = 0;  // 12007 for a host name that could not be resolved, etc.
};

// How large a reply may grow, and how long it may take from the moment the whole body has been
// handed to the network to its last byte. A reply past either ends the request as failed.
inline constexpr uint64_t kReplySizeLimit = uint64_t{64} * 1024 * 1024;
inline constexpr std::chrono::seconds kReplyTimeLimit{300};

// Overrides for tests and special deployments; empty values keep the system's own settings
// (the system's CA store, the system resolver).
struct ConnectionOptions {
  std::string caFile;
  std::string dohUrl;
  uint64_t replySizeLimit = kReplySizeLimit;
  std::chrono::milliseconds replyTimeLimit = kReplyTimeLimit;
};

// One HTTP(S) client handle kept for the transfer object's life, so later requests reuse its
// connection. Proxies come from the environment (http_proxy, https_proxy, no_proxy); TLS peers
// are verified; redirections are never followed (every request carries a body, and a redirected
// POST would arrive as a GET without it: a 3xx status is the reply). Not thread-safe; one request
// at a time (a body that starts a second request on the same connection gets kCannotOpen).
class HttpConnection {
 public:
  static constexpr long kUploadBufferSize = 512L * 1024;
  // The longest the connection waits on the network before it calls the body's WhileSending.
  static constexpr std::chrono::milliseconds kWaitSlice{20};

  HttpConnection();
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  // Makes the client handle; false when the library cannot make one.
  bool Open(const ConnectionOptions& options);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }

  // Sends a POST of exactly `contentLength` body bytes pulled from `body` to `url`, with the
  // given header lines. When `reply` is given it receives the whole reply body; otherwise the
  // reply is read and dropped. Either way a reply past the options' size or time limit fails
  // the request (kFailed with a message that says so); a reply is never cut short silently.
  HttpOutcome Post(const std::string& url, const std::vector<std::string>& headers,
                   uint64_t contentLength, IRequestBody& body, std::string* reply);

 private:
  void* handle_ = nullptr;  // CURL*
  void* multi_ = nullptr;   // CURLM*: drives the handle and keeps its connection
  bool busy_ = false;
  std::vector<int> sockets_;  // the client's open connection sockets
  ConnectionOptions options_;
  char errorBuffer_[256] = {};
};

// The German message and the platform error number for a failed transfer (curl's code).
void DescribeFailure(int curlCode, std::string& message, int& platformError);

// The German messages for a reply past the size or the time limit.
std::string ReplyTooLongText(uint64_t limit);
std::string ReplyTooSlowText(std::chrono::milliseconds limit);

}  // namespace transfer
