#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Sandbox.h"

namespace transfertest {

// Runs a cpp-httplib server on 127.0.0.1 (a free port) in a thread for a test's life.
template <typename ServerType>
class LoopbackServer {
 public:
  template <typename... Args>
  explicit LoopbackServer(Args&&... args) : server_(std::forward<Args>(args)...) {}
  ~LoopbackServer() { Stop(); }

  ServerType& Server() { return server_; }
  void Start() {
    // Short waits, so a connection the client dropped does not hold up the server's stop.
    server_.set_read_timeout(1, 0);
    server_.set_keep_alive_timeout(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Stop() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }
  int Port() const { return port_; }

 private:
  ServerType server_;
  int port_ = 0;
  std::thread thread_;
};

// A self-signed certificate for 127.0.0.1, made with the openssl tool into `folder`.
struct TestCertificate {
  std::string certFile;
  std::string keyFile;
  bool ok = false;
};

inline TestCertificate MakeTestCertificate(const std::string& folder) {
  TestCertificate made{folder + "/cert.pem", folder + "/key.pem", false};
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
      "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
      made.keyFile + "' -out '" + made.certFile + "' >/dev/null 2>&1";
  made.ok = std::system(command.c_str()) == 0;
  return made;
}

// A DNS-over-HTTPS endpoint on loopback that answers every question with "no such name", so
// a test of an unresolvable host sends no query to any real resolver. The client reaches it
// only over TLS, so it needs the test's certificate (and the client must trust it).
class NxDomainResolver {
 public:
  explicit NxDomainResolver(const TestCertificate& certificate)
      : server_(certificate.certFile.c_str(), certificate.keyFile.c_str()) {
    server_.Server().Post("/dns-query",
                          [this](const httplib::Request& request, httplib::Response& response) {
                            std::string answer = request.body;
                            if (answer.size() >= 12) {
                              answer[2] = static_cast<char>(0x81);  // a response, recursion desired
                              answer[3] = static_cast<char>(0x83);  // recursion available, NXDOMAIN
                              for (int i = 6; i < 12; ++i)
                                answer[i] = 0;  // no answer, authority or extra records
                            }
                            {
                              std::lock_guard<std::mutex> guard(lock_);
                              ++queries_;
                            }
                            response.set_content(answer, "application/dns-message");
                          });
    server_.Start();
  }
  std::string Url() const {
    return "https://127.0.0.1:" + std::to_string(server_.Port()) + "/dns-query";
  }
  int Queries() {
    std::lock_guard<std::mutex> guard(lock_);
    return queries_;
  }

 private:
  LoopbackServer<httplib::SSLServer> server_;
  std::mutex lock_;
  int queries_ = 0;
};

// Sets environment variables for one test and restores them afterwards.
class ScopedEnvironment {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? old : "", old != nullptr});
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->present) {
        ::setenv(it->name.c_str(), it->value.c_str(), 1);
      } else {
        ::unsetenv(it->name.c_str());
      }
    }
  }

 private:
  struct Saved {
    std::string name, value;
    bool present;
  };
  std::vector<Saved> saved_;
};

}  // namespace transfertest
