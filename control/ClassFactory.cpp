/*
 * Implements the module's class factories, the control object and the property-page object on top
 * of CRefCounted, which starts each reference count at 1 and adds each live object to
 * gLiveObjects. GetClassObject installs the control hooks once and answers a new factory per call.
 * CreateInstance then answers a new object already holding the caller's reference. LiveObjectCount
 * reports live objects plus server locks, the figure a module unload check needs.
 */
#include "control/ClassFactory.h"

#include <QPointer>
#include <atomic>
#include <mutex>
#include <new>

#include "control/AboutBox.h"
#include "control/OldToolbar.h"
#include "control/PropertyPage.h"
#include "control/UploadCtrl.h"

namespace control {
namespace {

// Constructed but not yet destroyed objects of every kind, plus LockServer locks.
std::atomic<long> gLiveObjects{0};

// Reference counting shared by the module's objects; each live object keeps the module loaded.
template <typename Interface>
class CRefCounted : public Interface {
 public:
  CRefCounted() { ++gLiveObjects; }
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override {
    const uint32_t left = --references_;
    // Objects must come from new: the last Release deletes them, and the protected destructors
    // stop deletion or stack use from outside.
    if (left == 0) delete this;
    return left;
  }

 protected:
  ~CRefCounted() override { --gLiveObjects; }

  // Answers the object itself for kIidUnknown and `own`, else kENoInterface.
  HResult Query(const Guid& iid, const Guid& own, void** object) {
    if (!object) return kEPointer;
    *object = nullptr;
    // On refusal *object stays nullptr.
    if (iid != kIidUnknown && iid != own) return kENoInterface;
    // The caller receives a new reference, so the count grows before the pointer is handed out.
    AddRef();
    *object = static_cast<Interface*>(this);
    return kSOk;
  }

 private:
  // Starts at 1 for whoever created the object.
  std::atomic<uint32_t> references_{1};
};

// One control as a host holds it. Releasing the last reference destroys the window and the
// control (its user settings are written then).
class CUploadCtrlObject final : public CRefCounted<IUploadControlObject> {
 public:
  // Only the control is created here; its window waits for CreateControlWindow.
  CUploadCtrlObject() : control_(new CUploadCtrl()) {}

  HResult QueryInterface(const Guid& iid, void** object) override {
    return Query(iid, kIidUploadControlObject, object);
  }
  IDispatchObject& Dispatch() override { return *control_; }
  HResult LoadFromPropertyBag(const PropertyBag& bag) override {
    if (!control_) return kEFail;
    control_->LoadFromBag(bag);
    return kSOk;
  }
  QWidget* CreateControlWindow(QWidget* parent) override {
    if (!control_) return nullptr;
    // The HasWindow check makes a second call answer the same widget.
    if (!control_->HasWindow()) control_->Create(parent);
    return control_;
  }
  void DestroyControlWindow() override {
    if (control_) control_->DestroyWindow();
  }

 private:
  ~CUploadCtrlObject() override {
    // The host's window may have taken the control down with it already.
    if (control_) {
      control_->DestroyWindow();
      // QPointer does not own the control, so it is deleted explicitly.
      delete control_.data();
    }
  }

  // Becomes nullptr when the Qt object is deleted elsewhere, e.g. by a parent window, which the
  // null checks above rely on.
  QPointer<CUploadCtrl> control_;
};

class CPropPageObject final : public CRefCounted<IPropertyPageObject> {
 public:
  HResult QueryInterface(const Guid& iid, void** object) override {
    return Query(iid, kIidPropertyPageObject, object);
  }
  // The new page belongs to `parent` through Qt ownership.
  QWidget* CreatePage(QWidget* parent) override { return new CUploadPropPage(parent); }

 private:
  ~CPropPageObject() override = default;
};

template <typename Object, typename Interface>
class CClassFactory final : public CRefCounted<IClassFactoryObject> {
 public:
  // The one interface besides kIidUnknown that CreateInstance accepts.
  explicit CClassFactory(const Guid& objectIid) : objectIid_(objectIid) {}

  HResult QueryInterface(const Guid& iid, void** object) override {
    return Query(iid, kIidClassFactory, object);
  }
  HResult CreateInstance(IUnknownObject* outer, const Guid& iid, void** object) override {
    if (!object) return kEPointer;
    *object = nullptr;
    // Aggregation is refused before anything is allocated.
    if (outer) return kClassENoAggregation;
    if (iid != kIidUnknown && iid != objectIid_) return kENoInterface;
    // nothrow new turns an allocation failure into kEOutOfMemory instead of an exception crossing
    // the module boundary.
    Object* created = new (std::nothrow) Object();
    if (!created) return kEOutOfMemory;
    *object = static_cast<Interface*>(created);
    return kSOk;
  }
  // Unlocks never take gLiveObjects below 0.
  HResult LockServer(bool lock) override {
    if (lock) {
      ++gLiveObjects;
    } else if (gLiveObjects.load() > 0) {
      --gLiveObjects;
    }
    return kSOk;
  }

 private:
  ~CClassFactory() override = default;
  Guid objectIid_;
};

}  // namespace

// Each call allocates a fresh factory with count 1, which the caller must Release.
HResult GetClassObject(const Guid& clsid, const Guid& iid, void** object) {
  if (!object) return kEPointer;
  *object = nullptr;
  if (iid != kIidClassFactory && iid != kIidUnknown) return kENoInterface;
  // Hooks are in place before any control can be created through the factory.
  InstallControlHooks();
  IClassFactoryObject* factory = nullptr;
  if (clsid == kClsidUploadCtrl) {
    factory = new CClassFactory<CUploadCtrlObject, IUploadControlObject>(kIidUploadControlObject);
  } else if (clsid == kClsidUploadPropPage) {
    factory = new CClassFactory<CPropPageObject, IPropertyPageObject>(kIidPropertyPageObject);
  } else {
    // An unknown class allocates nothing.
    return kClassEClassNotAvailable;
  }
  *object = factory;
  return kSOk;
}

long LiveObjectCount() { return gLiveObjects.load(); }

void InstallControlHooks() {
  static std::once_flag once;
  // call_once sets the hooks exactly once, even when several callers arrive together.
  std::call_once(once, [] {
    // The about box has no explicit owner: the application's active window owns it.
    CUploadCtrl::SetAboutBoxHook([](CUploadCtrl&) { ShowAboutBox(nullptr); });
    // The check hook answers the negation of CheckOldToolbar().
    CUploadCtrl::SetOldToolbarCheck([] { return !CheckOldToolbar(); });
  });
}

}  // namespace control
