#include "service/UploadService.h"

#include <httplib.h>

#include <atomic>
#include <charconv>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "service/CheckResponder.h"
#include "service/ConnectionCounter.h"
#include "service/ConnectionGuard.h"
#include "service/SkinFolder.h"
#include "service/UploadStore.h"

namespace service {

namespace {

// More workers than a handful of clients can hold with their per-client share of connections,
// so slow or idle connections of a few clients cannot keep others from being answered.
constexpr std::size_t kWorkerThreads = 128;
constexpr std::size_t kMaxConnectionsPerClient = 16;
// Requests per kept-alive connection: enough that a run of many one-file requests stays on one.
constexpr std::size_t kKeepAliveMaxRequests = 1000000;
// A request's head comes in one go from any real client; a head that trickles in holds a
// worker, so it gets little time (ServiceOptions::headTimeoutSeconds) and little room.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
constexpr std::size_t kMaxHeaderLines = 100;
// The control pumps messages between blocks and may show a question box mid-body; a short read
// timeout would cut such an upload off.
constexpr std::chrono::seconds kReadTimeout{300};
constexpr std::chrono::seconds kWriteTimeout{60};
constexpr std::size_t kMaxFieldBytes = 64 * 1024;
constexpr std::size_t kMaxCheckTextBytes = 16 * 1024 * 1024;
constexpr std::size_t kSkinReadBlock = 64 * 1024;
constexpr const char* kTextType = "text/plain; charset=utf-8";

// Body bytes of the request being served on this thread, for its log line.
thread_local std::uint64_t requestBodyBytes = 0;

// Request paths are URL-decoded and may hold any byte; the log shows control bytes escaped so
// one request stays one line.
std::string Printable(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f || c == '\\') {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::uint64_t AnnouncedLength(const httplib::Request& req, std::uint64_t fallback) {
  const std::string text = req.get_header_value("Content-Length");
  std::uint64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return (result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty())
             ? value
             : fallback;
}

// The control names its file parts "f0", "f1", ... or "uploadFile".
bool IsFilePartName(const std::string& name) {
  if (name == "uploadFile") return true;
  if (name.size() < 2 || name[0] != 'f') return false;
  return name.find_first_not_of("0123456789", 1) == std::string::npos;
}

void RefuseBody(const httplib::Request& req, httplib::Response& res,
                const httplib::ContentReader& reader, const std::string& text) {
  std::uint64_t seen = 0;
  if (!req.is_multipart_form_data()) {
    reader([&](const char*, std::size_t n) {
      seen += n;
      return true;
    });
  }
  requestBodyBytes = seen;
  res.status = 400;
  res.set_header("Connection", "close");
  res.set_content(text, kTextType);
}

}  // namespace

struct UploadService::Impl {
  Impl(ServiceOptions opts, LogSink sink)
      : options(std::move(opts)),
        log(std::move(sink)),
        store(options.root, options.quota, options.deniedExtensions),
        responder(store),
        skins(options.skins),
        guard(Limits(options), [this](int status, const std::string& reason) {
          Log("- - bytes=0 status=" + std::to_string(status) +
              " connection=" + std::to_string(ConnectionCounter::CurrentConnectionId()) + " " +
              reason.substr(0, reason.find('\n')));
        }) {}

  static ConnectionLimits Limits(const ServiceOptions& options) {
    ConnectionLimits limits;
    limits.headTimeout = std::chrono::seconds(options.headTimeoutSeconds);
    limits.idleTimeout = std::chrono::seconds(options.keepAliveSeconds);
    limits.readTimeout = kReadTimeout;
    limits.writeTimeout = kWriteTimeout;
    limits.maxHeadBytes = kMaxHeadBytes;
    limits.maxHeaderLines = kMaxHeaderLines;
    limits.maxRequestsPerConnection = kKeepAliveMaxRequests;
    limits.maxConnectionsPerClient = kMaxConnectionsPerClient;
    return limits;
  }

  void Log(const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex);
    if (log) log(line);
  }

  void Configure();
  void HandleCheck(const httplib::Request& req, httplib::Response& res,
                   const httplib::ContentReader& reader);
  void HandleUpload(const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader& reader);
  void HandleSkin(const httplib::Request& req, httplib::Response& res);

  ServiceOptions options;
  LogSink log;
  std::mutex logMutex;
  UploadStore store;
  CheckResponder responder;
  SkinFolder skins;
  ConnectionGuard guard;
  std::atomic<std::uint64_t> accepted{0};
  std::atomic<std::uint64_t> connections{0};
  std::unique_ptr<httplib::Server> server;
  std::function<void(int)> serveSocket;  // the server's own way of serving one connection
  std::thread thread;
  std::atomic<bool> listenEnded{false};
  int port = 0;
};

void UploadService::Impl::Configure() {
  server->new_task_queue = [this] {
    return new ConnectionCounter(kWorkerThreads, accepted, [this](std::uint64_t id) {
      Log("connection " + std::to_string(id) + " accepted");
    });
  };
  // The library's default also sets SO_REUSEPORT, which lets a second service bind the same
  // port and silently take half of the connections; a port in use must be a start-up error.
  server->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  server->set_tcp_nodelay(true);  // small replies must not wait for the client's delayed ACK
  // Timeouts, keep-alive and the bounds of a request's head are the connection guard's.

  server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
    requestBodyBytes = 0;
    if (req.path != "/stats" && ConnectionCounter::MarkCurrentConnectionUsed()) ++connections;
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    std::string line = req.method.empty() ? "-" : Printable(req.method);
    line += ' ';
    line += req.path.empty() ? "-" : Printable(req.path);
    line += " bytes=" + std::to_string(requestBodyBytes);
    line += " status=" + std::to_string(res.status);
    line += " connection=" + std::to_string(ConnectionCounter::CurrentConnectionId());
    requestBodyBytes = 0;
    Log(line);
  });

  server->Get("/stats", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content("connections=" + std::to_string(connections.load()) +
                        "\naccepted=" + std::to_string(accepted.load()) + "\n",
                    kTextType);
  });
  server->Get("/skins/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
    HandleSkin(req, res);
  });
  server->Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader& reader) {
    if (req.path == "/stats") {
      RefuseBody(req, res, reader, "");
      res.status = 405;
      return;
    }
    if (EndsWith(req.path, options.checkPath)) {
      HandleCheck(req, res, reader);
    } else {
      HandleUpload(req, res, reader);
    }
  });
}

void UploadService::Impl::HandleCheck(const httplib::Request& req, httplib::Response& res,
                                      const httplib::ContentReader& reader) {
  if (!req.is_multipart_form_data()) {
    RefuseBody(req, res, reader, "CHECK_RESULT 2;Die Prüfanfrage ist fehlerhaft.\r\n");
    return;
  }
  CheckForm form;
  std::string* target = nullptr;
  std::size_t limit = 0;
  bool checkTextTooLong = false;
  std::uint64_t payload = 0;
  const bool complete = reader(
      [&](const httplib::MultipartFormData& part) {
        target = nullptr;
        if (!part.filename.empty()) return true;  // a file has no place in a check
        if (part.name == "sid") {
          form.hasSid = true;
          target = &form.sid;
          limit = kMaxFieldBytes;
        } else if (part.name == "si") {
          form.hasSi = true;
          target = &form.si;
          limit = kMaxFieldBytes;
        } else if (part.name == "CHECK" || part.name == "checkReply") {
          form.hasCheckText = true;
          target = &form.checkText;
          limit = kMaxCheckTextBytes;
        }
        return true;
      },
      [&](const char* data, std::size_t size) {
        payload += size;
        if (target == nullptr) return true;
        if (target->size() + size > limit) {
          if (target == &form.checkText) checkTextTooLong = true;
          target->append(data, limit - target->size());
        } else {
          target->append(data, size);
        }
        return true;
      });
  requestBodyBytes = complete ? AnnouncedLength(req, payload) : payload;
  if (!complete) {
    res.status = 400;
    res.set_header("Connection", "close");
    res.set_content("CHECK_RESULT 2;Die Prüfanfrage ist unvollständig.\r\n", kTextType);
    return;
  }
  // A cut check text could end in half a line; the batch is then refused as malformed.
  if (checkTextTooLong) form.hasCheckText = false;
  res.status = 200;
  res.set_content(responder.Reply(form), kTextType);
}

void UploadService::Impl::HandleUpload(const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& reader) {
  if (!req.is_multipart_form_data()) {
    RefuseBody(req, res, reader, "UPLOAD_RESULT 2;multipart/form-data erwartet\r\n");
    return;
  }
  struct Result {
    std::string name;
    Verdict verdict;
  };
  std::vector<Result> results;
  std::string sid;
  std::string si;
  bool hasSid = false;
  bool hasSi = false;
  std::string fieldName;
  std::string fieldValue;
  bool inField = false;
  bool inFile = false;
  std::string fileName;
  std::unique_ptr<IncomingFile> file;
  Verdict refusal;
  std::uint64_t payload = 0;

  const auto session = [&] { return hasSid ? sid : (hasSi ? si : std::string()); };
  // The parser announces a part only after the previous one's closing boundary, so the previous
  // file is whole at that point.
  const auto finishPart = [&] {
    if (inFile) {
      const Verdict verdict = file ? file->Commit() : refusal;
      results.push_back({fileName, verdict});
      file.reset();
    } else if (inField) {
      if (fieldName == "sid") {
        sid = fieldValue;
        hasSid = true;
      } else if (fieldName == "si") {
        si = fieldValue;
        hasSi = true;
      }
    }
    inFile = false;
    inField = false;
  };

  const bool complete = reader(
      [&](const httplib::MultipartFormData& part) {
        finishPart();
        if (!part.filename.empty() || IsFilePartName(part.name)) {
          inFile = true;
          fileName = part.filename;
          file = store.Begin(session(), fileName, refusal);
        } else {
          inField = true;
          fieldName = part.name;
          fieldValue.clear();
        }
        return true;
      },
      [&](const char* data, std::size_t size) {
        payload += size;
        // A refused file's bytes are read and dropped so the connection stays in step.
        if (inFile && file && !file->Write(data, size)) {
          refusal = file->Commit();
          file.reset();
        } else if (inField && fieldValue.size() < kMaxFieldBytes) {
          fieldValue.append(data, std::min(size, kMaxFieldBytes - fieldValue.size()));
        }
        return true;
      });
  requestBodyBytes = complete ? AnnouncedLength(req, payload) : payload;
  if (!complete) {
    file.reset();  // the file cut short leaves only its temporary copy, which goes now
    res.status = 400;
    res.set_header("Connection", "close");
    res.set_content("UPLOAD_RESULT 2;Die Übertragung ist unvollständig.\r\n", kTextType);
    return;
  }
  finishPart();
  std::string reply;
  bool anyRefused = false;
  for (const auto& result : results) {
    anyRefused = anyRefused || result.verdict.code != kVerdictOk;
    reply += "UPLOAD_FILE_RESULT " + result.name + ";" + std::to_string(result.verdict.code) + ";" +
             result.verdict.text + "\r\n";
  }
  reply += anyRefused ? "UPLOAD_RESULT 1;Nicht alle Dateien wurden gespeichert.\r\n"
                      : "UPLOAD_RESULT 0;OK\r\n";
  res.status = 200;
  res.set_content(reply, kTextType);
}

void UploadService::Impl::HandleSkin(const httplib::Request& req, httplib::Response& res) {
  const std::filesystem::path file = skins.Resolve(req.matches[1].str());
  std::error_code ec;
  const std::uint64_t size = file.empty() ? 0 : std::filesystem::file_size(file, ec);
  auto stream = std::make_shared<std::ifstream>();
  if (!file.empty() && !ec) stream->open(file, std::ios::binary);
  if (file.empty() || ec || !*stream) {
    res.status = 404;
    res.set_content("not found\n", kTextType);
    return;
  }
  // The library cuts the ranges (bounded by the connection guard) out of the content.
  res.status = req.ranges.empty() || size == 0 ? 200 : 206;
  if (size == 0) {
    res.set_content("", SkinFolder::ContentType(file));
    return;
  }
  res.set_content_provider(
      static_cast<std::size_t>(size), SkinFolder::ContentType(file),
      [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        std::vector<char> block(std::min(length, kSkinReadBlock));
        stream->clear();
        stream->seekg(static_cast<std::streamoff>(offset));
        stream->read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = stream->gcount();
        // A file that shrank while being sent ends the connection rather than the length lie.
        if (got <= 0) return false;
        return sink.write(block.data(), static_cast<std::size_t>(got));
      });
}

// ---------------------------------------------------------------------------------------------

UploadService::UploadService(ServiceOptions options, LogSink log)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(log))) {}

UploadService::~UploadService() { Stop(); }

bool UploadService::Start(std::string& error) {
  Impl& d = *impl_;
  if (d.server) {
    error = "already started";
    return false;
  }
  if (!d.store.Prepare(error)) return false;
  if (!d.options.tlsCert.empty()) {
    auto secure = std::make_unique<GuardedServer<httplib::SSLServer>>(
        d.guard, d.options.tlsCert.c_str(), d.options.tlsKey.c_str());
    d.serveSocket = [server = secure.get()](int fd) { server->ServeSocket(fd); };
    d.server = std::move(secure);
  } else {
    auto plain = std::make_unique<GuardedServer<httplib::Server>>(d.guard);
    d.serveSocket = [server = plain.get()](int fd) { server->ServeSocket(fd); };
    d.server = std::move(plain);
  }
  if (!d.server->is_valid()) {
    error = "cannot load TLS certificate " + d.options.tlsCert + " or key " + d.options.tlsKey;
    d.server.reset();
    return false;
  }
  d.Configure();
  if (d.options.port == 0) {
    d.port = d.server->bind_to_any_port(d.options.bind);
  } else {
    d.port = d.server->bind_to_port(d.options.bind, d.options.port) ? d.options.port : -1;
  }
  if (d.port <= 0) {
    error = "cannot listen on " + d.options.bind + ":" + std::to_string(d.options.port);
    d.server.reset();
    return false;
  }
  d.listenEnded = false;
  d.thread = std::thread([&d] {
    d.server->listen_after_bind();
    d.listenEnded = true;
  });
  // stop() only takes effect once the loop runs; wait for it so Stop right after Start works.
  while (!d.server->is_running() && !d.listenEnded) std::this_thread::yield();
  return true;
}

void UploadService::Stop() {
  Impl& d = *impl_;
  if (!d.server) return;
  while (d.thread.joinable()) {
    d.server->stop();
    if (d.listenEnded || d.server->is_running()) {
      d.thread.join();
      break;
    }
    std::this_thread::yield();
  }
  d.server.reset();
}

void UploadService::ServeConnection(int fd) {
  if (!impl_->server || !impl_->serveSocket) {
    ::close(fd);
    return;
  }
  impl_->serveSocket(fd);
}

int UploadService::Port() const { return impl_->port; }

bool UploadService::IsSecure() const { return !impl_->options.tlsCert.empty(); }

std::uint64_t UploadService::ConnectionCount() const { return impl_->connections.load(); }

std::uint64_t UploadService::AcceptedCount() const { return impl_->accepted.load(); }

}  // namespace service
