/*
 * Checks ParseServiceOptions, which fills a ServiceOptions from command-line style arguments,
 * reports failures through an error string and reports a help request through a separate flag. The
 * first test reads the defaults from an empty list, then sets every option once, using both the
 * separate-value form and the "--name=value" form. The second test feeds one bad argument list per
 * case and expects false plus a message containing a given phrase. It then checks that "--help"
 * returns false as well, but sets help and leaves error empty.
 */
#include <gtest/gtest.h>

#include "service/ServiceOptions.h"

using namespace service;

TEST(ServiceOptions, DefaultsAndEveryOption) {
  ServiceOptions options;
  std::string error;
  bool help = false;
  ASSERT_TRUE(ParseServiceOptions({}, options, error, help));
  EXPECT_EQ(options.port, 12430);
  EXPECT_EQ(options.bind, "127.0.0.1");
  EXPECT_EQ(options.root, "./uploads");
  EXPECT_EQ(options.checkPath, "URI_Check");

  ASSERT_TRUE(ParseServiceOptions({"--port",    "8443",           "--bind=0.0.0.0",
                                   "--root",    "/srv/up",        "--quota",
                                   "1048576",   "--deny-ext",     "EXE, .bat,,cmd",
                                   "--skins",   "/srv/skins",     "--check-path",
                                   "/c",        "--tls-cert",     "c.pem",
                                   "--tls-key", "k.pem",          "--keep-alive",
                                   "5",         "--head-timeout", "3"},
                                  options, error, help))
      << error;
  EXPECT_EQ(options.port, 8443);
  EXPECT_EQ(options.bind, "0.0.0.0");
  EXPECT_EQ(options.root, "/srv/up");
  EXPECT_EQ(options.quota, 1048576u);
  // The deny list is lowercased, loses its leading dot and spaces, and drops empty entries between
  // commas, so "EXE, .bat,,cmd" becomes exe, bat, cmd.
  EXPECT_EQ(options.deniedExtensions, (std::vector<std::string>{"exe", "bat", "cmd"}));
  EXPECT_EQ(options.skins, "/srv/skins");
  EXPECT_EQ(options.checkPath, "/c");
  EXPECT_EQ(options.tlsCert, "c.pem");
  EXPECT_EQ(options.tlsKey, "k.pem");
  EXPECT_EQ(options.keepAliveSeconds, 5);
  EXPECT_EQ(options.headTimeoutSeconds, 3);
}

TEST(ServiceOptions, BadArgumentsAreReportedNotGuessed) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // Each case breaks a different rule: 70000 is above the largest TCP port, "12a" has trailing
  // text, "--port" lacks its value, a quota may not be negative, a certificate needs its key, and
  // the root may not be empty. Only a phrase within the message is matched.
  const Case cases[] = {
      {{"--port", "70000"}, "invalid port"},   {{"--port", "12a"}, "invalid port"},
      {{"--port"}, "missing value"},           {{"--quota", "-5"}, "invalid quota"},
      {{"--colour", "red"}, "unknown option"}, {{"--tls-cert", "c.pem"}, "together"},
      {{"--root", ""}, "empty upload root"},
  };
  for (const auto& c : cases) {
    ServiceOptions options;
    std::string error;
    bool help = false;
    EXPECT_FALSE(ParseServiceOptions(c.args, options, error, help)) << c.args[0];
    EXPECT_NE(error.find(c.error), std::string::npos) << c.args[0] << ": " << error;
  }
  ServiceOptions options;
  std::string error;
  bool help = false;
  // A help request also returns false, so the caller does not go on to start; the empty error is
  // what tells it apart from a bad argument.
  EXPECT_FALSE(ParseServiceOptions({"--help"}, options, error, help));
  EXPECT_TRUE(help);
  EXPECT_TRUE(error.empty());
}
