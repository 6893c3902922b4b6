#include "control/SkinDownload.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <mutex>

#include "control/SkinCache.h"
#include "transfer/CurlOptions.h"

namespace control {
namespace {

// The download is read and written in pieces of this size; the stop flag is tested before each.
constexpr size_t kReadPiece = 512;
// How long one wait for the server lasts before the loop looks at the stop flag again (a stop
// also wakes the wait at once).
constexpr int kPollMs = 200;
// The agent name: the module's file name without extension.
constexpr char kAgent[] = "Upload";

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the write callback works on.
struct Sink {
  std::FILE* file = nullptr;
  const std::atomic<bool>* stop = nullptr;
  uint64_t written = 0;
  bool writeFailed = false;
  bool stopped = false;
};

size_t WritePieces(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t total = size * count;
  for (size_t offset = 0; offset < total; offset += kReadPiece) {
    if (sink->stop->load()) {
      sink->stopped = true;
      return 0;
    }
    const size_t piece = std::min(kReadPiece, total - offset);
    if (std::fwrite(data + offset, 1, piece, sink->file) != piece) {
      sink->writeFailed = true;
      return 0;
    }
    sink->written += piece;
  }
  return total;
}

// A scratch name beside the cache file that no other thread or process uses.
std::string ScratchName(const std::string& cachePath) {
  static std::atomic<unsigned> counter{0};
  return cachePath + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

std::FILE* CreateScratch(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    return nullptr;
  }
  // Each piece goes to the file as it is written.
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

}  // namespace

SkinSession::SkinSession() {
  GlobalInit();
  multi_ = curl_multi_init();
  easy_ = curl_easy_init();
}

SkinSession::~SkinSession() {
  if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void SkinSession::Wakeup() {
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

SkinDownload SkinSession::Download(const std::string& url, const std::atomic<bool>& stop) {
  SkinDownload outcome;
  outcome.path = SkinCachePath(url, true);
  if (outcome.path.empty() || !multi_ || !easy_) return outcome;

  const std::string scratch = ScratchName(outcome.path);
  Sink sink;
  sink.stop = &stop;
  sink.file = CreateScratch(scratch);
  if (!sink.file) return outcome;

  auto* multi = static_cast<CURLM*>(multi_);
  auto* curl = static_cast<CURL*>(easy_);
  curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");
  transfer::SetGuardedRequestOptions(curl);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kAgent);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WritePieces);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

  CURLcode code = CURLE_FAILED_INIT;
  bool done = false;
  if (curl_multi_add_handle(multi, curl) == CURLM_OK) {
    while (!done) {
      int running = 0;
      if (curl_multi_perform(multi, &running) != CURLM_OK) break;
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE) {
          code = message->data.result;
          done = true;
        }
      }
      if (done) break;
      if (stop.load()) {
        sink.stopped = true;
        break;
      }
      curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    curl_multi_remove_handle(multi, curl);
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);

  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_off_t expected = -1;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
  const bool closed = std::fclose(sink.file) == 0;

  // A failed or stopped download also takes the old cache file away, as a fresh download would
  // have replaced it: a file the server no longer gives is not shown from the cache either.
  const auto discard = [&scratch, &outcome](int result) {
    std::remove(scratch.c_str());
    if (result == kSkinDownloadFailed || outcome.stopped) std::remove(outcome.path.c_str());
    outcome.result = result;
    return outcome;
  };
  if (sink.stopped) {
    outcome.stopped = true;
    return discard(kSkinDownloadTryAgain);
  }
  if (!done || sink.writeFailed || !closed) return discard(kSkinDownloadFailed);
  if (code != CURLE_OK && code != CURLE_PARTIAL_FILE) return discard(kSkinDownloadFailed);
  if (status >= 400) return discard(kSkinDownloadFailed);
  if (code == CURLE_PARTIAL_FILE ||
      (expected >= 0 && static_cast<uint64_t>(expected) != sink.written)) {
    outcome.lengthMismatch = true;
    return discard(kSkinDownloadTryAgain);
  }
  if (sink.written > std::numeric_limits<uint32_t>::max()) return discard(kSkinDownloadFailed);
  if (std::rename(scratch.c_str(), outcome.path.c_str()) != 0) {
    return discard(kSkinDownloadFailed);
  }
  outcome.size = static_cast<uint32_t>(sink.written);
  outcome.result = kSkinDownloadComplete;
  return outcome;
}

}  // namespace control
