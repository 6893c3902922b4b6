#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace service {

// Everything the reference upload service can be told on its command line.
struct ServiceOptions {
  int port = 12430;  // 0 picks a free port (tests)
  std::string bind = "127.0.0.1";
  std::string root = "./uploads";
  std::uint64_t quota = 0;                    // bytes per session folder; 0 means unlimited
  std::vector<std::string> deniedExtensions;  // lower case, without the dot
  std::string tlsCert;
  std::string tlsKey;
  std::string skins;                    // folder served read-only at /skins/; empty serves nothing
  std::string checkPath = "URI_Check";  // any request path ending in it is a check
  // How long an idle kept-alive connection is held open.
  int keepAliveSeconds = 10;
  // How long a request's head (request line and headers) may take to arrive whole; a client
  // that sends it slower loses the connection with 408.
  int headTimeoutSeconds = 10;
};

// Reads the arguments after the program name. Answers false with a one-line reason in `error`
// for an unknown option, a missing or malformed value, or a certificate without its key.
// `--help` answers false with an empty error and sets `helpRequested`.
bool ParseServiceOptions(const std::vector<std::string>& args, ServiceOptions& options,
                         std::string& error, bool& helpRequested);

// The usage text printed for --help and after an option error.
std::string ServiceUsage();

// "EXE, .Bat ,cmd" -> {"exe", "bat", "cmd"}; empty items are dropped.
std::vector<std::string> ParseExtensionList(const std::string& list);

}  // namespace service
