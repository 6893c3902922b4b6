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
constexpr int kCmdAddFiles = 1025;    // "Hinzufügen...", "Durchsuchen...": the open-file dialog
constexpr int kCmdUpload = 1026;      // "Hochladen"
constexpr int kCmdCancel = 1040;
constexpr int kCmdRemoveSelected = 1046;  // "Entfernen"
constexpr int kCmdRemoveAll = 1047;       // "Alle entfernen"
constexpr int kCmdTogglePreview = 1058;   // "Vorschau an" / "Vorschau aus"
constexpr int kCmdDropZone = 1061;        // the drop-zone strip: the open-file dialog

// The UI layer installs the poster that delivers a message to the window with that handle on the
// UI thread (dropped when the window is gone). Without one, posts are dropped.
using WindowPoster =
    std::function<bool(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)>;
void SetWindowPoster(WindowPoster poster);

// Posts a message to a window by handle; callable from any thread. Answers false when dropped.
bool PostToWindow(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);

}  // namespace platform
