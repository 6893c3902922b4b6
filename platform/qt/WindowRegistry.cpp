#include "platform/qt/WindowRegistry.h"

#include <QCoreApplication>
#include <QPointer>
#include <mutex>
#include <unordered_map>

#include "platform/WindowMessages.h"
#include "platform/qt/PrivateMessageEvent.h"

namespace platform {
namespace {

struct Entry {
  QWidget* widget = nullptr;  // valid while the entry exists: removal happens before the
                              // widget's QObject part is freed, under the same lock as posting
  QPointer<QWidget> guard;
  QMetaObject::Connection onDestroyed;
};

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::unordered_map<WindowHandle, Entry>& Entries() {
  static auto* entries = new std::unordered_map<WindowHandle, Entry>();  // outlives statics
  return *entries;
}

void RemoveIf(WindowHandle handle, const QObject* widget) {
  std::lock_guard<std::mutex> guard(Lock());
  auto it = Entries().find(handle);
  if (it != Entries().end() && it->second.widget == widget) Entries().erase(it);
}

}  // namespace

void WindowRegistry::Register(WindowHandle handle, QWidget* widget) {
  static std::once_flag installed;
  std::call_once(installed, [] { InstallPoster(); });
  if (!handle || !widget) return;
  // The widget may be deleted without unregistering (a parent deleting its children); the entry
  // must go before the object is freed, or a worker could post to freed memory.
  QMetaObject::Connection onDestroyed = QObject::connect(
      widget, &QObject::destroyed, [handle](QObject* object) { RemoveIf(handle, object); });
  std::lock_guard<std::mutex> guard(Lock());
  Entry& entry = Entries()[handle];
  if (entry.onDestroyed) QObject::disconnect(entry.onDestroyed);
  entry = Entry{widget, QPointer<QWidget>(widget), onDestroyed};
}

void WindowRegistry::Unregister(WindowHandle handle) {
  QMetaObject::Connection onDestroyed;
  {
    std::lock_guard<std::mutex> guard(Lock());
    auto it = Entries().find(handle);
    if (it == Entries().end()) return;
    onDestroyed = it->second.onDestroyed;
    Entries().erase(it);
  }
  QObject::disconnect(onDestroyed);
}

QWidget* WindowRegistry::Find(WindowHandle handle) {
  std::lock_guard<std::mutex> guard(Lock());
  auto it = Entries().find(handle);
  return it == Entries().end() ? nullptr : it->second.guard.data();
}

void WindowRegistry::InstallPoster() {
  SetWindowPoster([](WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    return Post(window, message, wParam, lParam);
  });
}

bool WindowRegistry::Post(WindowHandle handle, unsigned message, uintptr_t wParam,
                          intptr_t lParam) {
  if (!handle || !QCoreApplication::instance()) return false;
  // Posting under the lock: the widget cannot finish its destruction meanwhile (its entry is
  // removed under this lock first), and Qt discards events still queued for a destroyed object.
  std::lock_guard<std::mutex> guard(Lock());
  auto it = Entries().find(handle);
  if (it == Entries().end() || !it->second.widget) return false;
  QCoreApplication::postEvent(it->second.widget, new PrivateMessageEvent(message, wParam, lParam));
  return true;
}

}  // namespace platform
