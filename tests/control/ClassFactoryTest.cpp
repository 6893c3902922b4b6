// Drives the module's entry points the way a host does: through dlopen of build/bin/Upload.so.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QWidget>
#include <climits>
#include <cstdlib>

#include "control/ComInterfaces.h"
#include "platform/Registry.h"

namespace {

using namespace control;

// Each test loads the module afresh through dlopen and resolves its five entry points, and
// TearDown unloads it only when DllCanUnloadNow reports kSOk.
class ModuleEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("UPLOAD_BIN_DIR");
    // An unset or empty UPLOAD_BIN_DIR falls back to the build-time default folder.
    if (!bin || !*bin) bin = UPLOAD_DEFAULT_BIN_DIR;
    path_ = std::string(bin) + "/Upload.so";
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here, and RTLD_LOCAL
    // keeps the module's symbols out of the global namespace.
    handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << ::dlerror();
    registerServer_ = Lookup<DllRegisterServerFn>("DllRegisterServer");
    unregisterServer_ = Lookup<DllUnregisterServerFn>("DllUnregisterServer");
    canUnloadNow_ = Lookup<DllCanUnloadNowFn>("DllCanUnloadNow");
    getClassObject_ = Lookup<DllGetClassObjectFn>("DllGetClassObject");
    unload_ = Lookup<UploadModuleUnloadFn>("UploadModuleUnload");
    // dlsym yields null for any absent name, and this one check catches all five before a test
    // body can call through a null pointer.
    ASSERT_TRUE(registerServer_ && unregisterServer_ && canUnloadNow_ && getClassObject_ &&
                unload_);
  }
  void TearDown() override {
    // A test that stops with an object or lock still alive leaves the module loaded instead of
    // unloading it under that object.
    if (unload_ && canUnloadNow_ && canUnloadNow_() == kSOk) unload_();
  }

  template <typename Fn>
  Fn Lookup(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(handle_, name));
  }
  // The returned factory carries one reference the caller must Release. EXPECT_EQ is used because
  // ASSERT macros cannot appear in a function that returns a value, so on failure this returns
  // null.
  IClassFactoryObject* Factory(const Guid& clsid) {
    void* object = nullptr;
    EXPECT_EQ(getClassObject_(&clsid, &kIidClassFactory, &object), kSOk);
    return static_cast<IClassFactoryObject*>(object);
  }

  std::string path_;
  void* handle_ = nullptr;
  DllRegisterServerFn registerServer_ = nullptr;
  DllUnregisterServerFn unregisterServer_ = nullptr;
  DllCanUnloadNowFn canUnloadNow_ = nullptr;
  DllGetClassObjectFn getClassObject_ = nullptr;
  UploadModuleUnloadFn unload_ = nullptr;
};

// Unloading is refused first while the factory lives, then while the control and the server lock
// live, then while only the lock lives, and is allowed once the lock is dropped.
TEST_F(ModuleEntryTest, UnloadIsAllowedOnlyWhenNoObjectOrLockIsAlive) {
  EXPECT_EQ(canUnloadNow_(), kSOk);
  IClassFactoryObject* factory = Factory(kClsidUploadCtrl);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(canUnloadNow_(), kSFalse);

  void* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, kIidUploadControlObject, &object), kSOk);
  auto* upload = static_cast<IUploadControlObject*>(object);
  ASSERT_EQ(factory->LockServer(true), kSOk);
  factory->Release();
  EXPECT_EQ(canUnloadNow_(), kSFalse);  // the control and the lock

  Variant version;
  int32_t dispId = 0;
  ASSERT_EQ(upload->Dispatch().GetIdOfName("version", dispId), kSOk);
  ASSERT_EQ(upload->Dispatch().GetProperty(dispId, version), kSOk);
  EXPECT_EQ(version.text, "1,1,2,5");
  QWidget parent;
  QWidget* window = upload->CreateControlWindow(&parent);
  ASSERT_NE(window, nullptr);
  // A second call returns the same window, so the window is created once per control.
  EXPECT_EQ(upload->CreateControlWindow(&parent), window);

  upload->AddRef();
  // AddRef raises the count to 2, so the first Release returns 1 and the second returns 0, which
  // destroys the control and takes its window out of parent.
  EXPECT_EQ(upload->Release(), 1u);
  EXPECT_EQ(upload->Release(), 0u);
  EXPECT_EQ(parent.findChildren<QWidget*>().size(), 0);
  EXPECT_EQ(canUnloadNow_(), kSFalse);  // still locked

  // The first factory is already released, so a new one is fetched to drop the lock and is then
  // released itself.
  IClassFactoryObject* again = Factory(kClsidUploadCtrl);
  ASSERT_EQ(again->LockServer(false), kSOk);
  again->Release();
  EXPECT_EQ(canUnloadNow_(), kSOk);
}

TEST_F(ModuleEntryTest, FactoriesRefuseWhatTheyDoNotMake) {
  // The non-null start value lets the next check see that a refused request clears the out
  // pointer.
  void* object = reinterpret_cast<void*>(1);
  // The type library's id serves as a class id that no factory makes.
  const Guid unknownClass = kLibidUploadLib;
  EXPECT_EQ(getClassObject_(&unknownClass, &kIidClassFactory, &object), kClassEClassNotAvailable);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(getClassObject_(&kClsidUploadCtrl, &kDiidDUploadEvents, &object), kENoInterface);
  EXPECT_EQ(getClassObject_(&kClsidUploadCtrl, &kIidClassFactory, nullptr), kEPointer);

  IClassFactoryObject* factory = Factory(kClsidUploadCtrl);
  ASSERT_NE(factory, nullptr);
  // Passing an outer object asks for aggregation, which the factory refuses.
  EXPECT_EQ(factory->CreateInstance(factory, kIidUploadControlObject, &object),
            kClassENoAggregation);
  EXPECT_EQ(factory->CreateInstance(nullptr, kIidPropertyPageObject, &object), kENoInterface);
  EXPECT_EQ(object, nullptr);
  void* same = nullptr;
  // QueryInterface adds a reference. Releasing it at once lets the final Release reach 0.
  ASSERT_EQ(factory->QueryInterface(kIidUnknown, &same), kSOk);
  static_cast<IUnknownObject*>(same)->Release();
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(canUnloadNow_(), kSOk);
}

TEST_F(ModuleEntryTest, ThePropertyPageFactoryMakesTheGeneralPage) {
  IClassFactoryObject* factory = Factory(kClsidUploadPropPage);
  ASSERT_NE(factory, nullptr);
  void* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, kIidPropertyPageObject, &object), kSOk);
  factory->Release();
  auto* page = static_cast<IPropertyPageObject*>(object);
  QWidget sheet;
  QWidget* created = page->CreatePage(&sheet);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->windowTitle(), "General");
  // A live page alone is enough to keep the module loaded.
  EXPECT_EQ(canUnloadNow_(), kSFalse);
  page->Release();
  EXPECT_EQ(canUnloadNow_(), kSOk);
}

TEST_F(ModuleEntryTest, SelfRegistrationRecordsTheModulesOwnFile) {
  ASSERT_EQ(registerServer_(), kSOk);
  // The empty value name reads the key's default value.
  const auto classId = platform::Registry::GetString(platform::RegistryRoot::ClassesRoot,
                                                     "UPLOAD.UploadCtrl.1\\CLSID", "");
  ASSERT_TRUE(classId);
  Guid parsed;
  ASSERT_TRUE(ParseGuid(*classId, parsed));
  EXPECT_EQ(parsed, kClsidUploadCtrl);
  char resolved[PATH_MAX];
  // realpath resolves links and relative parts, because the registered InprocServer32 path is
  // compared as an absolute, resolved path.
  ASSERT_NE(::realpath(path_.c_str(), resolved), nullptr);
  EXPECT_EQ(platform::Registry::GetString(platform::RegistryRoot::ClassesRoot,
                                          "CLSID\\" + *classId + "\\InprocServer32", ""),
            std::string(resolved));
  EXPECT_EQ(unregisterServer_(), kSOk);
  // Unregistering twice does not succeed quietly: the second call reports kSelfRegETypeLib.
  EXPECT_EQ(unregisterServer_(), kSelfRegETypeLib);
  EXPECT_FALSE(
      platform::Registry::KeyExists(platform::RegistryRoot::ClassesRoot, "UPLOAD.UploadCtrl.1"));
}

}  // namespace
