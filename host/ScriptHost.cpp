/*
 * Runs a page script in a QJSEngine whose globals `upload` and `host` are built by a bootstrap
 * script over two bridge objects. `upload` forwards property reads, writes and method calls to the
 * page's current control, converting values with ToScript and FromScript. `host` gives the script
 * event handlers, queued box answers, waits, timers, screenshots, window-tree dumps and exit.
 * Control events come from the page through DeliverEvent, and events without a handler wait in
 * pendingEvents_ until host.on registers one. RequestExit stops the timers, interrupts the engine
 * and quits every nested wait, and events and handler calls are dropped from then on.
 */
#include "host/ScriptHost.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QFile>
#include <QPixmap>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/ModuleLoader.h"
#include "host/WidgetTree.h"

namespace host {
namespace {

// The name the host's own script code runs under; an error raised while it runs is placed at
// the page's statement that called it.
constexpr const char* kBootstrapName = "upload-host:bootstrap";

// The script objects over the two bridges: `host` takes variable arguments, `upload` is a
// Proxy so that every dispatch property works as a plain script property.
constexpr const char* kBootstrap = R"JS(
(function (hb, ub) {
  var host = {
    on: function (name, fn) { hb.on(String(name), fn); },
    answer: function () { hb.answer(Array.prototype.slice.call(arguments)); },
    messages: function () { return hb.messages(); },
    wait: function (ms) { hb.wait(Number(ms) || 0); },
    print: function () {
      hb.print(Array.prototype.slice.call(arguments).map(function (v) { return String(v); }).join(' '));
    },
    exit: function (code) { hb.exit(code === undefined ? 0 : Number(code)); },
    recreate: function () { hb.recreate(); },
    properties: function () { return hb.properties(); },
    screenshot: function (file) { return hb.screenshot(String(file)); },
    tree: function () { return hb.tree(); },
    every: function (ms, fn) { return hb.every(Number(ms) || 0, fn); },
    stop: function (timer) { hb.stop(Number(timer) || 0); },
    env: function (name) { return hb.env(String(name)); },
    click: function (text) { return hb.click(String(text)); },
    close: function () { hb.close(); }
  };
  var upload = new Proxy({}, {
    get: function (target, name) {
      if (typeof name !== 'string') return undefined;
      if (ub.isMethod(name)) {
        return function () { return ub.call(name, Array.prototype.slice.call(arguments)); };
      }
      return ub.get(name);
    },
    set: function (target, name, value) { ub.set(String(name), value); return true; },
    has: function (target, name) { return typeof name === 'string' && ub.has(name); }
  });
  return [host, upload];
})
)JS";

// Only ASCII letters are lowered, which is enough for matching event names regardless of case.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The name is resolved to a dispatch id, then the member list is searched for that id to learn its
// kind. The result is false when the name is unknown or its id is not listed.
bool FindMember(control::IDispatchObject& object, const QString& name, control::MemberInfo& found) {
  int32_t dispId = 0;
  if (object.GetIdOfName(name.toStdString(), dispId) != control::kSOk) return false;
  for (const control::MemberInfo& member : object.Members()) {
    if (member.dispId == dispId) {
      found = member;
      return true;
    }
  }
  return false;
}

}  // namespace

// --- upload -------------------------------------------------------------------------------

QJSValue CUploadBridge::get(const QString& name) {
  control::IDispatchObject* object = script_.page_.Dispatch();
  control::MemberInfo member;
  // Methods and unknown names read as undefined instead of throwing, so the Proxy treats them like
  // missing script properties.
  if (!object || !FindMember(*object, name, member) ||
      member.kind != control::MemberKind::Property) {
    return QJSValue(QJSValue::UndefinedValue);
  }
  control::Variant value;
  const control::HResult result = object->GetProperty(member.dispId, value);
  // A failed read throws a script error; the undefined returned afterwards is only a placeholder.
  if (result != control::kSOk) {
    script_.ThrowFailure(name, "the read failed", result);
    return QJSValue(QJSValue::UndefinedValue);
  }
  return script_.ToScript(value);
}

void CUploadBridge::set(const QString& name, const QJSValue& value) {
  control::IDispatchObject* object = script_.page_.Dispatch();
  if (!object) {
    script_.ThrowFailure(name, "there is no control", control::kEFail);
    return;
  }
  int32_t dispId = 0;
  // The member's kind is not checked here, and a failed name lookup throws with the lookup's own
  // result code.
  control::HResult result = object->GetIdOfName(name.toStdString(), dispId);
  if (result == control::kSOk) result = object->PutProperty(dispId, CScriptHost::FromScript(value));
  if (result != control::kSOk) script_.ThrowFailure(name, "the write was refused", result);
}

QJSValue CUploadBridge::call(const QString& name, const QJSValue& args) {
  control::IDispatchObject* object = script_.page_.Dispatch();
  control::MemberInfo member;
  if (!object || !FindMember(*object, name, member)) {
    script_.ThrowFailure(name, "no such method", control::kDispEUnknownName);
    return QJSValue(QJSValue::UndefinedValue);
  }
  std::vector<control::Variant> arguments;
  // `args` is the array that the bootstrap sliced from `arguments`.
  const int count = args.property(QStringLiteral("length")).toInt();
  for (int i = 0; i < count; ++i) {
    arguments.push_back(CScriptHost::FromScript(args.property(static_cast<quint32>(i))));
  }
  control::Variant result;
  // The caller's reference: the page may close while the call pumps.
  control::IUploadControlObject* owner = script_.page_.Object();
  // Dispatch() was non-null above, so Object() is non-null here too.
  owner->AddRef();
  const control::HResult code = object->Invoke(member.dispId, arguments, result);
  owner->Release();
  if (code != control::kSOk) {
    script_.ThrowFailure(name, "the call failed", code);
    return QJSValue(QJSValue::UndefinedValue);
  }
  return script_.ToScript(result);
}

bool CUploadBridge::isMethod(const QString& name) {
  control::IDispatchObject* object = script_.page_.Dispatch();
  control::MemberInfo member;
  return object && FindMember(*object, name, member) && member.kind == control::MemberKind::Method;
}

bool CUploadBridge::has(const QString& name) {
  control::IDispatchObject* object = script_.page_.Dispatch();
  control::MemberInfo member;
  return object && FindMember(*object, name, member);
}

// --- host ---------------------------------------------------------------------------------

void CHostBridge::on(const QString& name, const QJSValue& handler) {
  if (!handler.isCallable()) {
    script_.ThrowError(QJSValue::TypeError,
                       QStringLiteral("host.on: the handler for %1 is not a function").arg(name));
    return;
  }
  const std::string key = Lower(name.toStdString());
  // Handlers pile up per lower-cased name, so "StartInit" and "startinit" share one list.
  script_.handlers_[key].push_back(handler);
  // Events that fired before anyone listened go to the first handler for them.
  std::vector<std::pair<std::string, std::vector<control::Variant>>> waiting;
  auto& pending = script_.pendingEvents_;
  // Matching events are moved out before any handler runs, so a handler that registers more
  // handlers or triggers new events cannot disturb this loop. Waiting events are handed over in
  // the order they arrived.
  for (auto it = pending.begin(); it != pending.end();) {
    if (Lower(it->first) == key) {
      waiting.push_back(*it);
      it = pending.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& [eventName, args] : waiting) script_.CallHandler(handler, eventName, args);
}

void CHostBridge::answer(const QJSValue& answers) {
  const int count = answers.property(QStringLiteral("length")).toInt();
  // Each argument of host.answer is queued in order, with arrays as one list of paths. Example:
  // host.answer("Yes", ["/a", "/b"]) queues the answer "Yes", then the paths "/a" and "/b".
  for (int i = 0; i < count; ++i) {
    const QJSValue one = answers.property(static_cast<quint32>(i));
    if (one.isArray()) {
      std::vector<std::string> paths;
      const int pathCount = one.property(QStringLiteral("length")).toInt();
      for (int k = 0; k < pathCount; ++k) {
        paths.push_back(one.property(static_cast<quint32>(k)).toString().toStdString());
      }
      script_.dialogs_.QueuePaths(paths);
    } else {
      script_.dialogs_.QueueAnswer(one.toString().toStdString());
    }
  }
}

QJSValue CHostBridge::messages() {
  QJSValue list = script_.engine_.newArray();
  quint32 index = 0;
  for (const auto& shown : script_.dialogs_.Boxes()) {
    // Only boxes of kind "message" are listed; other dialog kinds are skipped.
    if (shown.kind != "message") continue;
    QJSValue box = script_.engine_.newObject();
    box.setProperty(QStringLiteral("text"), QString::fromStdString(shown.text));
    box.setProperty(QStringLiteral("caption"), QString::fromStdString(shown.caption));
    box.setProperty(QStringLiteral("style"), static_cast<double>(shown.style));
    list.setProperty(index++, box);
  }
  return list;
}

void CHostBridge::wait(int milliseconds) { script_.Wait(milliseconds); }

void CHostBridge::print(const QString& line) {
  // The line is flushed at once so it interleaves with the host's stderr output in the order
  // written.
  const QByteArray bytes = line.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  std::fflush(stdout);
}

void CHostBridge::exit(int code) { script_.RequestExit(code); }

void CHostBridge::recreate() {
  std::string note, error;
  if (!script_.page_.Recreate(note, error)) {
    script_.ThrowError(QJSValue::GenericError,
                       QStringLiteral("host.recreate: %1").arg(QString::fromStdString(error)));
    return;
  }
  // A workaround remark, such as a missing registration, goes to stderr and does not fail the
  // call.
  if (!note.empty()) std::fprintf(stderr, "upload-host: %s\n", note.c_str());
}

QString CHostBridge::properties() {
  // The page is shown without a modal loop, so scripts do not block on it. Its caption is logged
  // escaped and returned.
  const std::string caption = script_.page_.ShowPropertyPage(false);
  const std::string line = "page: caption=\"" + HostDialogService::Escape(caption) + "\"\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return QString::fromStdString(caption);
}

bool CHostBridge::screenshot(const QString& file) {
  if (script_.page_.Window().grab().save(file, "PNG")) return true;
  std::fprintf(stderr, "upload-host: cannot write the screenshot %s\n", file.toUtf8().constData());
  return false;
}

QString CHostBridge::tree() {
  QWidget* control = script_.page_.ControlWindow();
  if (!control) return {};
  char* text = nullptr;
  size_t length = 0;
  // open_memstream collects PrintWindowTree's output in memory. `text` and `length` are final only
  // after fclose, and the buffer is freed with free.
  std::FILE* out = open_memstream(&text, &length);
  if (!out) return {};
  PrintWindowTree(*control, out);
  std::fclose(out);
  const QString lines = QString::fromUtf8(text, static_cast<qsizetype>(length));
  std::free(text);
  return lines;
}

int CHostBridge::every(int milliseconds, const QJSValue& handler) {
  if (!handler.isCallable()) {
    // A non-callable handler throws and answers 0, a number no timer gets because numbering starts
    // at 1.
    script_.engine_.throwError(QJSValue::TypeError,
                               QStringLiteral("host.every: the handler is not a function"));
    return 0;
  }
  auto* timer = new QTimer(this);
  const int number = ++script_.lastTimer_;
  script_.timers_[number] = timer;
  QObject::connect(timer, &QTimer::timeout, this,
                   [this, handler] { script_.CallHandler(handler, "timer", {}); });
  // A non-positive interval becomes 1 ms.
  timer->start(milliseconds > 0 ? milliseconds : 1);
  return number;
}

void CHostBridge::stop(int timer) {
  const auto found = script_.timers_.find(timer);
  // Unknown numbers, including 0 and already stopped timers, are ignored.
  if (found == script_.timers_.end()) return;
  found->second->stop();
  // deleteLater, because stop may run from inside this timer's own timeout handler.
  found->second->deleteLater();
  script_.timers_.erase(found);
}

QString CHostBridge::env(const QString& name) {
  // Both the name and the value pass through the local 8-bit encoding.
  return QString::fromLocal8Bit(qgetenv(name.toLocal8Bit().constData()));
}

bool CHostBridge::click(const QString& text) {
  QWidget* control = script_.page_.ControlWindow();
  if (!control) return false;
  // The search covers all descendants of the control's window. The first visible, enabled button
  // whose text matches exactly is clicked.
  for (QAbstractButton* button : control->findChildren<QAbstractButton*>()) {
    if (button->isVisible() && button->isEnabled() && button->text() == text) {
      button->click();
      return true;
    }
  }
  return false;
}

void CHostBridge::close() { script_.page_.ClosePage(); }

// --- the script host ----------------------------------------------------------------------

CScriptHost::CScriptHost(CPageHost& page, HostDialogService& dialogs)
    : page_(page), dialogs_(dialogs), uploadBridge_(*this), hostBridge_(*this) {
  // The console extension gives scripts console.log and related functions.
  engine_.installExtensions(QJSEngine::ConsoleExtension);
  // The destructor clears this handler, so the page stops calling into a destroyed script host.
  page_.SetEventHandler([this](const std::string& name, const std::vector<control::Variant>& args) {
    DeliverEvent(name, args);
  });
}

CScriptHost::~CScriptHost() { page_.SetEventHandler(nullptr); }

int CScriptHost::Run(const std::string& file) {
  QFile source(QString::fromStdString(file));
  if (!source.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "upload-host: cannot read the script %s\n", file.c_str());
    return 2;
  }
  const QString program = QString::fromUtf8(source.readAll());
  // The bootstrap is evaluated as a function expression and called with the two bridges; it
  // answers [host, upload].
  QJSValue objects =
      engine_.evaluate(QString::fromLatin1(kBootstrap), QString::fromLatin1(kBootstrapName))
          .call({engine_.newQObject(&hostBridge_), engine_.newQObject(&uploadBridge_)});
  // The bridges belong to this object, not to the script engine's garbage collector.
  QJSEngine::setObjectOwnership(&hostBridge_, QJSEngine::CppOwnership);
  QJSEngine::setObjectOwnership(&uploadBridge_, QJSEngine::CppOwnership);
  engine_.globalObject().setProperty(QStringLiteral("host"), objects.property(0));
  engine_.globalObject().setProperty(QStringLiteral("upload"), objects.property(1));

  const QJSValue result = engine_.evaluate(program, QString::fromStdString(file));
  // An exit request wins over any result, including the error the interrupted engine answers.
  if (exitRequested_) return exitCode_;
  if (result.isError()) {
    std::fprintf(stderr, "upload-host: script error at %s:%d: %s\n", file.c_str(),
                 result.property(QStringLiteral("lineNumber")).toInt(),
                 result.toString().toUtf8().constData());
    return 1;
  }
  return 0;
}

void CScriptHost::DeliverEvent(const std::string& name, const std::vector<control::Variant>& args) {
  // Events that come after exit are dropped, not kept as pending.
  if (exitRequested_) return;
  const auto it = handlers_.find(Lower(name));
  if (it == handlers_.end() || it->second.empty()) {
    pendingEvents_.emplace_back(name, args);
    return;
  }
  const std::vector<QJSValue> handlers = it->second;  // a handler may register more
  for (const QJSValue& handler : handlers) CallHandler(handler, name, args);
}

void CScriptHost::CallHandler(QJSValue handler, const std::string& name,
                              const std::vector<control::Variant>& args) {
  if (exitRequested_) return;
  QJSValueList values;
  for (const control::Variant& arg : args) values.append(ToScript(arg));
  // A handler's error is only reported. Other handlers and the script keep running, and the
  // error's file URL is shown as a local path when it is one.
  const QJSValue result = handler.call(values);
  if (result.isError() && !exitRequested_) {
    const QUrl file(result.property(QStringLiteral("fileName")).toString());
    std::fprintf(stderr, "upload-host: error in the %s handler at %s:%d: %s\n", name.c_str(),
                 (file.isLocalFile() ? file.toLocalFile() : file.toString()).toUtf8().constData(),
                 result.property(QStringLiteral("lineNumber")).toInt(),
                 result.toString().toUtf8().constData());
  }
}

QJSValue CScriptHost::ToScript(const control::Variant& value) {
  // I2 and I4 become numbers, Bool becomes true for any nonzero value, and Empty becomes
  // undefined.
  switch (value.type) {
    case control::VarType::Bstr:
      return QJSValue(QString::fromStdString(value.text));
    case control::VarType::I2:
    case control::VarType::I4:
      return QJSValue(value.number);
    case control::VarType::Bool:
      return QJSValue(value.number != 0);
    case control::VarType::Empty:
      break;
  }
  return QJSValue(QJSValue::UndefinedValue);
}

control::Variant CScriptHost::FromScript(const QJSValue& value) {
  // isBool is checked before isNumber. Integral numbers within the int32 range become I4, so 3
  // becomes I4(3), while 2.5 and 1e10 go as text. null and undefined become Empty, and anything
  // else goes as its string form.
  if (value.isBool()) return control::Variant::Bool(value.toBool());
  if (value.isNumber()) {
    const double number = value.toNumber();
    if (std::isfinite(number) && number == std::trunc(number) && number >= -2147483648.0 &&
        number <= 2147483647.0) {
      return control::Variant::I4(static_cast<int32_t>(number));
    }
    // Fractions and large numbers go as their text; the property's conversion rounds or refuses.
    return control::Variant::Text(QString::number(number, 'g', 17).toStdString());
  }
  if (value.isUndefined() || value.isNull()) return control::Variant::Empty();
  return control::Variant::Text(value.toString().toStdString());
}

void CScriptHost::ThrowFailure(const QString& name, const char* what, control::HResult result) {
  // Example: a refused write of Foo throws "upload.Foo: the write was refused (0x...)" with the
  // code as FormatResult writes it.
  const QString code = QString::fromStdString(FormatResult(result));
  ThrowError(QJSValue::GenericError,
             QStringLiteral("upload.%1: %2 (%3)").arg(name, QString::fromLatin1(what), code));
}

void CScriptHost::ThrowError(QJSValue::ErrorType type, const QString& message) {
  // The error is made while the host's own script code is on top of the script stack, so the
  // engine places it there; its stack ("function@file:line" per frame, innermost first, files
  // as URLs) names the page's statement that called into the host, and the error is moved to
  // that.
  QJSValue error = engine_.newErrorObject(type, message);
  const QStringList frames =
      error.property(QStringLiteral("stack")).toString().split(QLatin1Char('\n'));
  const QString bootstrap = QString::fromLatin1(kBootstrapName);
  for (const QString& frame : frames) {
    const qsizetype at = frame.indexOf(QLatin1Char('@'));
    const qsizetype colon = frame.lastIndexOf(QLatin1Char(':'));
    if (at < 0 || colon <= at) continue;
    const QString file = frame.mid(at + 1, colon - at - 1);
    bool isNumber = false;
    const int line = frame.mid(colon + 1).toInt(&isNumber);
    if (!isNumber || file.endsWith(bootstrap)) continue;
    error.setProperty(QStringLiteral("fileName"), file);
    error.setProperty(QStringLiteral("lineNumber"), line);
    break;
  }
  engine_.throwError(error);
}

void CScriptHost::Wait(int milliseconds) {
  // Non-positive waits return at once. Otherwise a nested loop pumps events, so handlers and
  // timers run during the wait.
  if (exitRequested_ || milliseconds <= 0) return;
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  // waits_ is a stack of the nested loops, so RequestExit can quit every one of them.
  waits_.push_back(&loop);
  loop.exec();
  waits_.pop_back();
}

void CScriptHost::RequestExit(int code) {
  exitRequested_ = true;
  exitCode_ = code;
  // Timers are only stopped, not deleted; they stay children of the host bridge.
  for (const auto& [number, timer] : timers_) timer->stop();
  // Stops the script wherever it is, and every wait that is pumping.
  engine_.setInterrupted(true);
  for (QEventLoop* loop : waits_) loop->quit();
}

}  // namespace host
