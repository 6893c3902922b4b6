/*
 * Loads the control module with dlopen, finds its entry points, and creates objects through its
 * class factory. Registration runs only when the ProgID has no CLSID key under the classes root.
 * Load must succeed before EnsureRegistered or CreateObject, because both call the entry points
 * that Load found. The destructor calls the module's unload entry only when the module says it can
 * unload.
 */
#include "host/ModuleLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "control/Registration.h"
#include "platform/Registry.h"

namespace host {
namespace {

constexpr platform::RegistryRoot kRoot = platform::RegistryRoot::ClassesRoot;

}  // namespace

// The result is padded to eight hex digits, so 5 gives "0x00000005" (11 bytes with the
// terminator).
std::string FormatResult(control::HResult result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
  return text;
}

CModuleLoader::~CModuleLoader() {
  // All three must be present and DllCanUnloadNow must answer S_OK before the unload entry is
  // called.
  if (handle_ && canUnloadNow_ && unload_ && canUnloadNow_() == control::kSOk) unload_();
}

std::string CModuleLoader::DefaultModulePath() {
  char self[PATH_MAX];
  // readlink writes no terminator, so the returned length builds the string. One byte is held back
  // from the buffer. If readlink fails, the bare name is left for dlopen to search. For example,
  // /opt/x/upload-host gives /opt/x/Upload.so.
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "Upload.so";
  std::string path(self, static_cast<size_t>(length));
  const size_t slash = path.rfind('/');
  return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/Upload.so";
}

bool CModuleLoader::Load(const std::string& path, std::string& error) {
  // RTLD_NOW resolves every symbol now, so unresolved references fail here rather than at a later
  // call.
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* reason = ::dlerror();
    error = "cannot load " + path + ": " + (reason ? reason : "unknown error");
    return false;
  }
  // Every lookup runs, but only the first missing name is recorded. error must arrive empty, since
  // any text already in it makes Load answer false.
  auto lookup = [this, &error](const char* name) {
    void* symbol = ::dlsym(handle_, name);
    if (!symbol && error.empty()) error = std::string("the module has no entry point ") + name;
    return symbol;
  };
  registerServer_ = reinterpret_cast<control::DllRegisterServerFn>(lookup("DllRegisterServer"));
  canUnloadNow_ = reinterpret_cast<control::DllCanUnloadNowFn>(lookup("DllCanUnloadNow"));
  getClassObject_ = reinterpret_cast<control::DllGetClassObjectFn>(lookup("DllGetClassObject"));
  unload_ = reinterpret_cast<control::UploadModuleUnloadFn>(lookup("UploadModuleUnload"));
  setHostDialogs_ =
      reinterpret_cast<control::UploadSetHostDialogsFn>(lookup("UploadSetHostDialogs"));
  return error.empty();
}

control::HResult CModuleLoader::EnsureRegistered(const std::string& progId) {
  // An existing key counts as registered without checking its value, and DllRegisterServer is not
  // called.
  if (platform::Registry::KeyExists(kRoot, progId + "\\CLSID")) return control::kSOk;
  return registerServer_();
}

void* CModuleLoader::CreateObject(const std::string& progId, const control::Guid& fallback,
                                  const control::Guid& iid, std::string& note, std::string& error) {
  // On a missing or unparsable string the fallback is set again, and the note explains which class
  // id is used.
  control::Guid clsid = fallback;
  const auto text = platform::Registry::GetString(kRoot, progId + "\\CLSID", "");
  if (!text || !control::ParseGuid(*text, clsid)) {
    clsid = fallback;
    note = "no class registered for " + progId + "; using the module's own class id";
  }
  void* object = nullptr;
  // The factory is released whether CreateInstance succeeds or not. The returned object belongs to
  // the caller.
  control::HResult result = getClassObject_(&clsid, &control::kIidClassFactory, &object);
  if (result != control::kSOk || !object) {
    error = "no class factory for " + progId + " (" + FormatResult(result) + ")";
    return nullptr;
  }
  auto* factory = static_cast<control::IClassFactoryObject*>(object);
  // Cleared so that a CreateInstance that fails without writing leaves nullptr rather than the
  // factory pointer.
  object = nullptr;
  result = factory->CreateInstance(nullptr, iid, &object);
  factory->Release();
  if (result != control::kSOk || !object) {
    error = "no " + progId + " object could be created (" + FormatResult(result) + ")";
    return nullptr;
  }
  return object;
}

control::IUploadControlObject* CModuleLoader::CreateControl(const std::string& progId,
                                                            const control::Guid& fallback,
                                                            std::string& note, std::string& error) {
  return static_cast<control::IUploadControlObject*>(
      CreateObject(progId, fallback, control::kIidUploadControlObject, note, error));
}

control::IPropertyPageObject* CModuleLoader::CreatePropertyPage(std::string& note,
                                                                std::string& error) {
  return static_cast<control::IPropertyPageObject*>(
      CreateObject(control::kPropPageProgId, control::kClsidUploadPropPage,
                   control::kIidPropertyPageObject, note, error));
}

// Without the UploadSetHostDialogs entry this call does nothing.
void CModuleLoader::SetHostDialogs(const control::HostDialogs* dialogs) {
  if (setHostDialogs_) setHostDialogs_(dialogs);
}

// A module without DllCanUnloadNow is reported as able to unload.
control::HResult CModuleLoader::CanUnloadNow() const {
  return canUnloadNow_ ? canUnloadNow_() : control::kSOk;
}

}  // namespace host
