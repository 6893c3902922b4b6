#include "transfer/HttpConnection.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace transfer {
namespace {

// What the client's callbacks of one POST work on.
struct PostContext {
  IRequestBody* body = nullptr;
  std::string* reply = nullptr;
  size_t replyLimit = 0;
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

int SendingProgress(void* user, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent) {
  auto* context = static_cast<PostContext*>(user);
  if (context->body->WhileSending(static_cast<uint64_t>(sent), static_cast<uint64_t>(total)))
    return 0;
  context->aborted = true;
  return 1;
}

size_t WriteReply(char* data, size_t size, size_t count, void* user) {
  auto* context = static_cast<PostContext*>(user);
  const size_t bytes = size * count;
  if (context->reply && context->reply->size() < context->replyLimit) {
    context->reply->append(data, std::min(bytes, context->replyLimit - context->reply->size()));
  }
  return bytes;
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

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
  options_ = options;
  handle_ = curl;
  return true;
}

void HttpConnection::Close() {
  if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
  handle_ = nullptr;
}

HttpOutcome HttpConnection::Post(const std::string& url, const std::vector<std::string>& headers,
                                 uint64_t contentLength, IRequestBody& body, bool followRedirects,
                                 std::string* reply, size_t replyLimit) {
  HttpOutcome outcome;
  CURL* curl = static_cast<CURL*>(handle_);
  if (!curl) {
    outcome.kind = HttpOutcome::Kind::kCannotOpen;
    return outcome;
  }
  // Options are set afresh for every request; the handle keeps its connection cache and so
  // reuses the server connection of the previous request.
  curl_easy_reset(curl);
  curl_slist* headerList = nullptr;
  for (const auto& header : headers) headerList = curl_slist_append(headerList, header.c_str());
  // Large bodies must go out at once, without waiting for an interim "100 Continue".
  headerList = curl_slist_append(headerList, "Expect:");

  PostContext context{&body, reply, replyLimit, false};
  if (reply) reply->clear();
  errorBuffer_[0] = '\0';

  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(contentLength));
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBody);
  curl_easy_setopt(curl, CURLOPT_READDATA, &context);
  curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, SeekBody);
  curl_easy_setopt(curl, CURLOPT_SEEKDATA, &context);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, SendingProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &context);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteReply);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &context);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
  curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferSize);
  curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  // A server that stops answering must not hold the user interface for ever.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 60L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 300L);
  if (!options_.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options_.caFile.c_str());
  if (!options_.dohUrl.empty()) curl_easy_setopt(curl, CURLOPT_DOH_URL, options_.dohUrl.c_str());

  const CURLcode code = curl_easy_perform(curl);
  curl_slist_free_all(headerList);

  if (context.aborted || code == CURLE_ABORTED_BY_CALLBACK) {
    outcome.kind = HttpOutcome::Kind::kAborted;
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
