#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "service/ServiceOptions.h"

namespace service {

// The reference upload service: an HTTP/1.1 (or HTTPS) server that answers the control's check
// requests, stores its multipart uploads under the root (one folder per session) and serves the
// skin folder read-only at /skins/. GET /stats answers "connections=N" (connections that carried
// service traffic; a connection used only to read /stats is not counted) and "accepted=M" (all
// accepted TCP connections).
class UploadService {
 public:
  // Receives one finished log line (no line end) per request and per accepted connection;
  // called from the server's threads, one call at a time.
  using LogSink = std::function<void(const std::string& line)>;

  UploadService(ServiceOptions options, LogSink log);
  ~UploadService();  // stops the server
  UploadService(const UploadService&) = delete;
  UploadService& operator=(const UploadService&) = delete;

  // Prepares the root, binds and starts serving on a thread of its own. Answers false with a
  // reason in `error` (root not writable, certificate unreadable, address in use).
  bool Start(std::string& error);
  // Stops accepting and waits for open connections to finish: a request under way is served to
  // its end, an idle kept-alive connection is closed.
  void Stop();

  // Serves one already connected socket on the calling thread as a connection the server had
  // accepted, with the same bounds and handlers, and closes it. The service must be started.
  // Lets recorded or generated requests be fed in without a listener.
  void ServeConnection(int fd);

  // The port actually bound (the chosen one when the options asked for port 0).
  int Port() const;
  bool IsSecure() const;
  std::uint64_t ConnectionCount() const;
  std::uint64_t AcceptedCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace service
