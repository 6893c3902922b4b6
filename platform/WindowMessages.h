#pragma once

#include <cstdint>
#include <functional>

#include "platform/WindowHandle.h"

namespace platform {

// The private window messages and their marker parameters.
constexpr unsigned kMsgPreviewReady = 1125;  // wParam kPreviewReadyParam
constexpr uintptr_t kPreviewReadyParam = 1126;
constexpr unsigned kMsgHover = 1127;  // code kHoverCode
constexpr intptr_t kHoverCode = 1060;
constexpr unsigned kMsgSkinDownload = 1128;  // wParam kSkinDownloadParam
constexpr uintptr_t kSkinDownloadParam = 1129;
constexpr unsigned kMsgClose = 0x0010;  // WM_CLOSE, posted to worker threads

// Command identifiers shared by panels and control.
constexpr int kCmdAddFiles = 1025;
constexpr int kCmdCancel = 1040;

// The UI layer installs the poster that delivers a message to the window with that handle on the
// UI thread (dropped when the window is gone). Without one, posts are dropped.
using WindowPoster =
    std::function<bool(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)>;
void SetWindowPoster(WindowPoster poster);

// Posts a message to a window by handle; callable from any thread. Answers false when dropped.
bool PostToWindow(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);

}  // namespace platform
