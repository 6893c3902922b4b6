// upload-host: the program that plays the web page. It loads Upload.so from its own folder,
// registers it when needed, creates the control by its ProgID with the page parameters and
// shows it; with --script it runs page script instead of waiting for the user; with --widgets
// it prints the control's window tree (after the script, if one is given) and ends.
#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <string>

#include "control/Registration.h"
#include "host/HostDialogService.h"
#include "host/HostOptions.h"
#include "host/ModuleLoader.h"
#include "host/PageHost.h"
#include "host/ScriptHost.h"
#include "host/WidgetTree.h"

namespace {

// The control's old-toolbar check runs 500 ms after creation; a screenshot waits past it.
constexpr int kSettleMs = 700;

void Complain(const std::string& text) {
  std::fprintf(stderr, "upload-host: %s\n", text.c_str());
  std::fflush(stderr);
}

void AboutBoxLine(void*, const char* caption, const char* text) {
  const std::string line = host::HostDialogService::DescribeAboutBox(caption, text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

bool SaveScreenshot(QWidget& window, const std::string& file) {
  if (window.grab().save(QString::fromStdString(file), "PNG")) return true;
  Complain("cannot write the screenshot " + file);
  return false;
}

// Prints the control's window tree to standard output; answers false when there is no control.
bool PrintControlTree(host::CPageHost& page) {
  // Lets the page lay itself out first, so every window stands where the user sees it.
  QCoreApplication::processEvents();
  QWidget* control = page.ControlWindow();
  if (!control) {
    Complain("there is no control whose windows could be printed");
    return false;
  }
  host::PrintWindowTree(*control, stdout);
  return true;
}

void Settle(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  host::HostOptions options;
  std::string error;
  if (!host::ParseHostOptions(argc, argv, options, error)) {
    Complain(error);
    std::fprintf(stderr, "%s\n", host::HostUsage());
    return 2;
  }
  const bool scripted = !options.script.empty();

  // Declared before the module so that it outlives every box the module shows.
  host::HostDialogService dialogs;
  host::CModuleLoader module;
  if (!module.Load(host::CModuleLoader::DefaultModulePath(), error)) {
    Complain(error);
    return 1;
  }
  const control::HostDialogs scriptDialogs{&dialogs, &AboutBoxLine, nullptr};
  module.SetHostDialogs(scripted ? &scriptDialogs : nullptr);

  const control::HResult registered = module.EnsureRegistered(control::kControlProgId);
  if (registered != control::kSOk) {
    Complain("registering the module failed (" + host::FormatResult(registered) + ")");
  }

  int exitCode = 0;
  {
    host::CPageHost page(module, options.params, options.width, options.height);
    std::optional<host::CScriptHost> script;
    if (scripted) script.emplace(page, dialogs);  // before the control: StartInit is kept

    std::string note;
    if (!page.CreateControl(note, error)) {
      Complain(error);
      return 1;
    }
    if (!note.empty()) Complain(note);
    page.Window().show();

    if (scripted) {
      exitCode = script->Run(options.script);
      if (options.widgets && !PrintControlTree(page)) exitCode = exitCode ? exitCode : 1;
      if (!options.screenshot.empty() && !SaveScreenshot(page.Window(), options.screenshot)) {
        exitCode = exitCode ? exitCode : 1;
      }
    } else if (options.widgets) {
      exitCode = PrintControlTree(page) ? 0 : 1;
      if (!options.screenshot.empty() && !SaveScreenshot(page.Window(), options.screenshot)) {
        exitCode = 1;
      }
    } else if (!options.screenshot.empty()) {
      Settle(kSettleMs);
      exitCode = SaveScreenshot(page.Window(), options.screenshot) ? 0 : 1;
    } else {
      page.InstallCommands();
      exitCode = app.exec();
    }
    page.DestroyControl();
  }
  module.SetHostDialogs(nullptr);
  return exitCode;
}
