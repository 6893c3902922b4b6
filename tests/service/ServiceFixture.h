#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "service/UploadService.h"
#include "tests/support/Sandbox.h"

namespace servicetest {

// The control's multipart boundary and the pieces of its bodies, byte for byte, so the service
// is tested against what the control really sends.
inline const std::string kBoundary = "~~~~~~~~~~~~~~~~~~~~~~~~~~~13135263082950";
inline const std::string kContentType = "multipart/form-data; boundary=" + kBoundary;

inline std::string Delimiter() { return "--" + kBoundary + "\r\n"; }
inline std::string Closing() { return "--" + kBoundary + "--\r\n"; }

inline std::string FieldPart(const std::string& name, const std::string& value) {
  return Delimiter() + "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
         "\r\n";
}

inline std::string FilePartHeader(const std::string& partName, const std::string& fileName,
                                  const std::string& type = "application/octet-stream") {
  std::string header = Delimiter() + "Content-Disposition: form-data; name=\"" + partName + "\"";
  if (!fileName.empty()) header += "; filename=\"" + fileName + "\"";
  return header + "\r\nContent-Type: " + type + "\r\n\r\n";
}

struct UploadFile {
  std::string name;  // as the control sends it, "\\" between folder levels
  std::string bytes;
};

// A standard-control upload body: the sid part, then f0, f1, ... and the closing delimiter.
inline std::string UploadBody(const std::string& sid, const std::vector<UploadFile>& files) {
  std::string body = FieldPart("sid", sid);
  for (std::size_t i = 0; i < files.size(); ++i) {
    body += FilePartHeader("f" + std::to_string(i), files[i].name) + files[i].bytes + "\r\n";
  }
  return body + Closing();
}

// A check body: the session part(s), the check text part, the lines, the closing delimiter
// (the last line's own "\r\n" ends the text part).
inline std::string CheckBody(const std::string& sessionParts, const std::string& partName,
                             const std::string& lines) {
  return sessionParts + Delimiter() + "Content-Disposition: form-data; name=\"" + partName +
         "\"\r\nContent-Type: text/plain\r\n\r\n" + lines + Closing();
}

inline std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 engine(seed);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(engine() & 0xFF);
  return bytes;
}

// Log lines of a running service, with a wait for a line that holds a text.
class LogCollector {
 public:
  void Add(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
    changed_.notify_all();
  }
  // A guard against a hang, not a timing assertion: the line normally comes at once.
  bool WaitFor(const std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] {
      for (const auto& line : lines_)
        if (line.find(text) != std::string::npos) return true;
      return false;
    });
  }
  // The service logs a request after its reply has gone out, so a client can see the reply
  // before the line is there; waits (with the same guard) until `count` lines hold `text`.
  bool WaitForCount(const std::string& text, size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] {
      size_t found = 0;
      for (const auto& line : lines_)
        if (line.find(text) != std::string::npos) ++found;
      return found >= count;
    });
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// Runs the service in-process on a free loopback port with a fresh root and skin folder.
class ServiceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = testsupport::MakeTempFolder("service");
    options.port = 0;
    options.root = base_ + "/uploads";
    options.skins = base_ + "/skins";
    std::filesystem::create_directories(options.skins);
  }
  void TearDown() override { StopService(); }

  void StartService() {
    service_ = std::make_unique<service::UploadService>(
        options, [this](const std::string& line) { log.Add(line); });
    std::string error;
    ASSERT_TRUE(service_->Start(error)) << error;
  }
  void StopService() {
    if (service_) service_->Stop();
    service_.reset();
  }
  int Port() const { return service_->Port(); }
  service::UploadService& Service() { return *service_; }

  httplib::Result Post(httplib::Client& client, const std::string& path, const std::string& body) {
    return client.Post(path.c_str(), body, kContentType.c_str());
  }
  httplib::Result Post(const std::string& path, const std::string& body) {
    httplib::Client client("127.0.0.1", Port());
    return Post(client, path, body);
  }

  std::filesystem::path Root() const { return std::filesystem::path(options.root); }
  const std::string& Base() const { return base_; }

  // Every regular file below `folder`, relative to it, sorted.
  static std::vector<std::string> FilesBelow(const std::filesystem::path& folder) {
    return testsupport::FilesBelow(folder.string());
  }

  // Sends raw bytes on a fresh loopback connection; with `readReply` reads until the server
  // closes (send "Connection: close"; a half-closed socket would get no reply), else just closes
  // (a client that gives up mid-request).
  std::string SendRaw(const std::string& bytes, bool readReply) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(Port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    std::string reply;
    if (readReply) {
      char buffer[4096];
      ssize_t n;
      while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, n);
    }
    ::close(fd);
    return reply;
  }

  // A loopback connection to the service from the source address `from` (any 127.x.y.z names
  // this machine, so several clients can be played). Reads on it give up after a minute: a guard
  // against a hang, not a timing assertion.
  int Connect(const char* from = "127.0.0.1") {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_GE(fd, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof(source)), 0) << from;
    timeval guard{60, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof(guard));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(Port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    return fd;
  }
  static bool SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Everything the service sends until it closes (or the read guard gives up).
  static std::string ReadToEnd(int fd) {
    std::string reply;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, n);
    return reply;
  }

  service::ServiceOptions options;
  LogCollector log;

 private:
  std::string base_;
  std::unique_ptr<service::UploadService> service_;
};

}  // namespace servicetest
