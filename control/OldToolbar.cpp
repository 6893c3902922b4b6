/*
 * Detects the outdated toolbar by following its registered in-process server value to a version
 * file and searching that file for the old version text. The warning shows a message box only when
 * the check finds that text.
 */
#include "control/OldToolbar.h"

#include <fstream>
#include <iterator>

#include "platform/DialogService.h"
#include "platform/Registry.h"
#include "resources/StringIds.h"

namespace control {
namespace {

constexpr int kMessageId = resources::kStringOldToolbar;
constexpr int kCaptionId = resources::kStringHintCaption;

}  // namespace

bool CheckOldToolbar() {
  const std::string key = std::string("CLSID\\") + kToolbarClassId + "\\InprocServer32";
  const auto server = platform::Registry::GetString(platform::RegistryRoot::ClassesRoot, key, "");
  // No registered server value means no toolbar, so there is nothing to report.
  if (!server) return true;
  const size_t slash = server->rfind('/');
  const std::string versionFile =
      slash == std::string::npos ? *server : server->substr(0, slash) + "/version.txt";
  std::ifstream in(versionFile, std::ios::binary);
  // An unreadable version file also counts as nothing to report.
  if (!in) return true;
  // The search is bounded by the bytes actually read: the content carries no terminator.
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return content.find(kOldToolbarVersionText) == std::string::npos;
}

bool WarnAboutOldToolbar(platform::WindowHandle owner) {
  const bool nothingToReport = CheckOldToolbar();
  if (!nothingToReport) {
    platform::ShowMessage(owner, kMessageId, kCaptionId, platform::kMbInfoForeground);
  }
  return nothingToReport;
}

}  // namespace control
