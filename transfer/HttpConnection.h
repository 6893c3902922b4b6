#pragma once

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
  // Called repeatedly while the request is under way, also while the connection is too busy to
  // take more of the body; `sent` of `total` body bytes have gone out. Answers false to abort.
  virtual bool WhileSending(uint64_t sent, uint64_t total) = 0;
};

// How a POST ended.
struct HttpOutcome {
  enum class Kind {
    kReplied,     // a reply came: `status` holds its code (0 when it could not be read)
    kAborted,     // the body asked to abort
    kCannotOpen,  // the request could not be formed (malformed address)
    kFailed,      // the network or the server failed: `message` and `platformError` say how
  };
  Kind kind = Kind::kFailed;
  long status = 0;
  std::string message;    // German, for the user
  int platformError = 0;  // 12007 for a host name that could not be resolved, etc.
};

// Overrides for tests and special deployments; empty values keep the system's own settings
// (the system's CA store, the system resolver).
struct ConnectionOptions {
  std::string caFile;
  std::string dohUrl;
};

// One HTTP(S) client handle kept for the transfer object's life, so later requests reuse its
// connection. Proxies come from the environment (http_proxy, https_proxy, no_proxy); TLS peers
// are verified. Not thread-safe; not re-entrant (a body must not start a second request).
class HttpConnection {
 public:
  static constexpr long kUploadBufferSize = 512L * 1024;

  HttpConnection();
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  // Makes the client handle; false when the library cannot make one.
  bool Open(const ConnectionOptions& options);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }

  // Sends a POST of exactly `contentLength` body bytes pulled from `body` to `url`, with the
  // given header lines. Redirections are followed only when asked. When `reply` is given it
  // receives up to `replyLimit` bytes of the reply body; otherwise the reply is read and dropped.
  HttpOutcome Post(const std::string& url, const std::vector<std::string>& headers,
                   uint64_t contentLength, IRequestBody& body, bool followRedirects,
                   std::string* reply, size_t replyLimit = size_t{4} * 1024 * 1024);

 private:
  void* handle_ = nullptr;  // CURL*
  ConnectionOptions options_;
  char errorBuffer_[256] = {};
};

// The German message and the platform error number for a failed transfer (curl's code).
void DescribeFailure(int curlCode, std::string& message, int& platformError);

}  // namespace transfer
