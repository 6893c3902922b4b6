#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace controltest {

// A loopback server for the skin downloads that the reference service does not play: a reply
// that stalls after its first bytes until the test releases it (GET /skins/slow/1.bmp), and one
// that announces more bytes than it sends for its first `shortReplies` requests and is whole
// after that (GET /skins/short/1.bmp). Counts the requests of each.
class SkinTestServer {
 public:
  static constexpr size_t kAnnounced = 100000;
  static constexpr size_t kFirstBytes = 2000;

  explicit SkinTestServer(std::string wholeFile) : whole_(std::move(wholeFile)) {
    server_.Get("/skins/slow/1.bmp", [this](const httplib::Request&, httplib::Response& res) {
      ++slowRequests;
      res.set_content_provider(kAnnounced, "image/bmp",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) {
                                   const std::string first(kFirstBytes, 'B');
                                   if (!sink.write(first.data(), first.size())) return false;
                                   return true;
                                 }
                                 // Stalls until released; a client that went away ends the reply.
                                 std::unique_lock<std::mutex> guard(lock_);
                                 while (!released_) {
                                   released_changed_.wait_for(guard, std::chrono::milliseconds(20));
                                   if (!sink.is_writable()) return false;
                                 }
                                 return false;
                               });
    });
    server_.Get("/skins/short/1.bmp", [this](const httplib::Request&, httplib::Response& res) {
      const int number = ++shortRequests;
      if (number > shortReplies.load()) {
        res.set_content(whole_, "image/bmp");
        return;
      }
      // The whole length is announced, half of it sent, then the connection ends.
      res.set_content_provider(whole_.size(), "image/bmp",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) sink.write(whole_.data(), whole_.size() / 2);
                                 return false;
                               });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ~SkinTestServer() {
    Release();
    server_.stop();
    thread_.join();
  }

  void Release() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      released_ = true;
    }
    released_changed_.notify_all();
  }

  int Port() const { return port_; }

  std::atomic<int> slowRequests{0};
  std::atomic<int> shortRequests{0};
  // How many of the short file's requests get the cut reply.
  std::atomic<int> shortReplies{1000};

 private:
  std::string whole_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable released_changed_;
  bool released_ = false;
};

}  // namespace controltest
