#include "transfer/UploadTransfer.h"

#include <cstdio>
#include <ctime>

#include "platform/CancelRegistry.h"
#include "platform/ControlValues.h"
#include "platform/DialogService.h"
#include "platform/ProcessValues.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "transfer/MultipartFormat.h"
#include "transfer/RateEstimate.h"
#include "transfer/TransferCodes.h"
#include "transfer/WireName.h"
#include "uploadlist/UploadEntry.h"
#include "uploadlist/UploadList.h"

namespace transfer {
namespace {

// The error text keeps at most this many bytes of a platform message, cut at a character
// boundary so the German text stays valid UTF-8.
constexpr size_t kMaxErrorText = 1023;

// How often one request is tried with a fresh random boundary after its file data held the
// delimiter line. A random boundary in a file is a matter of chance, not of the file's making,
// so a second attempt goes through; the bound only keeps a broken random source from looping.
constexpr int kDelimiterAttempts = 4;

// The pump interval is a few milliseconds, so the coarse clock (a few nanoseconds to read
// instead of tens) is exact enough; it is read after every block.
std::chrono::nanoseconds CoarseNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::string Truncated(const std::string& text) {
  if (text.size() <= kMaxErrorText) return text;
  size_t end = kMaxErrorText;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

const std::string& SourcePath(const uploadlist::UploadEntry& entry) {
  return entry.IsConverted() ? entry.GetConvertedPath() : entry.GetPath();
}

uint32_t SourceSize(const uploadlist::UploadEntry& entry) {
  return entry.IsConverted() ? entry.GetConvertedSize() : entry.GetSize();
}

}  // namespace

std::string UploadStatusText(long status) {
  char text[32];
  std::snprintf(text, sizeof text, "(Status=%ld)", status);
  return std::string("Der Server hat die hochgeladenen Dateien nicht angenommen ") + text + ".";
}

std::string SizeChangedText(const std::string& path, uint32_t recorded, int64_t actual) {
  std::string text = "Die Datei '" + path + "' wurde verändert, nachdem sie ausgewählt wurde";
  if (actual >= 0) {
    text += " (jetzt " + std::to_string(actual) + " statt " + std::to_string(recorded) + " Bytes)";
  }
  text +=
      ".\r\n\r\nDadurch wird der komplette Upload-Vorgang abgebrochen.\r\n"
      "Bitte entfernen Sie die Datei aus der Liste, fügen Sie sie erneut hinzu und "
      "versuchen Sie es noch einmal.";
  return text;
}

std::string DelimiterInFileText(const std::string& path) {
  return "Die Datei '" + path +
         "' konnte nicht übertragen werden: sie enthält wiederholt die Trennzeile der "
         "Anfrage.\r\n\r\nDadurch wird der komplette Upload-Vorgang abgebrochen.";
}

class UploadTransfer::RunScope {
 public:
  explicit RunScope(UploadTransfer& transfer)
      : transfer_(transfer),
        alive_(transfer.alive_),
        run_(transfer.run_),
        batchTotal_(transfer.batchTotal_),
        batchSent_(transfer.batchSent_),
        batchStart_(transfer.batchStart_),
        fileStart_(transfer.fileStart_),
        abortRequested_(transfer.abortRequested_) {
    ++transfer_.runDepth_;
    transfer_.run_ = RunState{};
  }
  ~RunScope() {
    if (!*alive_) return;
    --transfer_.runDepth_;
    // A cancel the user confirmed during the nested run stops the outer run as well.
    const int abortRequested = transfer_.abortRequested_ | abortRequested_;
    transfer_.run_ = run_;
    transfer_.batchTotal_ = batchTotal_;
    transfer_.batchSent_ = batchSent_;
    transfer_.batchStart_ = batchStart_;
    transfer_.fileStart_ = fileStart_;
    transfer_.abortRequested_ = abortRequested;
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  UploadTransfer& transfer_;
  std::shared_ptr<bool> alive_;
  // The figures of the run this one is nested in.
  RunState run_;
  uint32_t batchTotal_;
  uint32_t batchSent_;
  std::time_t batchStart_;
  std::time_t fileStart_;
  int abortRequested_;
};

UploadTransfer::RequestConnection::RequestConnection(UploadTransfer& transfer)
    : transfer_(transfer), alive_(transfer.alive_) {
  if (!transfer.connectionBusy_) {
    connection_ = transfer.connection_;
    transfer.connectionBusy_ = true;
    kept_ = true;
  } else {
    // The kept handle is inside a request of an outer run; a client handle cannot carry a
    // second request from inside the first.
    connection_ = std::make_shared<HttpConnection>();
    connection_->Open(transfer.options_);
  }
}

UploadTransfer::RequestConnection::~RequestConnection() {
  if (kept_ && *alive_) transfer_.connectionBusy_ = false;
}

UploadTransfer::UploadTransfer(ITransferOwner& owner)
    : owner_(owner),
      connection_(std::make_shared<HttpConnection>()),
      alive_(std::make_shared<bool>(true)) {}

UploadTransfer::~UploadTransfer() {
  *alive_ = false;
  abortRequested_ = 1;
  // A request running further up the stack keeps its own reference to the client handle and
  // releases it when it returns; closing it here would pull it out from under that request.
  if (runDepth_ == 0) connection_->Close();
}

void UploadTransfer::SetCancelKey() {
  cancelKey_ = owner_.Control().CancelKey();
  goneKnown_ = false;
}

bool UploadTransfer::Gone() const {
  // Asked after every block of file data; the registry's lock is taken only when some entry has
  // changed since the last answer.
  const uint64_t generation = platform::CancelRegistryGeneration();
  if (!goneKnown_ || generation != goneGeneration_) {
    gone_ = platform::IsCancelled(cancelKey_) != 0;
    goneGeneration_ = generation;
    goneKnown_ = true;
  }
  return gone_;
}

bool UploadTransfer::Connect() {
  if (connected_) return true;
  address_ = owner_.GetServerAddress();
  if (!address_.Usable() || !connection_->Open(options_)) {
    platform::ShowMessageText(0,
                              resources::LoadString(resources::kStringNoConnectionStart) +
                                  address_.host +
                                  resources::LoadString(resources::kStringNoConnectionEnd),
                              0, platform::kMbOk);
    return false;
  }
  connected_ = true;
  return true;
}

void UploadTransfer::Disconnect() {
  connection_->Close();
  connected_ = false;
}

std::string UploadTransfer::ObjectUrl(const std::string& objectName) const {
  return RequestUrl(address_, objectName);
}

void UploadTransfer::ReportError(int code, const std::string& text) {
  auto& control = owner_.Control();
  char refresh[32];
  std::snprintf(refresh, sizeof refresh, "error=%d", code);
  control.SetPropRefresh(refresh);
  control.SetPropRefreshErrorMsg("errorMsg=" + text);
  control.FireRefresh(static_cast<int16_t>(code), text);
}

bool UploadTransfer::AskCancel() {
  const bool dropZone = platform::ControlTypeOf(variant_) == platform::ControlType::DropZone;
  const std::shared_ptr<bool> alive = alive_;
  const int answer = platform::ShowMessage(
      owner_.Control().Window(),
      dropZone ? resources::kStringAskCancelPhotos : resources::kStringAskCancel,
      dropZone ? resources::kStringAskCancelPhotosCaption : resources::kStringAskCancelCaption,
      platform::kMbQuestionYesNo);
  // The question is modal: the panel, and this object with it, may have gone meanwhile.
  if (!*alive) return answer == platform::kIdYes;
  if (answer == platform::kIdYes) abortRequested_ = 1;
  return abortRequested_ != 0;
}

std::string UploadTransfer::BuildSessionParts() const {
  auto& control = owner_.Control();
  return transfer::BuildSessionParts(variant_, control.SID(), control.SI(), control.msgid());
}

std::string UploadTransfer::FileNameToSend(const uploadlist::UploadEntry& entry,
                                           bool single) const {
  const bool converted = entry.IsConverted();
  if (owner_.Control().RecursiveUpload() != 0 &&
      (platform::HoldsControlType(variant_, platform::ControlType::Standard) ||
       platform::HoldsControlType(variant_, platform::ControlType::DropZone)) &&
      !single && entry.GetRelativeName() != entry.GetPath()) {
    return LocalRelativeName(
        entry.GetPath(), entry.GetRelativeName(),
        converted ? entry.GetConvertedRelativeName() : entry.GetRelativeName());
  }
  return converted ? entry.GetUploadFileName() : entry.GetFileName();
}

std::string UploadTransfer::BuildPartHeader(uploadlist::UploadEntry* entry, int index,
                                            bool single) const {
  const std::string name = PartName(variant_, entry ? index : -1);
  if (!entry) return transfer::BuildPartHeader(name, {}, std::string(kTextContentType));
  const std::string contentType =
      entry->IsImage() ? ImageContentType(entry->GetImageFormat()) : std::string(kOctetContentType);
  return transfer::BuildPartHeader(name, FileNameToSend(*entry, single), contentType);
}

void UploadTransfer::ReportProgress(uint32_t fileSent, uint32_t fileSize) {
  ProgressInputs in;
  in.batchSent = batchSent_;
  in.batchTotal = batchTotal_;
  in.fileSent = fileSent;
  in.fileSize = fileSize;
  in.batchStart = batchStart_;
  in.fileStart = fileStart_;
  in.now = std::time(nullptr);
  in.single = run_.single;
  in.perFile = run_.perFile;
  const ProgressStep step = ComputeProgressStep(in);
  owner_.SetProgress(step.batchPercent, step.filePercent, step.batchBarValue, step.fileBytes);
  owner_.SetRemaining(step.batchSeconds, step.fileSeconds);
  // A step that measured nothing (first second, nothing sent yet) keeps the stored rate, so
  // the status box never divides by a zero rate.
  if (step.rate > 0.0f) platform::SetBps(step.rate);
}

// ---- Per-file steps, called by the body while it is sent --------------------------------

// A file is shown when its data begins to leave the machine (ShowSent), not when it is opened.
void UploadTransfer::BeforeFile(size_t) {}

void UploadTransfer::ShowFile(size_t file) {
  const RequestFile& sent = (*run_.files)[file];
  owner_.SetTotals(BatchBarRange(batchTotal_, run_.perFile), sent.sourceSize);
  owner_.SetFile(sent.shownName, sent.sourceSize, batchTotal_,
                 run_.firstIndex + static_cast<int>(file), run_.count);
  owner_.ShowImage(sent.image ? sent.sourcePath : std::string());
  fileStart_ = std::time(nullptr);
}

void UploadTransfer::FileOpenFailed(size_t file) {
  const std::string text = resources::LoadString(resources::kStringFileNotOpenedStart) +
                           (*run_.files)[file].sourcePath +
                           resources::LoadString(resources::kStringFileNotOpenedEnd);
  *run_.errorText = text;
  *run_.errorCode = kErrorCheck;
  // Last: the box is modal, and this object may be gone once it returns.
  platform::ShowMessageText(0, text, 0, platform::kMbOk);
}

void UploadTransfer::FileSizeChanged(size_t file, int64_t actualSize) {
  const RequestFile& sent = (*run_.files)[file];
  *run_.errorText = SizeChangedText(sent.sourcePath, sent.sourceSize, actualSize);
  *run_.errorCode = kErrorGeneral;
}

void UploadTransfer::FileStarted(size_t) {}

BodyStop UploadTransfer::AfterBlock(size_t, uint32_t, uint32_t) {
  if (Gone()) return BodyStop::kGone;
  return PumpWhenDue();
}

BodyStop UploadTransfer::WhileSending(const BodyPosition& left) {
  const BodyStop stop = ShowSent(left);
  if (stop != BodyStop::kNone) return stop;
  return PumpWhenDue();
}

BodyStop UploadTransfer::ShowSent(const BodyPosition& left) {
  // A body without files (the check) has nothing to show.
  if (left.file < 0 || !run_.files || static_cast<size_t>(left.file) >= run_.files->size()) {
    return BodyStop::kNone;
  }
  bool stepDue = false;
  while (run_.shownFile < left.file) {
    if (run_.shownFile >= 0) {
      // The shown file has left entirely: its last step shows it whole.
      const uint32_t size = (*run_.files)[static_cast<size_t>(run_.shownFile)].sourceSize;
      batchSent_ = run_.requestBase + run_.shownFileBase + size;
      ReportProgress(size, size);
      run_.shownFileBase += size;
    }
    ++run_.shownFile;
    ShowFile(static_cast<size_t>(run_.shownFile));
    stepDue = true;
    // Every file is followed by a pump, so the panel shows each new file.
    run_.lastPump = std::chrono::nanoseconds{-kPumpInterval};
    if (run_.shownFile < left.file) {
      const BodyStop stop = PumpWhenDue();
      if (stop != BodyStop::kNone) return stop;
    }
  }
  const std::time_t now = std::time(nullptr);
  if (stepDue || left.fileBytes != run_.shownBytes || now != run_.lastStep) {
    run_.shownBytes = left.fileBytes;
    run_.lastStep = now;
    batchSent_ = run_.requestBase + static_cast<uint32_t>(left.batchBytes);
    ReportProgress(left.fileBytes, (*run_.files)[static_cast<size_t>(left.file)].sourceSize);
  }
  return BodyStop::kNone;
}

BodyStop UploadTransfer::PumpWhenDue() {
  // Pumping costs far more than a block; it is done when the interface may have something to
  // show or do, which a few milliseconds without a pump cannot change. Without a pump nothing
  // can have changed the cancellation entry or the cancel mark since the last check.
  const auto now = CoarseNow();
  if (now - run_.lastPump >= kPumpInterval) {
    run_.lastPump = now;
    const std::shared_ptr<bool> alive = alive_;
    owner_.Control().PumpPendingMessages();
    // The page may have destroyed the control, and with it this object, inside the pump.
    if (!*alive || Gone()) return BodyStop::kGone;
  }
  if (abortRequested_) return BodyStop::kUserCancel;
  return BodyStop::kNone;
}

// ---- Runs ---------------------------------------------------------------------------------

bool UploadTransfer::CheckCancelled(const std::shared_ptr<bool>& alive) const {
  return !*alive || Gone() || abortRequested_ != 0;
}

void UploadTransfer::AfterFileFailure(std::string& errorText, int& errorCode) {
  if (Gone()) return;
  if (owner_.Control().UseCheck() == 0) return;
  const std::shared_ptr<bool> alive = alive_;
  uploadlist::UploadList& list = *run_.list;
  if (!Check(list, errorText)) {
    // The check pumps while its reply is awaited: a cancel there says nothing more, and this
    // object may be gone.
    if (CheckCancelled(alive)) return;
    if (!errorText.empty()) {
      platform::ShowMessageText(0, resources::LoadString(resources::kStringCheckFailed) + errorText,
                                0, platform::kMbOk);
      errorCode = kErrorCheck;
    }
  } else if (*alive) {
    int32_t code = 0;
    list.GetBatchCheckResult(code, errorText);
  }
}

std::vector<UploadTransfer::RequestFile> UploadTransfer::FilesToSend(uploadlist::UploadList& list,
                                                                     bool single) {
  std::vector<RequestFile> files;
  files.reserve(list.GetCount());
  std::string key;
  uploadlist::UploadEntry* entry = nullptr;
  list.ResetIteration();
  while (list.GetNext(key, entry)) {
    RequestFile file;
    file.path = entry->GetPath();
    file.sourcePath = SourcePath(*entry);
    file.sourceSize = SourceSize(*entry);
    const bool dropZone = platform::ControlTypeOf(variant_) == platform::ControlType::DropZone;
    file.shownName = dropZone ? entry->GetDisplayName() : file.sourcePath;
    file.fileName = FileNameToSend(*entry, single);
    file.image = entry->IsImage();
    file.contentTypeLine =
        file.image ? ImageContentType(entry->GetImageFormat()) : std::string(kOctetContentType);
    files.push_back(std::move(file));
  }
  return files;
}

UploadTransfer::Sent UploadTransfer::SendRequest(const std::vector<RequestFile>& files,
                                                 int firstIndex, std::string& errorText,
                                                 int& errorCode) {
  const std::shared_ptr<bool> alive = alive_;
  const uint32_t batchSentBefore = batchSent_;
  // The fixed boundary serves every request whose files do not hold it.
  std::string boundary(kBoundary);
  for (int attempt = 1;; ++attempt) {
    long delimiterFile = -1;
    const Sent sent =
        SendRequestWith(files, firstIndex, boundary, errorText, errorCode, delimiterFile);
    if (!*alive) return Sent::kDestroyed;
    if (delimiterFile < 0) return sent;
    if (attempt == kDelimiterAttempts) {
      errorText = DelimiterInFileText(files[static_cast<size_t>(delimiterFile)].path);
      errorCode = kErrorGeneral;
      return Sent::kFailed;
    }
    // Nothing of the stopped request counts: its files go out again from their start.
    batchSent_ = batchSentBefore;
    boundary = RandomBoundary();
  }
}

UploadTransfer::Sent UploadTransfer::SendRequestWith(const std::vector<RequestFile>& files,
                                                     int firstIndex, const std::string& boundary,
                                                     std::string& errorText, int& errorCode,
                                                     long& delimiterFile) {
  run_.files = &files;
  run_.firstIndex = firstIndex;
  run_.errorText = &errorText;
  run_.errorCode = &errorCode;
  run_.requestBase = batchSent_;
  run_.shownFile = -1;
  run_.shownFileBase = 0;
  run_.shownBytes = 0;

  std::vector<BodyFile> parts;
  parts.reserve(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const RequestFile& file = files[i];
    const std::string name = PartName(variant_, firstIndex + static_cast<int>(i));
    parts.push_back(
        BodyFile{file.sourcePath, file.sourceSize,
                 transfer::BuildPartHeader(name, file.fileName, file.contentTypeLine, boundary)});
  }
  const auto& control = owner_.Control();
  UploadBody body(
      transfer::BuildSessionParts(variant_, control.SID(), control.SI(), control.msgid(), boundary),
      std::move(parts), BuildClosing(boundary), this, "--" + boundary);
  const RequestConnection connection(*this);
  const std::shared_ptr<bool> alive = alive_;
  HttpOutcome outcome =
      connection->Post(ObjectUrl(owner_.Control().URIUpload()), HeaderLines(boundary),
                       body.AnnouncedLength(), body, nullptr);
  if (!*alive) return Sent::kDestroyed;
  if (outcome.kind == HttpOutcome::Kind::kAborted && body.Stop() == BodyStop::kDelimiterInFile) {
    delimiterFile = body.CurrentFile();
    return Sent::kFailed;
  }
  if (outcome.kind == HttpOutcome::Kind::kReplied && !body.Finished()) {
    // A server may answer (a refusal, mostly) before the body has arrived; the files not sent
    // were not delivered, whatever the status says.
    outcome = HttpOutcome{};
    outcome.kind = HttpOutcome::Kind::kFailed;
    outcome.message = "Der Server hat die Übertragung vor ihrem Ende beantwortet und beendet.";
    outcome.platformError = 12030;
  }

  // The file whose part was being written when the request ended early.
  const long current = body.CurrentFile();
  const std::string currentPath = current >= 0 ? files[current].path : std::string();

  switch (outcome.kind) {
    case HttpOutcome::Kind::kReplied:
      if (outcome.status == 0) {
        errorCode = kErrorGeneral;
        return Sent::kFailed;
      }
      if (outcome.status >= kFirstErrorStatus) {
        // The server refused or failed to store what it received: nothing counts as delivered,
        // and the page learns the status as the user does.
        errorText = UploadStatusText(outcome.status);
        errorCode = kErrorGeneral;
        if (!Gone()) ReportError(static_cast<int>(outcome.status), errorText);
        return Sent::kFailed;
      }
      // Whatever is still reported as held in buffers has arrived, since the server answered.
      if (ShowSent(body.Locate(body.AnnouncedLength())) != BodyStop::kNone) {
        if (!*alive) return Sent::kDestroyed;
      }
      return Sent::kDelivered;

    case HttpOutcome::Kind::kCannotOpen:
      errorCode = run_.perFile ? kErrorCheck : kErrorGeneral;
      platform::ShowMessage(0, resources::kStringUploadOpenRequestFailed, 0, platform::kMbOk);
      return Sent::kFailed;

    case HttpOutcome::Kind::kAborted:
      switch (body.Stop()) {
        case BodyStop::kGone:
          errorCode = kErrorFile;
          return Sent::kFailed;
        case BodyStop::kSizeChanged:
          return Sent::kFailed;  // the error text names the file; nothing was sent of it
        case BodyStop::kReadFailed:
          AfterFileFailure(errorText, errorCode);
          if (!*alive) return Sent::kDestroyed;
          break;
        default:  // the user's cancel, a file that could not be opened
          break;
      }
      // The notices above are modal: this object may have gone meanwhile.
      if (!*alive) return Sent::kDestroyed;
      if (Gone()) {
        errorCode = kErrorFile;
        return Sent::kFailed;
      }
      errorText = currentPath;
      errorCode = kErrorFile;
      return Sent::kFailed;

    case HttpOutcome::Kind::kFailed:
      if (current >= 0 && !body.Finished()) {
        // The connection broke while a file was being sent.
        AfterFileFailure(errorText, errorCode);
        if (!*alive) return Sent::kDestroyed;
        if (!Gone()) errorText = currentPath;
        errorCode = kErrorFile;
        return Sent::kFailed;
      }
      errorText = Truncated(outcome.message);
      errorCode = kErrorGeneral;
      if (run_.perFile && !abortRequested_ && outcome.platformError != 12007) {
        platform::ShowMessageText(owner_.Control().Window(), errorText,
                                  resources::kStringErrorCaption, platform::kMbInfoForeground);
      }
      return Sent::kFailed;
  }
  return Sent::kFailed;
}

bool UploadTransfer::SendAll(uploadlist::UploadList& list, std::string& errorText, int& errorCode) {
  batchStart_ = std::time(nullptr);
  batchSent_ = 0;
  batchTotal_ = list.GetTotalUploadSize();

  const std::vector<RequestFile> files = FilesToSend(list, /*single=*/false);
  if (SendRequest(files, 0, errorText, errorCode) != Sent::kDelivered) return false;
  if (Gone()) {
    errorCode = kErrorFile;
    return false;
  }
  owner_.Control().SetPropRefresh("error=" + std::to_string(kCheckAccepted));
  owner_.Control().FireRefresh(kCheckAccepted, std::string());
  return true;
}

bool UploadTransfer::SendEachFile(uploadlist::UploadList& list, std::string& errorText,
                                  int& errorCode, int checkCode, const std::string& reportText) {
  batchStart_ = std::time(nullptr);
  batchSent_ = 0;
  batchTotal_ = list.GetTotalUploadSize();

  // Taken once: a nested run or the page may change the list between two requests.
  const std::vector<RequestFile> files = FilesToSend(list, /*single=*/true);
  for (size_t i = 0; i < files.size(); ++i) {
    const Sent sent = SendRequest({files[i]}, static_cast<int>(i), errorText, errorCode);
    if (sent == Sent::kDestroyed) return false;
    if (sent != Sent::kDelivered) {
      // A file that failed after the user had confirmed the cancel question still tells the
      // page the check's verdict.
      if (errorCode == kErrorFile && abortRequested_ && !Gone()) ReportError(checkCode, reportText);
      return false;
    }
  }
  if (Gone()) return false;
  ReportError(checkCode, reportText);
  return true;
}

int UploadTransfer::Upload(uploadlist::UploadList& list, std::string& errorText, int& errorCode) {
  // Page script may start another run from a pump inside this one; it runs nested.
  const RunScope scope(*this);

  abortRequested_ = 0;
  if (!Connect()) return 0;
  run_ = RunState{};
  run_.list = &list;
  run_.count = static_cast<int>(list.GetCount());
  run_.single = run_.count == 1;
  run_.perFile = false;

  if (owner_.Control().UseCheck() != 0) {
    const std::shared_ptr<bool> alive = alive_;
    if (!Check(list, errorText)) {
      if (CheckCancelled(alive)) {
        errorCode = kErrorFile;
        return 0;
      }
      if (!errorText.empty()) {
        platform::ShowMessageText(0,
                                  resources::LoadString(resources::kStringCheckFailed) + errorText,
                                  0, platform::kMbOk);
      }
      errorCode = kErrorGeneral;
      return 0;
    }
    // The check's notices are modal: the panel, and this object with it, may have gone.
    if (!*alive) return 0;
    int32_t code = 0;
    list.GetBatchCheckResult(code, errorText);
    if (code > kCheckSomeRefused) {
      int32_t fileCode = 0;
      std::string fileText;
      list.GetLastFileCheckResult(fileCode, fileText);
      if (!fileText.empty()) errorText.clear();
      list.SetLastFileCheckResult(0, std::string());
      errorCode = kErrorGeneral;
      return 0;
    }
    if (list.GetCount() == 0) return 1;
    run_.count = static_cast<int>(list.GetCount());
    run_.single = run_.count == 1;
  }
  return SendAll(list, errorText, errorCode) ? 1 : 0;
}

int UploadTransfer::UploadPerFile(uploadlist::UploadList& list, std::string& errorText,
                                  int& errorCode) {
  const RunScope scope(*this);

  abortRequested_ = 0;
  std::string reportText;
  int32_t checkCode = 0;
  if (!Connect()) return 0;
  if (Gone()) return 0;
  run_ = RunState{};
  run_.list = &list;
  run_.perFile = true;
  list.SetFileErrorRecords(std::string());

  if (owner_.Control().UseCheck() != 0) {
    const std::shared_ptr<bool> alive = alive_;
    if (!Check(list, errorText)) {
      errorCode = CheckCancelled(alive) ? kErrorFile : kErrorCheck;
      return 0;
    }
    if (!*alive) return 0;
    list.GetBatchCheckResult(checkCode, errorText);
    if (checkCode > kCheckSomeRefused) {
      errorCode = kErrorGeneral;
      reportText = list.GetFileErrorRecords();
      ReportError(checkCode, reportText);
      return 0;
    }
    if (checkCode == kCheckSomeRefused) reportText = list.GetFileErrorRecords();
  }
  if (list.GetCount() == 0) {
    ReportError(checkCode, reportText);
    return 1;
  }
  run_.count = static_cast<int>(list.GetCount());
  run_.single = run_.count == 1;
  return SendEachFile(list, errorText, errorCode, checkCode, reportText) ? 1 : 0;
}

}  // namespace transfer
