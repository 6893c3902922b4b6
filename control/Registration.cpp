/*
 * Writes and removes the HKEY_CLASSES_ROOT entries that make the type library, the control class,
 * the property page class and their ProgIDs known, plus the two component categories.
 * RegisterServer runs the type library, the classes and then the categories, and stops at the
 * first step that fails. UnregisterServer undoes the type library and then both classes. Every
 * write goes through Set, and each step chains its writes with && so the first failing write ends
 * that step.
 */
#include "control/Registration.h"

#include <initializer_list>

#include "control/ComInterfaces.h"
#include "platform/Registry.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"

namespace control {
namespace {

using platform::Registry;
constexpr platform::RegistryRoot kRoot = platform::RegistryRoot::ClassesRoot;

constexpr const char* kTypeLibVersion = "1.0";
constexpr const char* kTypeLibHelpString = "Upload ActiveX-Steuerelement-Modul";
constexpr const char* kTypeLibHelpFile = "Upload.hlp";
constexpr const char* kTypeLibLocale = "409";
constexpr const char* kDispatchProxyStub = "{00020420-0000-0000-C000-000000000046}";
constexpr const char* kCategoryLocale = "409";
constexpr size_t kMaxCategoryDescription = 127;

// No '/' in the path gives "." as the help folder; "/opt/up/Upload.so" gives "/opt/up".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool Set(const std::string& key, const std::string& name, const std::string& value) {
  return Registry::SetString(kRoot, key, name, value);
}

bool RegisterTypeLib(const std::string& modulePath) {
  const std::string lib = FormatGuid(kLibidUploadLib);
  const std::string versionKey = "TypeLib\\" + lib + "\\" + kTypeLibVersion;
  // The type library's text, flags, help folder, server file under locale 409 and help file name;
  // the first failed write skips the rest.
  bool ok = Set(versionKey, "", kTypeLibHelpString) && Set(versionKey + "\\FLAGS", "", "0") &&
            Set(versionKey + "\\HELPDIR", "", FolderOf(modulePath)) &&
            Set(versionKey + "\\" + kTypeLibLocale + "\\linux", "", modulePath) &&
            Set(versionKey, "HelpFile", kTypeLibHelpFile);
  for (const auto& [iid, name] :
       {std::pair{kDiidDUpload, "_DUpload"}, std::pair{kDiidDUploadEvents, "_DUploadEvents"}}) {
    const std::string key = "Interface\\" + FormatGuid(iid);
    // Both dispatch interfaces point to the dispatch proxy stub and back to the type library; once
    // `ok` is false the second interface is not written.
    ok = ok && Set(key, "", name) && Set(key + "\\ProxyStubClsid32", "", kDispatchProxyStub) &&
         Set(key + "\\TypeLib", "", lib) && Set(key + "\\TypeLib", "Version", kTypeLibVersion);
  }
  return ok;
}

bool RegisterProgId(const std::string& progId, const std::string& typeName,
                    const std::string& classId) {
  return Set(progId, "", typeName) && Set(progId + "\\CLSID", "", classId);
}

bool RegisterControlClass(const std::string& modulePath) {
  const std::string classId = FormatGuid(kClsidUploadCtrl);
  const std::string key = "CLSID\\" + classId;
  const std::string typeName = resources::LoadString(resources::kStringControlName);
  const bool ok = Set(key, "", typeName) && Set(key + "\\ProgID", "", kControlProgId) &&
                  Set(key + "\\InprocServer32", "", modulePath) &&
                  Set(key + "\\InprocServer32", "ThreadingModel", "Apartment") &&
                  Set(key + "\\ToolboxBitmap32", "", modulePath + ", 1") &&
                  Set(key + "\\MiscStatus", "", "0") &&
                  Set(key + "\\MiscStatus\\1", "", std::to_string(kControlMiscStatus)) &&
                  Set(key + "\\TypeLib", "", FormatGuid(kLibidUploadLib)) &&
                  Set(key + "\\Version", "", kTypeLibVersion) &&
                  Registry::CreateKey(kRoot, key + "\\Control") &&
                  RegisterProgId(kControlProgId, typeName, classId);
  if (!ok) return false;
  // The installed version goes in only once the class id stands in its full text form.
  if (classId.size() != 38) return true;
  return Registry::CreateKey(kRoot, key + "\\InstalledVersion") &&
         Set(key + "\\InstalledVersion", "", kInstalledVersion);
}

bool RegisterPropPageClass(const std::string& modulePath) {
  const std::string classId = FormatGuid(kClsidUploadPropPage);
  const std::string key = "CLSID\\" + classId;
  const std::string typeName = resources::LoadString(resources::kStringPropertyPageName);
  // The property page gets only its type name, ProgID and server entries; it gets no type library,
  // version or control keys.
  return Set(key, "", typeName) && Set(key + "\\ProgID", "", kPropPageProgId) &&
         Set(key + "\\InprocServer32", "", modulePath) &&
         Set(key + "\\InprocServer32", "ThreadingModel", "Apartment") &&
         RegisterProgId(kPropPageProgId, typeName, classId);
}

bool RegisterCategory(const std::string& catid, std::string description) {
  // Descriptions above 127 characters are cut to 127 before being stored under locale 409.
  if (description.size() > kMaxCategoryDescription) description.resize(kMaxCategoryDescription);
  return Set("Component Categories\\" + catid, kCategoryLocale, description);
}

bool RegisterCategories() {
  const std::string classKey = "CLSID\\" + FormatGuid(kClsidUploadCtrl);
  // The category descriptions are written first, then the control's membership keys; the property
  // page class is put in no category.
  return RegisterCategory(kCatidSafeForScripting, "Controls that are safely scriptable") &&
         RegisterCategory(kCatidSafeForInitializing,
                          "Controls safely initializable from persistent data") &&
         Registry::CreateKey(kRoot,
                             classKey + "\\Implemented Categories\\" + kCatidSafeForScripting) &&
         Registry::CreateKey(kRoot,
                             classKey + "\\Implemented Categories\\" + kCatidSafeForInitializing);
}

bool DeleteIfPresent(const std::string& key) {
  // A key that is already gone counts as removed.
  return !Registry::KeyExists(kRoot, key) || Registry::DeleteKey(kRoot, key);
}

bool UnregisterTypeLib() {
  const std::string libKey = "TypeLib\\" + FormatGuid(kLibidUploadLib);
  const std::string versionKey = libKey + "\\" + kTypeLibVersion;
  // A missing version key fails, so unregistering a second time answers kSelfRegETypeLib.
  if (!Registry::KeyExists(kRoot, versionKey)) return false;
  if (!Registry::DeleteKey(kRoot, versionKey)) return false;
  // The library key itself goes only when no other version key remains below it.
  if (Registry::SubKeys(kRoot, libKey).empty() && !Registry::DeleteKey(kRoot, libKey)) return false;
  return DeleteIfPresent("Interface\\" + FormatGuid(kDiidDUpload)) &&
         DeleteIfPresent("Interface\\" + FormatGuid(kDiidDUploadEvents));
}

// Removes a class key with everything below it except its category membership, which stays
// registered like the categories themselves.
bool UnregisterClass(const Guid& clsid, const std::string& progId) {
  const std::string key = "CLSID\\" + FormatGuid(clsid);
  // Success accumulates in `ok`, but deletion carries on after a failure, so as much of the class
  // as possible is removed.
  bool ok = DeleteIfPresent(progId);
  if (!Registry::KeyExists(kRoot, key)) return ok;
  for (const std::string& sub : Registry::SubKeys(kRoot, key)) {
    if (sub == "Implemented Categories") continue;
    ok = Registry::DeleteKey(kRoot, key + "\\" + sub) && ok;
  }
  for (const std::string& name : Registry::ValueNames(kRoot, key)) {
    ok = Registry::DeleteValue(kRoot, key, name) && ok;
  }
  // With the category membership kept, the class key itself must stay to hold it.
  if (!Registry::KeyExists(kRoot, key + "\\Implemented Categories")) {
    ok = Registry::DeleteKey(kRoot, key) && ok;
  }
  return ok;
}

}  // namespace

HResult RegisterServer(const std::string& modulePath) {
  if (!RegisterTypeLib(modulePath)) return kSelfRegETypeLib;
  if (!RegisterControlClass(modulePath) || !RegisterPropPageClass(modulePath))
    return kSelfRegEClass;
  // Class failures and category failures both answer kSelfRegEClass.
  if (!RegisterCategories()) return kSelfRegEClass;
  return kSOk;
}

HResult UnregisterServer() {
  if (!UnregisterTypeLib()) return kSelfRegETypeLib;
  // The control is removed before the property page; a failure with the control leaves the page
  // class untouched.
  if (!UnregisterClass(kClsidUploadCtrl, kControlProgId)) return kSelfRegEClass;
  if (!UnregisterClass(kClsidUploadPropPage, kPropPageProgId)) return kSelfRegEClass;
  return kSOk;
}

std::string ClassIdOfProgId(const std::string& progId) {
  // Reads the default value of ProgID\CLSID, the key RegisterProgId writes.
  const auto classId = Registry::GetString(kRoot, progId + "\\CLSID", "");
  return classId ? *classId : std::string();
}

}  // namespace control
