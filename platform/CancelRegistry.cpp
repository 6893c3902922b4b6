#include "platform/CancelRegistry.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace platform {
namespace {

std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::string, std::string>& Entries() {
  static auto* entries = new std::map<std::string, std::string>();  // outlives static destructors
  return *entries;
}

}  // namespace

void SetCancelFlag(const std::string& key, int value) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  Entries()[key] = std::to_string(value);
}

int IsCancelled(const std::string& key) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  auto it = Entries().find(key);
  if (it == Entries().end()) return 0;
  return std::atoi(it->second.c_str());
}

void RemoveCancelKey(const std::string& key) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  Entries().erase(key);
}

void ClearCancelRegistry() {
  std::lock_guard<std::mutex> guard(RegistryLock());
  Entries().clear();
}

}  // namespace platform
