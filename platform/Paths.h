#pragma once

#include <string>

namespace platform {

// The user's temporary folder: $TMPDIR, else /tmp, with exactly one trailing "/".
std::string TempFolder();
// The per-user data folder: $XDG_DATA_HOME, else ~/.local/share; "/tmp" when neither is known.
// No trailing "/".
std::string UserDataFolder();
// The per-user configuration folder: $XDG_CONFIG_HOME, else ~/.config. No trailing "/".
std::string UserConfigFolder();

}  // namespace platform
