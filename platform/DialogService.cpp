/*
 * Sends every message box and dialog to one service that can be swapped atomically. When none is
 * installed, a silent service answers without showing anything.
 */
#include "platform/DialogService.h"

#include <atomic>

#include "resources/StringTable.h"

namespace platform {
namespace {

class SilentDialogService final : public IDialogService {
 public:
  int MessageBox(WindowHandle, const std::string&, const std::string&, unsigned style) override {
    // The low four bits select the button group. kMbQuestionYesNo, 0x24, masks to 4 and answers
    // kIdNo; every other group answers kIdOk.
    return (style & 0xF) == kMbYesNo ? kIdNo : kIdOk;
  }
  bool FileDialog(const FileDialogRequest&, std::vector<std::string>&) override { return false; }
  bool SizeDialog(WindowHandle, const std::string&, const std::string&,
                  const std::vector<std::string>&, bool) override {
    return false;
  }
};

SilentDialogService gSilent;
std::atomic<IDialogService*> gService{nullptr};

}  // namespace

IDialogService& DialogService() {
  IDialogService* service = gService.load();
  return service ? *service : gSilent;
}

IDialogService* SetDialogService(IDialogService* service) { return gService.exchange(service); }

int ShowMessage(WindowHandle owner, int textId, int captionId, unsigned style) {
  return ShowMessageText(owner, resources::LoadString(textId), captionId, style);
}

int ShowMessageText(WindowHandle owner, const std::string& text, int captionId, unsigned style) {
  // Caption id 0 skips the string table and gives an empty caption.
  const std::string caption = captionId ? resources::LoadString(captionId) : std::string();
  return DialogService().MessageBox(owner, text, caption, style);
}

}  // namespace platform
