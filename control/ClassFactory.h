#pragma once

#include "control/ComInterfaces.h"

namespace control {

// Hands out the class factory of the control (kClsidUploadCtrl) or of its property page
// (kClsidUploadPropPage) as `iid` (kIidClassFactory or kIidUnknown). kClassEClassNotAvailable
// for any other class, kENoInterface for any other interface, kEPointer without `object`.
HResult GetClassObject(const Guid& clsid, const Guid& iid, void** object);

// Objects of the module (factories, controls, pages) that are still referenced, plus the
// server locks taken through LockServer. The module may be unloaded when this is 0.
long LiveObjectCount();

// Connects the control's about-box and old-toolbar hooks to the module's dialogs. Idempotent.
void InstallControlHooks();

}  // namespace control
