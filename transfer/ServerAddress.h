#pragma once

#include <string>

namespace transfer {

// Where the transfer connects, read from the control's Server text.
struct ServerAddress {
  std::string scheme;  // the text before "://", "http" when there is none
  std::string host;    // up to the first ":" (or "/") of what follows the scheme
  int port = 80;       // the number after that ":"; 443 for "https", else 80, when there is none
  // True when the scheme is exactly "https": requests then go over TLS.
  bool Secure() const { return scheme == "https"; }
  // True when a connection can be attempted: a non-empty host name made only of letters,
  // digits, "-", "." and "_" (or non-ASCII bytes of an international name), and a port in
  // 1..65535. Anything else could smuggle credentials or a second host into the URL.
  bool Usable() const;
};

// Parses a Server text such as "https://upload.example:8443/path". A trailing path is not
// part of the host.
ServerAddress ParseServerAddress(const std::string& server);

// The request target for an object name: "/" followed by the name when the name does not
// already start with "/". Bytes that cannot stand in a request line (blanks, control
// characters, non-ASCII, '"', '#', '<', '>', '\\', '^', '`', '{', '|', '}') are percent-encoded;
// everything else, "%" and a query after "?" included, is sent as it is.
std::string RequestTarget(const std::string& objectName);

// The URL handed to the HTTP client for the object name on the address.
std::string RequestUrl(const ServerAddress& address, const std::string& objectName);

}  // namespace transfer
