// The service under hostile clients: heads that never end, clients that hold connections open
// without sending, and one client opening many connections.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/service/ServiceFixture.h"

using namespace servicetest;

namespace {

constexpr const char* kStatsRequest = "GET /stats HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

class ConnectionGuardTest : public ServiceFixture {
 protected:
  // A client from `from` asks for /stats and answers whether it was answered.
  bool StatsAnswered(const char* from) {
    const int fd = Connect(from);
    SendAll(fd, kStatsRequest);
    const std::string reply = ReadToEnd(fd);
    ::close(fd);
    return StartsWith(reply, "HTTP/1.1 200") && reply.find("accepted=") != std::string::npos;
  }
};

// A head with too many header lines, or too many bytes in a few long lines, is answered 431
// without being kept; a head inside the bounds is served.
TEST_F(ConnectionGuardTest, OversizedRequestHeadsAreRefusedWith431) {
  StartService();
  struct Case {
    const char* label;
    std::size_t lines;
    std::size_t lineLength;
    bool refused;
  };
  const Case cases[] = {
      {"many short header lines", 5000, 20, true},
      {"a few long header lines", 40, 8000, true},
      {"endless header stream", 200000, 40, true},
      {"a plain head within the bounds", 90, 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string head = "GET /stats HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
    for (std::size_t i = 0; i < c.lines; ++i) {
      head += "X-" + std::to_string(i) + ": " + std::string(c.lineLength, 'b') + "\r\n";
    }
    head += "\r\n";
    const int fd = Connect();
    // The service answers as soon as the head breaks its bounds and stops reading soon after,
    // so the rest of a long head may not get out; the answer is read all the same.
    std::thread sender([fd, &head] { SendAll(fd, head); });
    const std::string reply = ReadToEnd(fd);
    ::shutdown(fd, SHUT_RDWR);
    sender.join();
    ::close(fd);
    if (c.refused) {
      EXPECT_TRUE(StartsWith(reply, "HTTP/1.1 431")) << reply.substr(0, 200);
    } else {
      EXPECT_TRUE(StartsWith(reply, "HTTP/1.1 200")) << reply.substr(0, 200);
    }
  }
  EXPECT_TRUE(StatsAnswered("127.0.0.1"));
}

// Sixty-four connections that send half a head and then nothing, first all from one client,
// then each from a client of its own: the service still answers a further client. The one
// client gets no more than its share of connections (the rest are refused with 503 at once) and
// its half heads end with 408 once their time is up. (The head timeout stays long enough that
// no connection of the one client ends before all of them are open.)
TEST_F(ConnectionGuardTest, SlowClientsDoNotKeepOthersFromBeingAnswered) {
  StartService();
  constexpr int kSlowConnections = 64;
  constexpr int kShareOfOneClient = 16;
  for (const bool oneClient : {true, false}) {
    SCOPED_TRACE(oneClient ? "one client" : "many clients");
    std::vector<int> slow;
    for (int i = 0; i < kSlowConnections; ++i) {
      const std::string from = oneClient ? "127.0.0.3" : "127.0.1." + std::to_string(i + 1);
      const int fd = Connect(from.c_str());
      SendAll(fd, "GET /stats HTTP/1.1\r\nHost: x\r\n");
      slow.push_back(fd);
    }
    const bool answered = StatsAnswered("127.0.0.2");
    if (answered && oneClient) {
      int timedOut = 0;
      int refused = 0;
      for (const int fd : slow) {
        const std::string reply = ReadToEnd(fd);
        if (StartsWith(reply, "HTTP/1.1 408")) ++timedOut;
        if (StartsWith(reply, "HTTP/1.1 503")) ++refused;
      }
      EXPECT_EQ(timedOut, kShareOfOneClient);
      EXPECT_EQ(refused, kSlowConnections - kShareOfOneClient);
    }
    for (const int fd : slow) ::close(fd);
    ASSERT_TRUE(answered) << "a further client was not answered";
  }
}

// A head that drips in a byte at a time never completes in time: it is cut off with 408, while
// the drip would have kept the connection for as long as it went on.
TEST_F(ConnectionGuardTest, ADrippingHeadIsCutOff) {
  options.headTimeoutSeconds = 1;
  StartService();
  const int fd = Connect();
  std::atomic<bool> stop{false};
  std::thread drip([fd, &stop] {
    const std::string head = "GET /stats HTTP/1.1\r\nHost: x\r\n" + std::string(100000, 'x');
    for (std::size_t i = 0; i < head.size() && !stop; ++i) {
      if (::send(fd, &head[i], 1, MSG_NOSIGNAL) != 1) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  const std::string reply = ReadToEnd(fd);
  stop = true;
  drip.join();
  ::close(fd);
  EXPECT_TRUE(StartsWith(reply, "HTTP/1.1 408")) << reply;
}
