#pragma once

#include <string>

namespace bench {

// Uploads 3 MiB to a loopback server that reads 200 000 bytes per second and prints the rate the
// run leaves behind (what BPS then reads and the profile keeps) and its ratio to the server's
// pace. Answers false when the run failed.
bool SlowReaderRate(const std::string& folder);

// The check of `files` files of one byte each: the handling of a reply that refuses every
// second file, alone, and the whole check exchange with the upload service at `serviceUrl`
// (whose quota refuses about half of them). Answers false when a check failed.
bool CheckManyFiles(const std::string& folder, const std::string& serviceUrl, int files);

}  // namespace bench
