/*
 * Turns command-line words into a ServiceOptions. ParseServiceOptions walks the arguments, splits
 * "--name=value" forms and checks each name against the known options. It fills the caller's
 * struct in place, using ParseUnsigned for numbers and ParseExtensionList for the denied
 * extensions. A later occurrence of an option replaces an earlier one.
 */
#include "service/ServiceOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace service {

namespace {

// Accepts only plain decimal digits filling the whole text: "80x", " 80", "+80" and values past
// 2^64-1 all fail.
bool ParseUnsigned(const std::string& text, std::uint64_t& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

std::string Trim(const std::string& text) {
  // Only spaces and tabs count as padding.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<std::string> ParseExtensionList(const std::string& list) {
  std::vector<std::string> result;
  std::size_t start = 0;
  // The <= lets the text after the last comma be read too. An empty list yields one empty item,
  // which is dropped, so the result is empty.
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string item = Trim(list.substr(start, comma - start));
    while (!item.empty() && item.front() == '.') item.erase(item.begin());
    std::transform(item.begin(), item.end(), item.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!item.empty()) result.push_back(item);
    start = comma + 1;
  }
  return result;
}

std::string ServiceUsage() {
  return "usage: upload-service [options]\n"
         "  --port N          TCP port to listen on (default 12430; 0 picks a free one)\n"
         "  --bind ADDR       address to listen on (default 127.0.0.1)\n"
         "  --root DIR        folder that receives the uploads (default ./uploads)\n"
         "  --quota BYTES     space per session folder; the check refuses files that no\n"
         "                    longer fit (default 0: unlimited)\n"
         "  --deny-ext LIST   comma-separated extensions refused by check and upload\n"
         "  --check-path P    request paths ending in P are checks (default URI_Check)\n"
         "  --skins DIR       folder served read-only at /skins/\n"
         "  --keep-alive SEC  idle time before a kept-alive connection is closed (10)\n"
         "  --head-timeout SEC  time a request's head may take to arrive whole (10)\n"
         "  --tls-cert FILE   serve HTTPS with this certificate (PEM) ...\n"
         "  --tls-key FILE    ... and this private key (PEM)\n"
         "  --help            show this text\n";
}

bool ParseServiceOptions(const std::vector<std::string>& args, ServiceOptions& options,
                         std::string& error, bool& helpRequested) {
  helpRequested = false;
  error.clear();
  // Options are written as they are read, so a false answer can leave earlier arguments already
  // applied to the caller's struct.
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool hasValue = false;
    // Both "--port 80" and "--port=80" are accepted.
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasValue = true;
    }
    if (name == "--help" || name == "-h") {
      helpRequested = true;
      return false;
    }
    static const char* const kWithValue[] = {
        "--port",    "--bind",  "--root",       "--quota",      "--deny-ext",    "--tls-cert",
        "--tls-key", "--skins", "--check-path", "--keep-alive", "--head-timeout"};
    // Every option that passes this lookup takes a value, since --help has already returned.
    if (std::find_if(std::begin(kWithValue), std::end(kWithValue),
                     [&](const char* known) { return name == known; }) == std::end(kWithValue)) {
      error = "unknown option: " + args[i];
      return false;
    }
    if (!hasValue) {
      // The next word is taken as the value whatever it looks like, so "--root --port" sets the
      // root to "--port".
      if (i + 1 >= args.size()) {
        error = "missing value for " + name;
        return false;
      }
      value = args[++i];
    }
    if (name == "--port") {
      std::uint64_t port = 0;
      if (!ParseUnsigned(value, port) || port > 65535) {
        error = "invalid port: " + value;
        return false;
      }
      // Port 0 passes and asks the service to pick a free port.
      options.port = static_cast<int>(port);
    } else if (name == "--bind") {
      if (value.empty()) {
        error = "empty bind address";
        return false;
      }
      options.bind = value;
    } else if (name == "--root") {
      if (value.empty()) {
        error = "empty upload root";
        return false;
      }
      options.root = value;
    } else if (name == "--quota") {
      if (!ParseUnsigned(value, options.quota)) {
        error = "invalid quota: " + value;
        return false;
      }
    } else if (name == "--deny-ext") {
      // A repeated --deny-ext replaces the list rather than adding to it.
      options.deniedExtensions = ParseExtensionList(value);
    } else if (name == "--tls-cert") {
      options.tlsCert = value;
    } else if (name == "--tls-key") {
      options.tlsKey = value;
    } else if (name == "--skins") {
      options.skins = value;
    } else if (name == "--keep-alive") {
      std::uint64_t seconds = 0;
      // Seconds must lie between 1 and 3600.
      if (!ParseUnsigned(value, seconds) || seconds == 0 || seconds > 3600) {
        error = "invalid keep-alive seconds: " + value;
        return false;
      }
      options.keepAliveSeconds = static_cast<int>(seconds);
    } else if (name == "--head-timeout") {
      std::uint64_t seconds = 0;
      if (!ParseUnsigned(value, seconds) || seconds == 0 || seconds > 3600) {
        error = "invalid head timeout seconds: " + value;
        return false;
      }
      options.headTimeoutSeconds = static_cast<int>(seconds);
    } else if (name == "--check-path") {
      if (value.empty()) {
        error = "empty check path";
        return false;
      }
      options.checkPath = value;
    }
  }
  // Checked after all arguments, so the two may come in either order. An empty value counts as not
  // given.
  if (options.tlsCert.empty() != options.tlsKey.empty()) {
    error = "--tls-cert and --tls-key must be given together";
    return false;
  }
  return true;
}

}  // namespace service
