#pragma once

#include <QWidget>

#include "platform/WindowHandle.h"

namespace platform {

// Maps window handles to the live widgets that own them, so that messages posted by handle
// (platform::PostToWindow, from any thread) reach the widget on the UI thread as a
// PrivateMessageEvent, and are dropped once the window is gone.
class WindowRegistry {
 public:
  // Called by a window when it is created (UI thread). Also installs the registry's poster with
  // platform::SetWindowPoster the first time. The entry goes away by itself when the widget is
  // destroyed; Unregister may be called earlier (e.g. at the start of the window's destruction).
  static void Register(WindowHandle handle, QWidget* widget);
  static void Unregister(WindowHandle handle);

  // The live widget registered for `handle`, nullptr when there is none. UI thread only.
  static QWidget* Find(WindowHandle handle);

  // (Re)installs the registry's poster with platform::SetWindowPoster; Register does this once
  // on its own, tests call it after replacing the poster.
  static void InstallPoster();

  // Posts a private message to the window with that handle; any thread. Answers false when no
  // such window is registered (the message is dropped).
  static bool Post(WindowHandle handle, unsigned message, uintptr_t wParam, intptr_t lParam);
};

// Registers a window for the lifetime of this object.
class ScopedWindowRegistration {
 public:
  ScopedWindowRegistration(WindowHandle handle, QWidget* widget) : handle_(handle) {
    WindowRegistry::Register(handle, widget);
  }
  ~ScopedWindowRegistration() { WindowRegistry::Unregister(handle_); }
  ScopedWindowRegistration(const ScopedWindowRegistration&) = delete;
  ScopedWindowRegistration& operator=(const ScopedWindowRegistration&) = delete;

 private:
  WindowHandle handle_;
};

}  // namespace platform
