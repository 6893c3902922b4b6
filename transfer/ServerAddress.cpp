/*
 * Turns a Server text into scheme, host and port, and turns an object name into a request target
 * and full URL. ParseServerAddress fills a ServerAddress, and Usable decides whether it is fit to
 * connect to.
 */
#include "transfer/ServerAddress.h"

#include <cstdio>

namespace transfer {

bool ServerAddress::Usable() const {
  if (host.empty() || port <= 0 || port > 65535) return false;
  for (unsigned char c : host) {
    // Bytes at or above 0x80 pass unchecked, so each byte of a multi-byte UTF-8 host name counts
    // as plain.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c >= 0x80;
    if (!plain) return false;
  }
  return true;
}

ServerAddress ParseServerAddress(const std::string& server) {
  ServerAddress address;
  std::string hostAndPort = server;
  const auto schemeEnd = server.find("://");
  if (schemeEnd == std::string::npos) {
    address.scheme = "http";
  } else {
    address.scheme = server.substr(0, schemeEnd);
    hostAndPort = server.substr(schemeEnd + 3);
  }
  // A trailing path ("http://host/", "https://host:8443/path") is no part of host or port.
  const auto slash = hostAndPort.find('/');
  if (slash != std::string::npos) hostAndPort.resize(slash);
  const auto colon = hostAndPort.find(':');
  // With no colon, substr(0, npos) keeps the whole text as host.
  address.host = hostAndPort.substr(0, colon);

  int port = 0;
  if (colon != std::string::npos &&
      std::sscanf(hostAndPort.c_str() + colon + 1, "%d", &port) == 1) {
    address.port = port;
  } else {
    address.port = address.Secure() ? 443 : 80;
  }
  return address;
}

std::string RequestTarget(const std::string& objectName) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string target;
  if (objectName.empty() || objectName.front() != '/') target = "/";
  for (unsigned char c : objectName) {
    const bool unsafe = c <= 0x20 || c >= 0x7F || c == '"' || c == '#' || c == '<' || c == '>' ||
                        c == '\\' || c == '^' || c == '`' || c == '{' || c == '|' || c == '}';
    if (unsafe) {
      target += '%';
      target += kHex[c >> 4];
      // High then low nibble: a blank (0x20) becomes "%20", byte 0xC3 becomes "%C3".
      target += kHex[c & 0x0F];
    } else {
      target += static_cast<char>(c);
    }
  }
  return target;
}

std::string RequestUrl(const ServerAddress& address, const std::string& objectName) {
  // Any scheme other than exactly "https" is written as "http".
  return std::string(address.Secure() ? "https" : "http") + "://" + address.host + ":" +
         std::to_string(address.port) + RequestTarget(objectName);
}

}  // namespace transfer
