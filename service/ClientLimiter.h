#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace service {

// Counts the open connections of each client address, so that no one client can hold more
// than its share of the server's workers. Thread-safe.
class ClientLimiter {
 public:
  explicit ClientLimiter(std::size_t perClient) : perClient_(perClient) {}

  // Answers false when `address` already holds its share; otherwise counts one more connection,
  // which Release gives back.
  bool Acquire(const std::string& address);
  void Release(const std::string& address);
  std::size_t OpenConnections(const std::string& address);

 private:
  std::size_t perClient_;
  std::mutex mutex_;
  std::map<std::string, std::size_t> open_;
};

}  // namespace service
