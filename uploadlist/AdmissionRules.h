#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/WindowHandle.h"

namespace platform {
class IUploadControl;
}

namespace uploadlist {

class ExtensionLists;
class UploadList;

// The control's default size-limit message (one "%d", two line feeds).
extern const char* const kDefaultSizeLimitMessage;
// Caption of the batch size dialog.
extern const char* const kSizeDialogCaption;
// Caption of the framework's default message box (the module's application title).
extern const char* const kApplicationTitle;

// The extension of a file name for the admission rules: the text after the last dot, trimmed and
// lower-cased. Empty when there is no dot or the only dot leads the name (".profile").
std::string ExtensionOf(const std::string& fileName);

// Whether the extension lists refuse a file name (";" already removed). A non-empty deny list
// alone decides; otherwise, with any allow item, the name must match the allow or convert list.
// Names without an extension are always admitted.
bool IsExtensionRefused(const ExtensionLists& lists, const std::string& fileName);

// Whether the file at `path` is converted to JPEG before upload: the extension of its last path
// component is in the convert list.
bool IsConvertible(const ExtensionLists& lists, const std::string& path);

// Keeps at most seven "\r\n"-terminated lines of `text`, adds "..." when an eighth follows, and
// turns every "<br>" into "\r\n". A last piece without "\r\n" is dropped.
std::string ShortenNameList(const std::string& text);

// Collects, in list order, the paths of the entries that no longer fit under `maxFileSize` bytes
// when added up; a later smaller file may still fit. Leaves the list unchanged; selects nothing
// when `maxFileSize` is 0.
void SelectBatchOverflow(const UploadList& list, int32_t maxFileSize,
                         std::vector<std::string>& paths);

// The batch-size rule at upload start (drop-zone control with a MaxFileSize only): shows the size
// dialog, owned by the control's window, for the files that do not fit. Answers true when the
// upload goes on (nothing refused, or "Hochladen", after which the refused files are removed from
// the list); false for "Abbrechen", leaving the list as it was for the caller to empty.
// `messageFormat` is the control's size-limit message with one "%d".
bool ApplyBatchSizeRule(const platform::IUploadControl& control, UploadList& list,
                        const std::string& messageFormat = kDefaultSizeLimitMessage);

// The not-an-image notice for `names` (full paths). Answers true when `names` is empty and
// nothing was shown.
bool ShowNotImageNotice(platform::WindowHandle parent, const std::vector<std::string>& names);

// The notices shown at once while adding.
void ShowFourGigabyteNotice(platform::WindowHandle parent);
void ShowFolderNotice(platform::WindowHandle parent);
void ShowSingleImageNotice(platform::WindowHandle parent);

// Replaces the first "%d" of `format` with `value`; the rest of the text is taken literally, so a
// page-supplied format cannot reach a printf.
std::string FormatNumber(const std::string& format, long long value);

}  // namespace uploadlist
