// The check exchange of the transfer object: the server's verdict on the chosen files before
// any of them is sent.
#include <cstdio>

#include "platform/DialogService.h"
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

// The list's own name for a file the server names in its verdict. The check lines carry names
// as EncodeWireName writes them, and a server answers with the name as it read it; such a name
// is matched against the wire form of the names on the list, so the verdict lands on the file
// it is meant for. A name that stands on the list as it is wins over an encoded match.
std::string NameOnList(uploadlist::UploadList& list, const std::string& replied) {
  std::string match = replied;
  std::string key;
  uploadlist::UploadEntry* entry = nullptr;
  list.ResetIteration();
  while (list.GetNext(key, entry)) {
    const bool converted = entry->IsConverted();
    const std::string& plain = converted ? entry->GetUploadFileName() : entry->GetFileName();
    const std::string& relative =
        converted ? entry->GetConvertedRelativeName() : entry->GetRelativeName();
    if (plain == replied || relative == replied) return replied;
    if (match != replied) continue;
    if (EncodeWireName(plain) == replied) {
      match = plain;
    } else if (EncodeWireName(LocalRelativeName(entry->GetPath(), entry->GetRelativeName(),
                                                relative)) == replied) {
      match = relative;
    }
  }
  return match;
}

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

  std::string lines;
  uint64_t length = 0;
  BuildCheckLines(list, lines, length);
  // The check text part ends with the last line's own line end; no extra one follows it.
  UploadBody body(BuildSessionParts() + BuildPartHeader(nullptr, -1, false) + lines, {},
                  BuildClosing(), nullptr);
  std::string reply;
  const std::shared_ptr<HttpConnection> connection = connection_;
  const HttpOutcome outcome =
      connection->Post(ObjectUrl(owner_.Control().URICheck()), HeaderLines(), length, body,
                       /*followRedirects=*/variant_ == 2, &reply);
  switch (outcome.kind) {
    case HttpOutcome::Kind::kCannotOpen:
      platform::ShowMessage(0, 232, 0, platform::kMbOk);
      return false;
    case HttpOutcome::Kind::kFailed:
    case HttpOutcome::Kind::kAborted:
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
  bool lastRecognised = false;
  for (const std::string& line : SplitReplyLines(reply)) {
    replyText += line + "\r\n";
    const CheckLine verdict = ClassifyCheckLine(line, variant_);
    switch (verdict.kind) {
      case CheckLineKind::kBatchResult:
        list.SetBatchCheckResult(verdict.code, verdict.text);
        errorText = verdict.text;
        break;
      case CheckLineKind::kFileResult:
        list.SetCheckResultByName(NameOnList(list, verdict.name), verdict.code, verdict.text);
        list.SetLastFileCheckResult(verdict.code, verdict.text);
        if (verdict.code != 0) {
          records += std::to_string(verdict.code) + ":" + verdict.name + ":" + verdict.text + "||";
          list.SetFileErrorRecords(records);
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

  const platform::WindowHandle owner = owner_.Control().Window();
  if (!lastRecognised) {
    if (variant_ == 2) {
      platform::ShowMessage(owner, 235, 236, platform::kMbErrorForeground);
    } else {
      platform::ShowMessageText(owner, resources::LoadString(233) + replyText, 234,
                                platform::kMbErrorForeground);
    }
    return false;
  }
  if (!refusals.empty()) {
    const std::string names = uploadlist::ShortenNameList(refusals);
    if (variant_ == 2) {
      platform::ShowMessageText(owner, resources::LoadString(238) + names, 239,
                                platform::kMbInfoForeground);
    } else {
      platform::ShowMessageText(owner, resources::LoadString(237) + names, 234,
                                platform::kMbInfoForeground);
    }
    list.RemoveFilesWithError();
  }
  return true;
}

}  // namespace transfer
