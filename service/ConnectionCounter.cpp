/*
 * Gives each accepted connection a number from a shared atomic counter. Its task then runs on a
 * pool worker with that number in a thread-local, so code on that thread can read the number and
 * mark the connection as used exactly once.
 */
#include "service/ConnectionCounter.h"

namespace service {

namespace {

struct ConnectionState {
  std::uint64_t id = 0;
  bool used = false;
};

thread_local ConnectionState currentConnection;

}  // namespace

ConnectionCounter::ConnectionCounter(std::size_t threads, std::atomic<std::uint64_t>& accepted,
                                     std::function<void(std::uint64_t)> onAccept)
    : pool_(threads), accepted_(accepted), onAccept_(std::move(onAccept)) {}

void ConnectionCounter::enqueue(std::function<void()> fn) {
  // The pre-increment never yields 0 until the counter wraps, so 0 stays the mark of a thread that
  // serves no connection.
  const std::uint64_t id = ++accepted_;
  if (onAccept_) onAccept_(id);
  pool_.enqueue([fn = std::move(fn), id] {
    currentConnection = ConnectionState{id, false};
    fn();
    // The state is reset so a pool thread reused for later tasks does not report this connection's
    // number.
    currentConnection = ConnectionState{};
  });
}

void ConnectionCounter::shutdown() { pool_.shutdown(); }

std::uint64_t ConnectionCounter::CurrentConnectionId() { return currentConnection.id; }

bool ConnectionCounter::MarkCurrentConnectionUsed() {
  // This answers false on threads that serve no connection, and on every call after the first for
  // the same connection.
  if (currentConnection.id == 0 || currentConnection.used) return false;
  currentConnection.used = true;
  return true;
}

}  // namespace service
