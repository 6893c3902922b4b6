/*
 * Finds the temporary, data and configuration folders from environment variables, with fixed
 * fallbacks.
 */
#include "platform/Paths.h"

#include <cstdlib>

namespace platform {
namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // A variable that is set but empty counts as unset.
  return (value && *value) ? std::string(value) : fallback;
}

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Home() { return EnvOr("HOME", std::string()); }

}  // namespace

std::string TempFolder() {
  std::string folder = StripTrailingSlashes(EnvOr("TMPDIR", "/tmp"));
  // Appending to the root would give "//".
  if (folder != "/") folder += '/';
  return folder;
}

std::string UserDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return StripTrailingSlashes(xdg);
  const std::string home = Home();
  if (!home.empty()) return home + "/.local/share";
  return "/tmp";
}

std::string UserConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return StripTrailingSlashes(xdg);
  const std::string home = Home();
  if (!home.empty()) return home + "/.config";
  return "/tmp";
}

}  // namespace platform
