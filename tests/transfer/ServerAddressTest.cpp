/*
 * Checks how a server text is split into scheme, host and port, when the result counts as secure
 * or usable, and how a request target and a full URL are built from a resource name.
 */
#include <gtest/gtest.h>

#include "transfer/ServerAddress.h"

namespace transfer {
namespace {

TEST(ServerAddressTest, SchemeHostAndPortFromServerText) {
  // Only the lowercase scheme "https" is secure and defaults to port 443; any other scheme,
  // "HTTPS" included, defaults to 80. A port is read the way "%d" reads it, so "  99x" gives 99
  // and "abc" leaves 80. An empty host, a host containing '@' or a port such as 70000 makes the
  // address unusable.
  struct {
    const char* server;
    const char* scheme;
    const char* host;
    int port;
    bool secure, usable;
  } const cases[] = {
      {"http://localhost:12430/", "http", "localhost", 12430, false, true},
      {"https://upload.example:8443/some/path", "https", "upload.example", 8443, true, true},
      {"https://upload.example/", "https", "upload.example", 443, true, true},
      {"HTTPS://upload.example/", "HTTPS", "upload.example", 80, false, true},  // exactly "https"
      {"upload.example:81", "http", "upload.example", 81, false, true},
      {"upload.example", "http", "upload.example", 80, false, true},
      {"http://upload.example:abc/", "http", "upload.example", 80, false, true},
      {"http://upload.example:  99x", "http", "upload.example", 99, false, true},  // as "%d" reads
      {"ftp://files.example:2121", "ftp", "files.example", 2121, false, true},
      {"http://:8080/", "http", "", 8080, false, false},
      {"http://user@evil.example:80/", "http", "user@evil.example", 80, false, false},
      {"http://upload.example:70000/", "http", "upload.example", 70000, false, false},
      {"", "http", "", 80, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    const ServerAddress address = ParseServerAddress(c.server);
    EXPECT_EQ(address.scheme, c.scheme);
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.port, c.port);
    EXPECT_EQ(address.Secure(), c.secure);
    EXPECT_EQ(address.Usable(), c.usable);
  }
}

TEST(ServerAddressTest, RequestTargetGetsOneLeadingSlash) {
  EXPECT_EQ(RequestTarget("transfer/upload/380"), "/transfer/upload/380");
  EXPECT_EQ(RequestTarget("/URI_Check"), "/URI_Check");
  EXPECT_EQ(RequestTarget(""), "/");
  // A name is sent as given, except what cannot stand in a request line.
  EXPECT_EQ(RequestTarget("up load/ä?x=1&y=%41#f"), "/up%20load/%C3%A4?x=1&y=%41%23f");
  // CR and LF are percent-encoded, so a name cannot start a new header line.
  EXPECT_EQ(RequestTarget("a\r\nHost: evil"), "/a%0D%0AHost:%20evil");
  EXPECT_EQ(RequestUrl(ParseServerAddress("https://h.example:8443/x"), "a/b"),
            "https://h.example:8443/a/b");
  // Any scheme other than https is rebuilt as http, with its port spelled out.
  EXPECT_EQ(RequestUrl(ParseServerAddress("ftp://h.example"), "/a"), "http://h.example:80/a");
}

}  // namespace
}  // namespace transfer
