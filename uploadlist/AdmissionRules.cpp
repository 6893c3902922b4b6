/*
 * Holds the admission and size rules that the upload list applies to files, and the notices it
 * shows for them. FindExtension feeds both the extension test against the three ExtensionLists and
 * the convert test. SelectBatchOverflow adds up entry sizes against the control's limit, and
 * ApplyBatchSizeRule shows the size dialog for the files that do not fit and removes them if the
 * user goes on. The notice helpers build their texts from the string table, and ShortenNameList
 * caps name lists at seven lines.
 */
#include "uploadlist/AdmissionRules.h"

#include <algorithm>

#include "platform/ControlValues.h"
#include "platform/DialogService.h"
#include "platform/ProcessValues.h"
#include "platform/UploadControl.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "uploadlist/ExtensionLists.h"
#include "uploadlist/TextUtil.h"
#include "uploadlist/UploadList.h"

namespace uploadlist {
namespace {

bool Contains(const std::vector<std::string>& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// The extension after the last dot; false when there is no dot or the only dot leads the name.
bool FindExtension(const std::string& fileName, std::string& extension) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  // "photo.JPG " gives "jpg". A name ending in a dot still answers true, with an empty extension.
  extension = ToLowerAscii(Trim(fileName.substr(dot + 1)));
  return true;
}

}  // namespace

const char* const kDefaultSizeLimitMessage =
    "Die ausgewählten Fotos sind größer als die maximal erlaubte Dateigröße von %d MB.\n\n"
    "Folgende Fotos können nicht hochgeladen werden:";
const char* const kSizeDialogCaption = "Fehler";
const char* const kApplicationTitle = "Upload";

std::string ExtensionOf(const std::string& fileName) {
  std::string extension;
  FindExtension(fileName, extension);
  return extension;
}

bool IsExtensionRefused(const ExtensionLists& lists, const std::string& fileName) {
  std::string extension;
  if (!FindExtension(fileName, extension)) return false;
  const auto& deny = lists.Items(ExtensionLists::kDeny);
  // A non-empty deny list is the only test: allow and convert items are then not looked at.
  if (!deny.empty()) return Contains(deny, extension);
  const auto& allow = lists.Items(ExtensionLists::kAllow);
  const auto& convert = lists.Items(ExtensionLists::kConvert);
  // With no allow or convert items at all, every name with an extension is admitted.
  if (allow.empty() && convert.empty()) return false;
  return !Contains(allow, extension) && !Contains(convert, extension);
}

bool IsConvertible(const ExtensionLists& lists, const std::string& path) {
  const auto& convert = lists.Items(ExtensionLists::kConvert);
  if (convert.empty()) return false;
  // Only the last path component: a dot in a folder name is no extension.
  const size_t slash = path.rfind('/');
  // "/tmp/a.b/photo" is reduced to "photo", which has no extension and so is not converted.
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string extension;
  return FindExtension(name, extension) && Contains(convert, extension);
}

std::string ShortenNameList(const std::string& text) {
  static constexpr int kMaxLines = 7;
  std::string result;
  size_t position = 0;
  int lines = 0;
  while (lines < kMaxLines) {
    const size_t end = text.find("\r\n", position);
    if (end == std::string::npos) break;
    // Each kept line keeps its own "\r\n".
    result.append(text, position, end + 2 - position);
    position = end + 2;
    ++lines;
  }
  // "..." is added only when a further complete line follows the seventh. A trailing piece without
  // "\r\n" does not trigger it.
  if (lines == kMaxLines && text.find("\r\n", position) != std::string::npos) result += "...";
  // The "<br>" replacement runs after the line count, so line breaks it creates are not counted
  // toward the seven.
  return ReplaceAll(std::move(result), "<br>", "\r\n");
}

void SelectBatchOverflow(const UploadList& list, int32_t maxFileSize,
                         std::vector<std::string>& paths) {
  if (maxFileSize == 0) return;
  // 64-bit arithmetic: a file past 2 GB must not wrap to a negative size that always fits.
  int64_t running = 0;
  for (const auto& [key, entry] : list.GetEntries()) {
    // A converted entry is measured by the size of its converted copy, since that is what is sent.
    const int64_t size = entry.IsConverted() ? entry.GetConvertedSize() : entry.GetSize();
    // The limit is exclusive, and a selected file is not added to the running sum. With a limit of
    // 10 MB and files of 6, 5 and 3 MB, only the 5 MB file is selected: 6 + 5 reaches the limit,
    // while 6 + 3 stays under it.
    if (running + size < static_cast<int64_t>(maxFileSize)) {
      running += size;
    } else {
      paths.push_back(entry.GetPath());
    }
  }
}

bool ApplyBatchSizeRule(const platform::IUploadControl& control, UploadList& list,
                        const std::string& messageFormat) {
  if (platform::ControlTypeOf(control.ControlType()) != platform::ControlType::DropZone) {
    return true;
  }
  std::vector<std::string> paths;
  SelectBatchOverflow(list, control.MaxFileSize(), paths);
  if (paths.empty()) return true;
  const std::string message = FormatNumber(messageFormat, platform::IsKorvoUser() ? 50 : 12);
  // When every entry overflowed, the dialog is shown with its upload button disabled.
  const bool uploadEnabled = paths.size() != list.GetCount();
  const bool upload = platform::DialogService().SizeDialog(control.Window(), kSizeDialogCaption,
                                                           message, paths, uploadEnabled);
  // "Hochladen" counts only while it is enabled: nothing would be left to send otherwise.
  if (!upload || !uploadEnabled) return false;
  // The list is changed only after the user chose to go on; on cancel it is left untouched.
  list.RemoveFiles(paths);
  return true;
}

bool ShowNotImageNotice(platform::WindowHandle parent, const std::vector<std::string>& names) {
  if (names.empty()) return true;
  std::string lines;
  // Each name ends with "\r\n" so that ShortenNameList counts it as a line; names past the seventh
  // are cut off.
  for (const auto& name : names) lines += name + "\r\n";
  const std::string text = resources::LoadString(resources::kStringNotAnImage) +
                           resources::LoadString(resources::kStringNotUploadedFollow) +
                           ShortenNameList(lines);
  platform::ShowMessageText(parent, text, resources::kStringWrongTypeCaption,
                            platform::kMbInfoForeground);
  // False tells the caller that a notice was shown.
  return false;
}

void ShowFourGigabyteNotice(platform::WindowHandle parent) {
  platform::ShowMessage(parent, resources::kStringLargerThan4Gb, resources::kStringNoticeCaption,
                        platform::kMbInfoForeground);
}

void ShowFolderNotice(platform::WindowHandle parent) {
  platform::ShowMessage(parent, resources::kStringNoFolders, resources::kStringHintCaption,
                        platform::kMbInfoForeground);
}

void ShowSingleImageNotice(platform::WindowHandle parent) {
  platform::DialogService().MessageBox(
      parent, resources::LoadString(resources::kStringOnlyOneImage), kApplicationTitle,
      platform::kMbOk | platform::kMbIconExclamation);
}

std::string FormatNumber(const std::string& format, long long value) {
  std::string text = format;
  const size_t at = text.find("%d");
  // Only the first "%d" is replaced: "max %d of %d" with 12 gives "max 12 of %d". A format without
  // "%d" comes back unchanged.
  if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
  return text;
}

}  // namespace uploadlist
