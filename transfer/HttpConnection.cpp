#include "transfer/HttpConnection.h"

#include <curl/curl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "transfer/CurlOptions.h"

namespace transfer {
namespace {

// What the client's callbacks of one POST work on.
struct PostContext {
  IRequestBody* body = nullptr;
  std::string* reply = nullptr;
  uint64_t replyLimit = 0;
  uint64_t replyBytes = 0;
  bool replyTooLong = false;
  bool aborted = false;
};

size_t ReadBody(char* buffer, size_t size, size_t count, void* user) {
  auto* context = static_cast<PostContext*>(user);
  const size_t filled = context->body->Fill(buffer, size * count);
  if (filled == IRequestBody::kAbort) {
    context->aborted = true;
    return CURL_READFUNC_ABORT;
  }
  return filled;
}

// The client may want to send the body again (a reused connection that turned out to be dead);
// that is only possible while nothing of it has been produced, because producing it reports
// progress and reads files.
int SeekBody(void* user, curl_off_t offset, int origin) {
  auto* context = static_cast<PostContext*>(user);
  if (offset == 0 && origin == SEEK_SET && context->body->AtStart()) return CURL_SEEKFUNC_OK;
  return CURL_SEEKFUNC_CANTSEEK;
}

// A reply past the limit is refused as a whole: taking its first part as the reply would let a
// cut-off list of verdicts pass for a complete one.
size_t WriteReply(char* data, size_t size, size_t count, void* user) {
  auto* context = static_cast<PostContext*>(user);
  const size_t bytes = size * count;
  if (bytes > context->replyLimit - context->replyBytes) {
    context->replyTooLong = true;
    return 0;
  }
  context->replyBytes += bytes;
  if (context->reply) context->reply->append(data, bytes);
  return bytes;
}

// Body bytes the client has written to the connection's socket.
uint64_t BodyBytesWritten(CURL* curl) {
  curl_off_t written = 0;
  if (curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &written) != CURLE_OK || written < 0)
    return 0;
  return static_cast<uint64_t>(written);
}

// Body bytes that have left this machine: what the client has written to its sockets, less
// what the system still holds in their send queues (not sent, or sent and not acknowledged).
// What the client has read from the body but not yet written sits in its upload buffer and is
// not counted either. The socket buffers stay as the system sizes them, so a long link keeps its
// full speed; only the count is corrected.
uint64_t BodyBytesLeft(CURL* curl, const std::vector<int>& sockets) {
  const uint64_t written = BodyBytesWritten(curl);
  uint64_t held = 0;
  for (const int socket : sockets) {
    int queued = 0;
    if (::ioctl(socket, SIOCOUTQ, &queued) == 0 && queued > 0)
      held += static_cast<uint64_t>(queued);
  }
  return written > held ? written - held : 0;
}

// The client's connection sockets are noted when they are made and forgotten when they are
// closed (which these callbacks then do), so their send queues can be read while a request runs.
int NoteSocket(void* user, curl_socket_t socket, curlsocktype purpose) {
  auto* sockets = static_cast<std::vector<int>*>(user);
  if (purpose == CURLSOCKTYPE_IPCXN &&
      std::find(sockets->begin(), sockets->end(), socket) == sockets->end()) {
    sockets->push_back(socket);
  }
  return CURL_SOCKOPT_OK;
}

int CloseSocket(void* user, curl_socket_t socket) {
  auto* sockets = static_cast<std::vector<int>*>(user);
  sockets->erase(std::remove(sockets->begin(), sockets->end(), socket), sockets->end());
  return ::close(socket);
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Plural(long long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string ReplyTooLongText(uint64_t limit) {
  constexpr uint64_t kKiB = 1024;
  std::string size;
  if (limit >= kKiB * kKiB && limit % (kKiB * kKiB) == 0) {
    size = std::to_string(limit / (kKiB * kKiB)) + " MB";
  } else if (limit >= kKiB && limit % kKiB == 0) {
    size = std::to_string(limit / kKiB) + " KB";
  } else {
    size = Plural(static_cast<long long>(limit), "Byte", "Bytes");
  }
  return "Die Antwort des Servers ist länger als " + size +
         " und wurde nicht angenommen. Der Vorgang wurde abgebrochen.";
}

std::string ReplyTooSlowText(std::chrono::milliseconds limit) {
  const long long seconds = std::max<long long>(1, (limit.count() + 999) / 1000);
  const std::string span = seconds % 60 == 0 ? Plural(seconds / 60, "Minute", "Minuten")
                                             : Plural(seconds, "Sekunde", "Sekunden");
  return "Der Server hat seine Antwort nicht innerhalb von " + span +
         " beendet. Der Vorgang wurde abgebrochen.";
}

void DescribeFailure(int curlCode, std::string& message, int& platformError) {
  switch (curlCode) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      message = "Der Servername oder die Serveradresse konnte nicht aufgelöst werden.";
      platformError = 12007;
      return;
    case CURLE_COULDNT_CONNECT:
      message = "Es konnte keine Verbindung mit dem Server hergestellt werden.";
      platformError = 12029;
      return;
    case CURLE_OPERATION_TIMEDOUT:
      message = "Das Zeitlimit für den Vorgang wurde überschritten.";
      platformError = 12002;
      return;
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_FAIL_REWIND:
      message = "Die Verbindung mit dem Server wurde beendet.";
      platformError = 12030;
      return;
    case CURLE_RECV_ERROR:
      message = "Die Verbindung mit dem Server wurde zurückgesetzt.";
      platformError = 12031;
      return;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_TOO_MANY_REDIRECTS:
      message = "Die Serverantwort konnte nicht verarbeitet werden.";
      platformError = 12152;
      return;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_INITFAILED:
      message =
          "Es konnte keine sichere Verbindung mit dem Server hergestellt werden: "
          "das Zertifikat des Servers ist ungültig oder nicht vertrauenswürdig.";
      platformError = 12175;
      return;
    default:
      message = "Bei der Übertragung ist ein Fehler aufgetreten (" +
                std::string(curl_easy_strerror(static_cast<CURLcode>(curlCode))) + ").";
      platformError = 0;
      return;
  }
}

HttpConnection::HttpConnection() = default;

HttpConnection::~HttpConnection() { Close(); }

bool HttpConnection::Open(const ConnectionOptions& options) {
  if (handle_) return true;
  GlobalInit();
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  CURLM* multi = curl_multi_init();
  if (!multi) {
    curl_easy_cleanup(curl);
    return false;
  }
  options_ = options;
  handle_ = curl;
  multi_ = multi;
  return true;
}

void HttpConnection::Close() {
  // The multi handle holds the connection; it goes first, while the easy handle still exists.
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
  if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
  multi_ = nullptr;
  handle_ = nullptr;
}

HttpOutcome HttpConnection::Post(const std::string& url, const std::vector<std::string>& headers,
                                 uint64_t contentLength, IRequestBody& body, std::string* reply) {
  HttpOutcome outcome;
  CURL* curl = static_cast<CURL*>(handle_);
  CURLM* multi = static_cast<CURLM*>(multi_);
  if (!curl || !multi || busy_) {
    outcome.kind = HttpOutcome::Kind::kCannotOpen;
    return outcome;
  }
  // Options are set afresh for every request; the multi handle keeps its connection cache and
  // so reuses the server connection of the previous request.
  curl_easy_reset(curl);
  curl_slist* headerList = nullptr;
  for (const auto& header : headers) headerList = curl_slist_append(headerList, header.c_str());
  // Large bodies must go out at once, without waiting for an interim "100 Continue".
  headerList = curl_slist_append(headerList, "Expect:");

  PostContext context;
  context.body = &body;
  context.reply = reply;
  context.replyLimit = options_.replySizeLimit;
  if (reply) reply->clear();
  errorBuffer_[0] = '\0';

  SetGuardedRequestOptions(curl);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // HTTP/1.1, as the upload servers expect; it also keeps what has left the machine exact,
  // since no stream layer holds body bytes between the client's count and the socket.
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(contentLength));
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBody);
  curl_easy_setopt(curl, CURLOPT_READDATA, &context);
  curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, SeekBody);
  curl_easy_setopt(curl, CURLOPT_SEEKDATA, &context);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteReply);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &context);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
  curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferSize);
  curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, NoteSocket);
  curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &sockets_);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &sockets_);
  if (!options_.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options_.caFile.c_str());
  if (!options_.dohUrl.empty()) curl_easy_setopt(curl, CURLOPT_DOH_URL, options_.dohUrl.c_str());

  busy_ = true;
  curl_multi_add_handle(multi, curl);
  // The request is driven here rather than inside the library, so the body is asked back
  // (WhileSending) every few milliseconds whatever the network does: while the body goes out,
  // while the socket has no room, and while the reply is awaited and read.
  CURLcode code = CURLE_OK;
  bool finished = false;
  bool tooSlow = false;
  uint64_t left = 0;
  std::chrono::steady_clock::time_point replyStart{};
  bool replyClock = false;
  while (!finished) {
    int running = 0;
    const CURLMcode driven = curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
        code = message->data.result;
        finished = true;
      }
    }
    if (driven != CURLM_OK) {
      code = CURLE_OUT_OF_MEMORY;
      finished = true;
    }
    // What has left never shrinks: the send queue may still hold the request's header lines.
    left = std::max(left, std::min(BodyBytesLeft(curl, sockets_), contentLength));
    if (finished) {
      // The last report of a finished request; it cannot stop what is already over.
      if (!context.aborted) body.WhileSending(left, contentLength);
      break;
    }
    if (!context.aborted && !body.WhileSending(left, contentLength)) {
      context.aborted = true;
      break;
    }
    // The reply's time starts once every body byte has been written to the connection, or
    // when the reply begins, whichever comes first.
    const auto now = std::chrono::steady_clock::now();
    if (!replyClock) {
      long status = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      if (status != 0 || BodyBytesWritten(curl) >= contentLength) {
        replyClock = true;
        replyStart = now;
      }
    }
    if (replyClock && now - replyStart > options_.replyTimeLimit) {
      tooSlow = true;
      break;
    }
    curl_multi_poll(multi, nullptr, 0, static_cast<int>(kWaitSlice.count()), nullptr);
  }
  if (!finished) {
    // Removing an unfinished request closes its connection. What the system still holds of the
    // body is dropped rather than sent after the close: an aborted request must not reach the
    // server whole because its last bytes were already queued.
    const linger reset{1, 0};
    for (const int socket : sockets_) {
      ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
  }
  // A finished request's connection stays for reuse.
  curl_multi_remove_handle(multi, curl);
  busy_ = false;
  curl_slist_free_all(headerList);

  if (context.aborted || code == CURLE_ABORTED_BY_CALLBACK) {
    outcome.kind = HttpOutcome::Kind::kAborted;
  } else if (context.replyTooLong) {
    outcome.kind = HttpOutcome::Kind::kFailed;
    outcome.message = ReplyTooLongText(options_.replySizeLimit);
    outcome.platformError = 12152;
  } else if (tooSlow) {
    outcome.kind = HttpOutcome::Kind::kFailed;
    outcome.message = ReplyTooSlowText(options_.replyTimeLimit);
    outcome.platformError = 12002;
  } else if (code == CURLE_OK) {
    outcome.kind = HttpOutcome::Kind::kReplied;
    long status = 0;
    if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK)
      outcome.status = status;
  } else if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL) {
    outcome.kind = HttpOutcome::Kind::kCannotOpen;
  } else {
    outcome.kind = HttpOutcome::Kind::kFailed;
    DescribeFailure(code, outcome.message, outcome.platformError);
  }
  return outcome;
}

}  // namespace transfer
