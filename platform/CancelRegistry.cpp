/*
 * Keeps the cancellation entries as decimal texts in one mutex-guarded map. An atomic generation
 * counts every write, so a reader can tell without taking the lock that nothing has changed.
 */
#include "platform/CancelRegistry.h"

#include <atomic>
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

std::atomic<uint64_t>& Generation() {
  static std::atomic<uint64_t> generation{0};
  return generation;
}

}  // namespace

void SetCancelFlag(const std::string& key, int value) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  // The value is stored as text and read back with atoi: a 1 is stored as "1" and reads as 1.
  Entries()[key] = std::to_string(value);
  // Every change bumps the generation, even erasing a key that is absent; this release pairs with
  // the acquire load in CancelRegistryGeneration.
  Generation().fetch_add(1, std::memory_order_release);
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
  Generation().fetch_add(1, std::memory_order_release);
}

void ClearCancelRegistry() {
  std::lock_guard<std::mutex> guard(RegistryLock());
  Entries().clear();
  Generation().fetch_add(1, std::memory_order_release);
}

uint64_t CancelRegistryGeneration() { return Generation().load(std::memory_order_acquire); }

}  // namespace platform
