#pragma once

#include <curl/curl.h>

namespace transfer {

// The options every request of ours carries, whatever it fetches or sends: HTTP or HTTPS only,
// certificates verified, no redirect followed (a redirect could lead a body or a download
// elsewhere), no signals (the handles live on worker threads too), and a server that stops
// answering ends the request instead of holding it for ever (60 s to connect; less than one
// byte a second for 300 s).
inline void SetGuardedRequestOptions(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 60L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 300L);
}

}  // namespace transfer
