#pragma once

// The small binary interface between the Upload module (Upload.so) and the programs that load it
// with dlopen. Both sides are built by the same compiler against the same Qt and C++ library, so
// C++ classes with virtual functions cross the boundary; only the four entry points and the
// unload function are looked up by name (extern "C").
//
// How a host creates a control:
//   1. dlopen("Upload.so"), dlsym the entry points below.
//   2. If HKEY_CLASSES_ROOT\UPLOAD.UploadCtrl.1 is missing from the registry store, call
//      DllRegisterServer().
//   3. Read the class id from HKEY_CLASSES_ROOT\UPLOAD.UploadCtrl.1\CLSID (default value), parse
//      it with ParseGuid, call DllGetClassObject(clsid, kIidClassFactory, &factory).
//   4. factory->CreateInstance(kIidUploadControlObject, &object); factory->Release().
//   5. Use the object (IUploadControlObject); Release() it to destroy the control.
//   5a. UploadSetHostDialogs() routes the control's boxes to the host (script runs, tests).
//   6. When DllCanUnloadNow() answers kSOk, call UploadModuleUnload() and dlclose.
// Every object starts with a reference count of 1 for the caller that received it.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "control/Dispatch.h"
#include "control/Persistence.h"

class QWidget;

namespace platform {
class IDialogService;
}

namespace control {

// Result codes of the entry points and class factories.
constexpr HResult kSFalse = 1;
constexpr HResult kENoInterface = static_cast<HResult>(0x80004002u);
constexpr HResult kEPointer = static_cast<HResult>(0x80004003u);
constexpr HResult kEFail = static_cast<HResult>(0x80004005u);
constexpr HResult kEOutOfMemory = static_cast<HResult>(0x8007000Eu);
constexpr HResult kClassENoAggregation = static_cast<HResult>(0x80040110u);
constexpr HResult kClassEClassNotAvailable = static_cast<HResult>(0x80040111u);
constexpr HResult kSelfRegETypeLib = static_cast<HResult>(0x80040200u);
constexpr HResult kSelfRegEClass = static_cast<HResult>(0x80040201u);

// A 128-bit class or interface id.
struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};

  constexpr bool operator==(const Guid&) const = default;
};

// The registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38 characters, upper case).
inline std::string FormatGuid(const Guid& id) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(id.data1), id.data2, id.data3, id.data4[0], id.data4[1],
                id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
  return text;
}

// Parses the registry form (either case); answers false for anything else.
inline bool ParseGuid(std::string_view text, Guid& id) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  uint8_t bytes[16];
  size_t at = 1;
  for (int i = 0; i < 16; ++i) {
    if (at == 9 || at == 14 || at == 19 || at == 24) {
      if (text[at] != '-') return false;
      ++at;
    }
    int value = 0;
    for (int k = 0; k < 2; ++k) {
      const char c = text[at++];
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        return false;
      value = value * 16 + digit;
    }
    bytes[i] = static_cast<uint8_t>(value);
  }
  if (at != 37) return false;
  id.data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
             bytes[3];
  id.data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  id.data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) id.data4[i] = bytes[8 + i];
  return true;
}

// Class ids, interface ids and the type library id of the module.
constexpr Guid kClsidUploadCtrl = {
    0xE2C7257D, 0x0AE5, 0x4862, {0xB3, 0x52, 0x2A, 0x48, 0x27, 0x36, 0xF2, 0xA5}};
constexpr Guid kClsidUploadPropPage = {
    0x1F661EDF, 0x94C6, 0x4DA9, {0x96, 0x75, 0xCF, 0x6B, 0x28, 0xC3, 0x5E, 0xB5}};
constexpr Guid kLibidUploadLib = {
    0x8E35E280, 0x1E56, 0x4C56, {0x83, 0xA8, 0x6C, 0x00, 0x2E, 0xEA, 0xA9, 0x7C}};
constexpr Guid kDiidDUpload = {
    0xCC47FABE, 0x5CD4, 0x4933, {0xBB, 0x71, 0x4D, 0xE2, 0xB3, 0x13, 0x35, 0x16}};
constexpr Guid kDiidDUploadEvents = {
    0x28A22B2E, 0x6F6D, 0x4346, {0x89, 0x78, 0xA0, 0x30, 0x2E, 0x55, 0x89, 0x1E}};
constexpr Guid kIidUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr Guid kIidClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// Our interfaces of the objects below (the control's dispatch interface is _DUpload).
constexpr Guid kIidUploadControlObject = kDiidDUpload;
constexpr Guid kIidPropertyPageObject = {
    0x6E0B4C2A, 0x3D1F, 0x4B8E, {0x9A, 0x57, 0x21, 0xC4, 0x8F, 0x0D, 0x6B, 0x93}};

// Reference counting and interface lookup shared by every object of the module.
class IUnknownObject {
 public:
  virtual HResult QueryInterface(const Guid& iid, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  // Destroys the object when the count reaches 0; answers the new count.
  virtual uint32_t Release() = 0;

 protected:
  virtual ~IUnknownObject() = default;
};

// Creates objects of one class.
class IClassFactoryObject : public IUnknownObject {
 public:
  // `outer` must be nullptr (no aggregation). `object` receives the new object's `iid`.
  virtual HResult CreateInstance(IUnknownObject* outer, const Guid& iid, void** object) = 0;
  // Keeps the module loaded (DllCanUnloadNow answers kSFalse) while locked.
  virtual HResult LockServer(bool lock) = 0;
};

// The upload control as a host drives it. UI thread only.
class IUploadControlObject : public IUnknownObject {
 public:
  // Properties, methods and events by dispatch identifier or name; lives as long as the object.
  virtual IDispatchObject& Dispatch() = 0;
  // Loads the persisted properties from the page parameters (name -> text); values that are
  // missing or do not convert keep the current value. Call before CreateControlWindow.
  virtual HResult LoadFromPropertyBag(const PropertyBag& bag) = 0;
  // Creates the control's window as a child of `parent` (its panels are built, StartInit fires)
  // and answers it; the object keeps owning it. A second call answers the same window.
  virtual QWidget* CreateControlWindow(QWidget* parent) = 0;
  // Destroys the control's window as a closing page does: a run still on the stack unwinds
  // without touching it; the object lives until its last reference goes.
  virtual void DestroyControlWindow() = 0;
};

// The property page as a host shows it.
class IPropertyPageObject : public IUnknownObject {
 public:
  // Creates the page as a child of `parent`; the caller owns it (Qt parent ownership).
  virtual QWidget* CreatePage(QWidget* parent) = 0;
};

// What a host hands the module for the boxes and dialogs the control shows.
struct HostDialogs {
  // Every message box, file dialog and size dialog goes here (not owned; it must outlive its
  // installation). nullptr: the module's real Qt dialogs.
  platform::IDialogService* service = nullptr;
  // Called instead of showing the about box modally, with its caption and version line, by a
  // host that must never block. nullptr: the about box is shown modally.
  void (*aboutBox)(void* context, const char* caption, const char* text) = nullptr;
  void* context = nullptr;
};

}  // namespace control

// The module's entry points, looked up with dlsym.
extern "C" {
control::HResult DllRegisterServer();
control::HResult DllUnregisterServer();
// kSOk when no object and no server lock is alive, else kSFalse.
control::HResult DllCanUnloadNow();
control::HResult DllGetClassObject(const control::Guid* clsid, const control::Guid* iid,
                                   void** object);
// Shuts the module object down (preview workers, image library, fonts and brushes). Call after
// DllCanUnloadNow answered kSOk, before dlclose.
void UploadModuleUnload();
// Installs the host's dialogs (nullptr: the module's real Qt dialogs, modal about box).
void UploadSetHostDialogs(const control::HostDialogs* dialogs);
}

namespace control {
using DllRegisterServerFn = HResult (*)();
using DllUnregisterServerFn = HResult (*)();
using DllCanUnloadNowFn = HResult (*)();
using DllGetClassObjectFn = HResult (*)(const Guid*, const Guid*, void**);
using UploadModuleUnloadFn = void (*)();
using UploadSetHostDialogsFn = void (*)(const HostDialogs*);
}  // namespace control
