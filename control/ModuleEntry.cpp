// The entry points of the Upload module (Upload.so), looked up by hosts with dlsym.
#include <dlfcn.h>

#include <QLabel>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>

#include "control/AboutBox.h"
#include "control/ClassFactory.h"
#include "control/ComInterfaces.h"
#include "control/Module.h"
#include "control/Registration.h"
#include "platform/DialogService.h"
#include "platform/qt/QtDialogService.h"

namespace {

// The module's own file, as registration records it for the classes and the type library.
std::string ModulePath() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) == 0 || !info.dli_fname) {
    return "Upload.so";
  }
  char resolved[PATH_MAX];
  if (::realpath(info.dli_fname, resolved)) return resolved;
  return info.dli_fname;
}

platform::QtDialogService& QtDialogs() {
  static platform::QtDialogService service;
  return service;
}

// Module start: the module object, the control's hooks, and real Qt dialogs unless a host has
// installed its own service already.
void StartModule() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::IDialogService* installed = platform::SetDialogService(nullptr);
    platform::SetDialogService(installed ? installed : &QtDialogs());
    control::InstallControlHooks();
  });
  control::CUploadModule& module = control::CUploadModule::Instance();
  QtDialogs().SetDialogIcon(control::ControlIcon());
  QtDialogs().SetDialogFont(module.NormalFont());
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) control::HResult DllRegisterServer() {
  return control::RegisterServer(ModulePath());
}

__attribute__((visibility("default"))) control::HResult DllUnregisterServer() {
  return control::UnregisterServer();
}

__attribute__((visibility("default"))) control::HResult DllCanUnloadNow() {
  return control::LiveObjectCount() == 0 ? control::kSOk : control::kSFalse;
}

__attribute__((visibility("default"))) control::HResult DllGetClassObject(
    const control::Guid* clsid, const control::Guid* iid, void** object) {
  if (!clsid || !iid) return control::kEPointer;
  StartModule();
  return control::GetClassObject(*clsid, *iid, object);
}

__attribute__((visibility("default"))) void UploadModuleUnload() {
  control::CUploadModule::Shutdown();
}

__attribute__((visibility("default"))) void UploadSetHostDialogs(
    const control::HostDialogs* dialogs) {
  platform::SetDialogService(dialogs && dialogs->service ? dialogs->service : &QtDialogs());
  if (dialogs && dialogs->aboutBox) {
    const control::HostDialogs copy = *dialogs;
    control::SetAboutBoxPresenter([copy](control::CAboutDlg& dialog) {
      const std::string caption = dialog.windowTitle().toStdString();
      const std::string text = dialog.VersionLabel()->text().toStdString();
      copy.aboutBox(copy.context, caption.c_str(), text.c_str());
    });
  } else {
    control::SetAboutBoxPresenter(nullptr);
  }
}

}  // extern "C"
