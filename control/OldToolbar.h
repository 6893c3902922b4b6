#pragma once

#include <string>

#include "platform/WindowHandle.h"

namespace control {

// The class id under which the maker's browser toolbar registers its in-process server.
constexpr const char* kToolbarClassId = "{0C2F2DDF-9E38-4A24-8437-867214F2C531}";
// The text by which the outdated toolbar's version file is recognised.
constexpr const char* kOldToolbarVersionText = "QUENTO Toolbar. Version 1.0";

// Looks for the outdated toolbar: its registered server file's folder holds "version.txt" that
// contains the old version text. Answers true when there is nothing to report (also on every
// failure: no key, no value, no file), false when the outdated toolbar is installed.
bool CheckOldToolbar();

// Runs the check and, when it finds the outdated toolbar, tells the user in a message box owned
// by `owner` (text 210, caption 227 "Hinweis!", information icon). Answers what the check
// answered. UI thread.
bool WarnAboutOldToolbar(platform::WindowHandle owner);

}  // namespace control
