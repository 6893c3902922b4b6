#pragma once

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace service {

// The server's task queue: every accepted TCP connection arrives here as one task, so counting
// the tasks counts the connections. Each task runs on a worker thread that then knows its
// connection's number (CurrentConnectionId) for the whole life of the connection.
class ConnectionCounter : public httplib::TaskQueue {
 public:
  // `onAccept` is called with the new connection's number, on the accepting thread.
  ConnectionCounter(std::size_t threads, std::atomic<std::uint64_t>& accepted,
                    std::function<void(std::uint64_t)> onAccept);

  void enqueue(std::function<void()> fn) override;
  void shutdown() override;

  // 0 on threads that do not serve a connection.
  static std::uint64_t CurrentConnectionId();
  // Marks the current connection as one that carried service traffic; answers true the first
  // time for each connection.
  static bool MarkCurrentConnectionUsed();

 private:
  httplib::ThreadPool pool_;
  std::atomic<std::uint64_t>& accepted_;
  std::function<void(std::uint64_t)> onAccept_;
};

}  // namespace service
