/*
 * Counts each address's open connections in one map, guarded by one mutex. Acquire adds one until
 * perClient_ is reached, and Release removes the entry when its count reaches zero, so the map
 * holds only addresses with open connections.
 */
#include "service/ClientLimiter.h"

namespace service {

bool ClientLimiter::Acquire(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = open_.find(address);
  if (it == open_.end()) {
    // With perClient_ 0, every address is refused.
    if (perClient_ == 0) return false;
    open_.emplace(address, 1);
    return true;
  }
  if (it->second >= perClient_) return false;
  ++it->second;
  return true;
}

void ClientLimiter::Release(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = open_.find(address);
  // Releasing an address that holds no count does nothing.
  if (it == open_.end()) return;
  if (--it->second == 0) open_.erase(it);
}

std::size_t ClientLimiter::OpenConnections(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = open_.find(address);
  return it == open_.end() ? 0 : it->second;
}

}  // namespace service
