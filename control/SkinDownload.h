#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace control {

// The results of one skin download.
enum SkinDownloadResult : int {
  kSkinDownloadFailed = 0,    // dropped: no file, no record
  kSkinDownloadComplete = 1,  // the cache file is whole
  kSkinDownloadTryAgain = 2,  // stopped, or the length did not match: to be queued again
};

struct SkinDownload {
  int result = kSkinDownloadFailed;
  std::string path;             // the cache file
  uint32_t size = 0;            // its size in bytes when complete
  bool stopped = false;         // ended by the stop flag
  bool lengthMismatch = false;  // fewer or more bytes than the reply announced
};

// The internet session of one download thread: its own libcurl handles (the connection is kept
// between downloads), agent "Upload", proxies from the environment (http_proxy, https_proxy,
// no_proxy), TLS verified against the system's store, redirects not followed, every reply fetched
// from the server anew. Used by its thread only, except Wakeup.
class SkinSession {
 public:
  SkinSession();
  ~SkinSession();
  SkinSession(const SkinSession&) = delete;
  SkinSession& operator=(const SkinSession&) = delete;

  // Fetches `url` into its cache file (SkinCachePath, folders created). The reply is written in
  // pieces of at most 512 bytes under a scratch name beside the cache file, the stop flag tested
  // before each piece and while waiting for the server; only a whole reply is renamed to the
  // cache file's name, so a reader never sees part of one. A stop, a failure or a length mismatch
  // leaves no scratch file behind; a stop or a failure also removes an older cache file of the
  // URL, a length mismatch keeps it.
  SkinDownload Download(const std::string& url, const std::atomic<bool>& stop);

  // Interrupts a wait for the server, so a stop is seen at once (any thread).
  void Wakeup();

 private:
  void* multi_ = nullptr;
  void* easy_ = nullptr;
};

}  // namespace control
