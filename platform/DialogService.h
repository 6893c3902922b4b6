#pragma once

#include <string>
#include <vector>

#include "platform/WindowHandle.h"

namespace platform {

// Message-box styles, with the values the page-facing texts and tests know them by.
constexpr unsigned kMbOk = 0x0;
constexpr unsigned kMbYesNo = 0x4;
constexpr unsigned kMbIconError = 0x10;
constexpr unsigned kMbIconQuestion = 0x20;
constexpr unsigned kMbIconExclamation = 0x30;
constexpr unsigned kMbIconInformation = 0x40;
constexpr unsigned kMbSetForeground = 0x10000;
constexpr unsigned kMbInfoForeground = kMbIconInformation | kMbSetForeground;  // 0x10040
constexpr unsigned kMbErrorForeground = kMbIconError | kMbSetForeground;       // 0x10010
constexpr unsigned kMbQuestionYesNo = kMbIconQuestion | kMbYesNo;              // 0x24

// Button answers of a message box.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Open-file dialog options.
constexpr unsigned kOfnAllowMultiSelect = 0x200;
constexpr unsigned kOfnPathMustExist = 0x800;
constexpr unsigned kOfnFileMustExist = 0x1000;
constexpr unsigned kOfnOverwritePrompt = 0x2;

struct FileDialogRequest {
  WindowHandle owner = 0;
  bool save = false;
  std::string filter;  // "description|pattern|...||"
  std::string defaultExtension;
  std::string initialName;
  unsigned flags = 0;
};

// Every modal box and dialog the system shows goes through this one service: Qt dialogs in the
// product, a scripted service in tests and in the host's script mode. Called on the UI thread.
class IDialogService {
 public:
  virtual ~IDialogService() = default;
  // Shows a message box; answers the button pressed (kIdOk, kIdYes, kIdNo, kIdCancel).
  virtual int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                         unsigned style) = 0;
  // The common file dialog; answers false when the user cancels. `paths` receives the chosen
  // paths in the dialog's order.
  virtual bool FileDialog(const FileDialogRequest& request, std::vector<std::string>& paths) = 0;
  // The batch size dialog: answers true for "Hochladen", false for "Abbrechen".
  virtual bool SizeDialog(WindowHandle owner, const std::string& caption, const std::string& message,
                          const std::vector<std::string>& refusedPaths, bool uploadEnabled) = 0;
};

// The process's dialog service. Without one installed, a silent service answers every box with
// its default button and every dialog with "cancel".
IDialogService& DialogService();
// Installs `service` (not owned); nullptr restores the silent default. Answers the previous one.
IDialogService* SetDialogService(IDialogService* service);

// Loads text and caption from the string table (caption id 0: no caption).
int ShowMessage(WindowHandle owner, int textId, int captionId, unsigned style);
// Takes the text as given, the caption from the string table (id 0: no caption).
int ShowMessageText(WindowHandle owner, const std::string& text, int captionId, unsigned style);

}  // namespace platform
