#pragma once

#include <string>

#include "control/Dispatch.h"

namespace control {

// What self-registration writes into the registry store (HKEY_CLASSES_ROOT).
constexpr const char* kControlProgId = "UPLOAD.UploadCtrl.1";
constexpr const char* kPropPageProgId = "UPLOAD.UploadPropPage.1";
constexpr const char* kInstalledVersion = "1,1,2,5";
constexpr unsigned kControlMiscStatus = 0x20191;
// The platform's standard component categories for safe scripting and safe initialising.
constexpr const char* kCatidSafeForScripting = "{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
constexpr const char* kCatidSafeForInitializing = "{7DD95802-9882-11CF-9FA9-00AA006C42C4}";

// Registers the type library, the control and property page classes with `modulePath` as their
// server file, and the two component categories with the control's membership. Answers kSOk,
// or kSelfRegETypeLib / kSelfRegEClass for the step that failed.
HResult RegisterServer(const std::string& modulePath);
// Removes the type library, the two classes and the control's ProgID; the component categories
// and the control's membership in them stay. Answers kSOk, kSelfRegETypeLib when the type
// library is not registered or cannot be removed, kSelfRegEClass when a class cannot be removed.
HResult UnregisterServer();

// The class id of a ProgID as the registry store has it; empty when it is not registered.
std::string ClassIdOfProgId(const std::string& progId);

}  // namespace control
