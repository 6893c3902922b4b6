#pragma once

#include <string>

#include "control/ComInterfaces.h"

namespace host {

// The Upload module as the host loads it: dlopen of Upload.so next to the host program, its
// entry points, self-registration when the control's ProgID is missing, and creation of
// controls through the class factory found by ProgID.
class CModuleLoader {
 public:
  CModuleLoader() = default;
  CModuleLoader(const CModuleLoader&) = delete;
  CModuleLoader& operator=(const CModuleLoader&) = delete;
  // Shuts the module down when no object of it is alive any more. The library stays mapped:
  // Qt keeps type registrations that point into it until the process ends.
  ~CModuleLoader();

  // Loads `path`; answers false with `error` set when the file or an entry point is missing.
  bool Load(const std::string& path, std::string& error);
  // The default module file: Upload.so in the folder of the running program.
  static std::string DefaultModulePath();

  // Registers the module unless `progId` is already registered. Answers the registration's
  // result (kSOk when nothing had to be done).
  control::HResult EnsureRegistered(const std::string& progId);
  // Creates an object of the class registered for `progId`. When the registry store has no
  // usable class id for it, `fallback` is used and `note` says so. nullptr on failure, with
  // `error` set.
  control::IUploadControlObject* CreateControl(const std::string& progId,
                                               const control::Guid& fallback, std::string& note,
                                               std::string& error);
  // Creates the control's property page through the class registered for its ProgID.
  control::IPropertyPageObject* CreatePropertyPage(std::string& note, std::string& error);
  void SetHostDialogs(const control::HostDialogs* dialogs);
  control::HResult CanUnloadNow() const;

 private:
  void* handle_ = nullptr;
  control::DllRegisterServerFn registerServer_ = nullptr;
  control::DllCanUnloadNowFn canUnloadNow_ = nullptr;
  control::DllGetClassObjectFn getClassObject_ = nullptr;
  control::UploadModuleUnloadFn unload_ = nullptr;
  control::UploadSetHostDialogsFn setHostDialogs_ = nullptr;

  void* CreateObject(const std::string& progId, const control::Guid& fallback,
                     const control::Guid& iid, std::string& note, std::string& error);
};

// "0x800A017F" for a result code.
std::string FormatResult(control::HResult result);

}  // namespace host
