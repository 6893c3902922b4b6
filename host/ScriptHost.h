#pragma once

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <map>
#include <string>
#include <vector>

#include "control/Dispatch.h"
#include "host/HostDialogService.h"
#include "host/PageHost.h"

class QEventLoop;
class QTimer;

namespace host {

class CScriptHost;

// `upload` in the page script: every dispatch property and method of the current control by
// name (a script Proxy forwards property reads and writes and method calls here).
class CUploadBridge : public QObject {
  Q_OBJECT

 public:
  explicit CUploadBridge(CScriptHost& script) : script_(script) {}

  // The property's value; undefined for a name the control does not know.
  Q_INVOKABLE QJSValue get(const QString& name);
  // Writes the property with the dispatch conversions; a refused write throws a script error
  // whose message carries the result code in hexadecimal.
  Q_INVOKABLE void set(const QString& name, const QJSValue& value);
  // Calls a method with the arguments in the array `args`.
  Q_INVOKABLE QJSValue call(const QString& name, const QJSValue& args);
  Q_INVOKABLE bool isMethod(const QString& name);
  Q_INVOKABLE bool has(const QString& name);

 private:
  CScriptHost& script_;
};

// `host` in the page script (wrapped by a small script object that takes variable arguments).
class CHostBridge : public QObject {
  Q_OBJECT

 public:
  explicit CHostBridge(CScriptHost& script) : script_(script) {}

  Q_INVOKABLE void on(const QString& name, const QJSValue& handler);
  Q_INVOKABLE void answer(const QJSValue& answers);
  Q_INVOKABLE QJSValue messages();
  Q_INVOKABLE void wait(int milliseconds);
  Q_INVOKABLE void print(const QString& line);
  Q_INVOKABLE void exit(int code);
  Q_INVOKABLE void recreate();
  Q_INVOKABLE QString properties();
  // Writes the page window as it is on screen (boxes of the control included) to a PNG file.
  Q_INVOKABLE bool screenshot(const QString& file);
  // The control's window tree as JSON lines (the lines of --widgets).
  Q_INVOKABLE QString tree();
  // Calls `handler` every `milliseconds` while events are handled (also while a control call
  // pumps, during a conversion or an upload); answers the timer's number for stop().
  Q_INVOKABLE int every(int milliseconds, const QJSValue& handler);
  Q_INVOKABLE void stop(int timer);
  // The value of an environment variable of the host, empty when it is not set.
  Q_INVOKABLE QString env(const QString& name);
  // Clicks the visible button of the control whose caption is `text`; false when none is shown.
  Q_INVOKABLE bool click(const QString& text);
  // Closes the page: the control's window is destroyed, even in the middle of a call.
  Q_INVOKABLE void close();

 private:
  CScriptHost& script_;
};

// Runs a page script against the page's control: the `upload` and `host` objects, event
// handlers, queued answers for boxes, waiting, printing and ending the host. UI thread only.
class CScriptHost {
 public:
  CScriptHost(CPageHost& page, HostDialogService& dialogs);
  ~CScriptHost();

  // Runs the script file; answers the host's exit code: the one given to host.exit(), 0 when
  // the script ends, 1 for an uncaught script error, 2 when the file cannot be read.
  int Run(const std::string& file);

  // Hands a control event to the handlers registered for it; an event nobody listens to yet is
  // kept and handed to the first handler registered for it (the control fires StartInit while
  // it is created, before the page's script has run).
  void DeliverEvent(const std::string& name, const std::vector<control::Variant>& args);

  QJSValue ToScript(const control::Variant& value);
  static control::Variant FromScript(const QJSValue& value);
  // Throws a script error "upload.NAME: what (0x...)".
  void ThrowFailure(const QString& name, const char* what, control::HResult result);
  // Throws a script error that names the page's line that called into the host.
  void ThrowError(QJSValue::ErrorType type, const QString& message);

 private:
  friend class CUploadBridge;
  friend class CHostBridge;

  void CallHandler(QJSValue handler, const std::string& name,
                   const std::vector<control::Variant>& args);
  void Wait(int milliseconds);
  void RequestExit(int code);

  CPageHost& page_;
  HostDialogService& dialogs_;
  QJSEngine engine_;
  CUploadBridge uploadBridge_;
  CHostBridge hostBridge_;
  std::map<std::string, std::vector<QJSValue>> handlers_;  // by lower-case event name
  std::vector<std::pair<std::string, std::vector<control::Variant>>> pendingEvents_;
  std::vector<QEventLoop*> waits_;
  std::map<int, QTimer*> timers_;  // by number; the timers are children of hostBridge_
  int lastTimer_ = 0;
  bool exitRequested_ = false;
  int exitCode_ = 0;
};

}  // namespace host
