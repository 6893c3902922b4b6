// The check exchange of the transfer object: the server's verdict on the chosen files before
// any of them is sent.
#include <cstdio>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/ControlValues.h"
#include "platform/DialogService.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "transfer/CheckReply.h"
#include "transfer/MultipartFormat.h"
#include "transfer/UploadTransfer.h"
#include "transfer/WireName.h"
#include "uploadlist/AdmissionRules.h"
#include "uploadlist/UploadEntry.h"
#include "uploadlist/UploadList.h"

namespace transfer {
namespace {

// The list's entries by the names a server may use for them in its verdicts, built once per
// reply. A verdict lands on the first entry in list order whose file name or relative name (the
// converted copy's names for a converted entry) equals the replied name. The check lines carry
// names as EncodeWireName writes them, and a server answers with the name as it read it; a
// replied name that stands on the list as no name at all is looked up as the wire form of one,
// so the verdict still lands on the file it is meant for.
class VerdictTargets {
 public:
  explicit VerdictTargets(uploadlist::UploadList& list) {
    std::string key;
    uploadlist::UploadEntry* entry = nullptr;
    list.ResetIteration();
    while (list.GetNext(key, entry)) {
      const bool converted = entry->IsConverted();
      const std::string& plain = converted ? entry->GetUploadFileName() : entry->GetFileName();
      const std::string& relative =
          converted ? entry->GetConvertedRelativeName() : entry->GetRelativeName();
      byName_.emplace(plain, entry);
      byName_.emplace(relative, entry);
      byWireName_.emplace(EncodeWireName(plain), plain);
      byWireName_.emplace(
          EncodeWireName(LocalRelativeName(entry->GetPath(), entry->GetRelativeName(), relative)),
          relative);
    }
  }

  // The entry a verdict on `replied` is meant for, or none.
  uploadlist::UploadEntry* Find(const std::string& replied) const {
    auto found = byName_.find(replied);
    if (found != byName_.end()) return found->second;
    const auto wire = byWireName_.find(replied);
    if (wire == byWireName_.end()) return nullptr;
    found = byName_.find(wire->second);
    return found != byName_.end() ? found->second : nullptr;
  }

 private:
  std::unordered_map<std::string, uploadlist::UploadEntry*> byName_;
  std::unordered_map<std::string, std::string> byWireName_;
};

}  // namespace

bool UploadTransfer::BuildCheckLines(uploadlist::UploadList& list, std::string& lines,
                                     uint64_t& length) const {
  lines.clear();
  std::string key;
  uploadlist::UploadEntry* entry = nullptr;
  list.ResetIteration();
  while (list.GetNext(key, entry)) {
    const uint32_t size = entry->IsConverted() ? entry->GetConvertedSize() : entry->GetSize();
    lines += BuildCheckLine(variant_, FileNameToSend(*entry, false), size, entry->GetKind());
  }
  length = BuildSessionParts().size() + BuildPartHeader(nullptr, -1, false).size() + lines.size() +
           BuildClosing().size();
  return true;
}

bool UploadTransfer::Check(uploadlist::UploadList& list, std::string& errorText) {
  if (!connected_) return false;

  // The wait cursor shows until the check has ended, whichever way. An object that died inside a
  // pump tells its owner nothing more; the owner takes the cursor down when its window goes.
  class WaitCursor {
   public:
    WaitCursor(ITransferOwner& owner, std::shared_ptr<bool> alive)
        : owner_(owner), alive_(std::move(alive)) {
      owner_.BeginWaitCursor();
    }
    ~WaitCursor() {
      if (*alive_) owner_.EndWaitCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

   private:
    ITransferOwner& owner_;
    std::shared_ptr<bool> alive_;
  };
  const WaitCursor wait(owner_, alive_);

  std::string lines;
  uint64_t length = 0;
  BuildCheckLines(list, lines, length);
  // The check text part ends with the last line's own line end; no extra one follows it.
  // The body has no files; as its hooks the run pumps the control's messages while the reply
  // is awaited, so the window paints and the progress box's cancel works.
  UploadBody body(BuildSessionParts() + BuildPartHeader(nullptr, -1, false) + lines, {},
                  BuildClosing(), this);
  std::string reply;
  const RequestConnection connection(*this);
  const std::shared_ptr<bool> alive = alive_;
  const HttpOutcome outcome =
      connection->Post(ObjectUrl(owner_.Control().URICheck()), HeaderLines(), length, body, &reply);
  // The page may have destroyed the control, and with it this object, inside a pump.
  if (!*alive) return false;
  switch (outcome.kind) {
    case HttpOutcome::Kind::kCannotOpen:
      platform::ShowMessage(0, resources::kStringCheckOpenRequestFailed, 0, platform::kMbOk);
      return false;
    case HttpOutcome::Kind::kAborted:
      // Cancelled by the user or gone with the window: the run says so, nothing is shown.
      return false;
    case HttpOutcome::Kind::kFailed:
      platform::DialogService().MessageBox(0, outcome.message, uploadlist::kApplicationTitle,
                                           platform::kMbOk | platform::kMbIconExclamation);
      return false;
    case HttpOutcome::Kind::kReplied:
      break;
  }
  return HandleCheckReply(outcome.status, reply, list, errorText);
}

bool UploadTransfer::HandleCheckReply(long status, const std::string& reply,
                                      uploadlist::UploadList& list, std::string& errorText) {
  if (status != 200 && status != 302) {
    char text[32];
    std::snprintf(text, sizeof text, "(Status=%ld)", status);
    errorText = text;
    return false;
  }

  std::string replyText;
  std::string refusals;
  std::string records;
  bool refused = false;
  bool lastRecognised = false;
  std::optional<VerdictTargets> targets;
  for (const std::string& line : SplitReplyLines(reply)) {
    replyText += line + "\r\n";
    const CheckLine verdict = ClassifyCheckLine(line, variant_);
    switch (verdict.kind) {
      case CheckLineKind::kBatchResult:
        list.SetBatchCheckResult(verdict.code, verdict.text);
        errorText = verdict.text;
        break;
      case CheckLineKind::kFileResult:
        if (!targets) targets.emplace(list);
        if (uploadlist::UploadEntry* entry = targets->Find(verdict.name)) {
          entry->SetCheckFileResult(verdict.code, verdict.text);
        }
        list.SetLastFileCheckResult(verdict.code, verdict.text);
        if (verdict.code != 0) {
          records += std::to_string(verdict.code) + ":" + verdict.name + ":" + verdict.text + "||";
          refused = true;
          refusals += verdict.name + ": " + verdict.text + "\r\n";
        }
        errorText = verdict.text;
        break;
      case CheckLineKind::kSession:
      case CheckLineKind::kVersion:
      case CheckLineKind::kUnrecognised:
        break;
    }
    lastRecognised = verdict.kind != CheckLineKind::kUnrecognised;
  }
  // The records gathered from the whole reply; stored once, since copying the growing text for
  // every refusal would cost time in the square of the refusals.
  if (refused) list.SetFileErrorRecords(records);

  const platform::WindowHandle owner = owner_.Control().Window();
  if (!lastRecognised) {
    if (platform::ControlTypeOf(variant_) == platform::ControlType::DropZone) {
      platform::ShowMessage(owner, resources::kStringCookiesRequired,
                            resources::kStringCookiesCaption, platform::kMbErrorForeground);
    } else {
      platform::ShowMessageText(
          owner, resources::LoadString(resources::kStringCheckReplyMalformed) + replyText,
          resources::kStringErrorCaption, platform::kMbErrorForeground);
    }
    return false;
  }
  if (!refusals.empty()) {
    const std::string names = uploadlist::ShortenNameList(refusals);
    if (platform::ControlTypeOf(variant_) == platform::ControlType::DropZone) {
      platform::ShowMessageText(owner,
                                resources::LoadString(resources::kStringQuotaExceeded) + names,
                                resources::kStringQuotaCaption, platform::kMbInfoForeground);
    } else {
      platform::ShowMessageText(owner,
                                resources::LoadString(resources::kStringFilesNotUploaded) + names,
                                resources::kStringErrorCaption, platform::kMbInfoForeground);
    }
    list.RemoveFilesWithError();
  }
  return true;
}

}  // namespace transfer
