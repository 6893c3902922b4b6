#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "transfer/HttpConnection.h"
#include "transfer/ServerAddress.h"
#include "transfer/TransferOwner.h"
#include "transfer/UploadBody.h"

namespace uploadlist {
class UploadList;
class UploadEntry;
}  // namespace uploadlist

namespace transfer {

// The transfer object of a progress panel, made and destroyed with the panel: runs an upload
// over an upload list (check exchange, then the multipart upload in one request for all files
// or one request per file), feeds the panel's progress figures, answers the cancel question,
// and hands back a result, an error code and an error text. Keeps one HTTP client handle for
// its whole life, so the server connection is made by the first run and reused by later ones;
// a Server value written after the first run is seen by the next panel's object.
// Everything runs on the UI thread; the run pumps the control's messages between blocks of file
// data, while a slow connection drains the blocks already handed over and while any reply (the
// check's or an upload's) is awaited, during which:
// - the page may destroy the control: the cancellation entry is read before and after each
//   pump, and should the panel destroy this object inside the pump, the run unwinds without
//   touching it (the list handed to the run must outlive the run);
// - page script may start another run of this object: it runs nested, to its end, with its own
//   figures, its own request (on a client handle of its own while the outer request holds the
//   kept one) and its own Refresh; then the outer run goes on where it stood. A run takes what
//   it sends from the list's entries when sending starts, so entries that a nested run or the
//   page removes meanwhile are not touched again.
// The progress figures count the file bytes that have left the machine, not those handed to the
// connection's buffers.
class UploadTransfer : private IUploadBodyHooks {
 public:
  // How often, at most, the control's messages are pumped while file data streams out (the
  // first block of every file is always followed by a pump).
  static constexpr std::chrono::milliseconds kPumpInterval{5};
  // An upload answered with this status or a higher one was not delivered (4xx and 5xx); a
  // 2xx or 3xx answer counts as delivered.
  static constexpr long kFirstErrorStatus = 400;

  explicit UploadTransfer(ITransferOwner& owner);
  virtual ~UploadTransfer();
  UploadTransfer(const UploadTransfer&) = delete;
  UploadTransfer& operator=(const UploadTransfer&) = delete;

  // The control type the panel was made for: it picks the session parts, part names and
  // check keyword.
  void SetVariant(int16_t controlType) { variant_ = controlType; }
  int16_t GetVariant() const { return variant_; }
  // Takes the control's cancellation key.
  void SetCancelKey();
  // Test and deployment overrides for the HTTP client (CA file, DNS-over-HTTPS resolver);
  // they take effect when the connection is made (the first run).
  void SetConnectionOptions(const ConnectionOptions& options) { options_ = options; }

  // One run sending every file in one request. Answers non-zero when the files were delivered
  // or nothing was left to send; errorCode and errorText say what went wrong otherwise.
  virtual int Upload(uploadlist::UploadList& list, std::string& errorText, int& errorCode);
  // One run sending each file in its own request (the drop-zone control).
  virtual int UploadPerFile(uploadlist::UploadList& list, std::string& errorText, int& errorCode);
  // Asks the user whether to cancel; on Yes the run stops after its current block. Answers
  // whether cancelling was confirmed.
  virtual bool AskCancel();
  // Makes the HTTP client for the panel's server address once; later calls answer true.
  // Shows the "Verbindung zum Server" notice and answers false when that is impossible.
  virtual bool Connect();
  virtual void Disconnect();
  // Sets PropRefresh, PropRefreshErrorMsg and fires Refresh on the control.
  virtual void ReportError(int code, const std::string& text);
  // The check exchange; answers true when the server's reply was well-formed. Stores verdicts
  // on the list, shows the refused files and removes them.
  virtual bool Check(uploadlist::UploadList& list, std::string& errorText);

  // The pieces of the requests, exactly as they go on the wire.
  std::string BuildSessionParts() const;
  // The part header for an entry (or, with none, the check text part with index -1).
  std::string BuildPartHeader(uploadlist::UploadEntry* entry, int index, bool single) const;
  // The name a file is sent under, in local form (levels separated by "/"; the wire writes them
  // "\"-separated): its relative name when RecursiveUpload is set in control types 0 and 2 and
  // the request carries all files, else its bare file name; the converted copy's names for a
  // converted entry.
  std::string FileNameToSend(const uploadlist::UploadEntry& entry, bool single) const;
  // The check lines of the list and their total length.
  bool BuildCheckLines(uploadlist::UploadList& list, std::string& lines, uint64_t& length) const;

  bool IsConnected() const { return connected_; }
  // How many runs of this object are on the stack (more than one when runs are nested).
  int RunDepth() const { return runDepth_; }
  const ServerAddress& ConnectedAddress() const { return address_; }
  bool AbortRequested() const { return abortRequested_ != 0; }

 protected:
  // Classifies the check reply's lines and applies their verdicts (see Check).
  virtual bool HandleCheckReply(long status, const std::string& reply, uploadlist::UploadList& list,
                                std::string& errorText);
  // After every block of file data: the percentages, bar values and remaining times for the
  // panel; the measured rate becomes the process-wide transfer rate.
  virtual void ReportProgress(uint32_t fileSent, uint32_t fileSize);

 private:
  // One file as a run sends it, taken from its entry when sending starts.
  struct RequestFile {
    std::string path;        // the entry's own path (the error text names it)
    std::string sourcePath;  // the file read: the converted copy for a converted entry
    uint32_t sourceSize = 0;
    std::string shownName;  // as the panel shows it
    std::string fileName;   // as sent in the part header
    std::string contentTypeLine;
    bool image = false;  // the entry is an image: the panel shows its picture while it is sent
  };
  // What the current request's body needs to know about the run.
  struct RunState {
    uploadlist::UploadList* list = nullptr;
    const std::vector<RequestFile>* files = nullptr;  // the files of the current request
    int firstIndex = 0;                               // the run index of (*files)[0]
    int count = 0;                                    // files in the list
    bool single = false;                              // the list holds exactly one file
    bool perFile = false;
    std::string* errorText = nullptr;
    int* errorCode = nullptr;
    std::chrono::nanoseconds lastPump{0};  // on the coarse monotonic clock
    // The progress shown for the current request: counted from the bytes that have left the
    // machine, so it trails the blocks read by what the connection's buffers hold.
    uint32_t requestBase = 0;    // file bytes of the batch's earlier requests
    long shownFile = -1;         // the request's file the panel shows (-1: none yet)
    uint32_t shownFileBase = 0;  // file bytes of the request's files before it
    uint32_t shownBytes = 0;     // its bytes in the last progress step
    std::time_t lastStep = 0;    // when that step was made (whole seconds)
  };
  enum class Sent { kDelivered, kFailed, kDestroyed };
  // One run's scope: sets this object up for a new run and, when the run ends, gives a run it
  // was nested in its own figures back (unless the object died meanwhile).
  class RunScope;

  // The client handle for one request: the kept one, or, while a request further up the stack
  // holds that one, a handle of its own for this request alone.
  class RequestConnection {
   public:
    explicit RequestConnection(UploadTransfer& transfer);
    ~RequestConnection();
    RequestConnection(const RequestConnection&) = delete;
    RequestConnection& operator=(const RequestConnection&) = delete;
    HttpConnection* operator->() const { return connection_.get(); }

   private:
    UploadTransfer& transfer_;
    std::shared_ptr<bool> alive_;
    std::shared_ptr<HttpConnection> connection_;
    bool kept_ = false;
  };

  // The files of the list in list order, as they are to be sent.
  std::vector<RequestFile> FilesToSend(uploadlist::UploadList& list, bool single);
  bool SendAll(uploadlist::UploadList& list, std::string& errorText, int& errorCode);
  bool SendEachFile(uploadlist::UploadList& list, std::string& errorText, int& errorCode,
                    int checkCode, const std::string& reportText);
  // One upload request over the given files; maps every way it can end to the run's outcome.
  // A file that holds the delimiter line has the request sent again with a fresh boundary.
  // kDestroyed whenever this object is gone when it returns.
  Sent SendRequest(const std::vector<RequestFile>& files, int firstIndex, std::string& errorText,
                   int& errorCode);
  // One attempt of SendRequest with the given boundary; `delimiterFile` names the file whose
  // data held "--" boundary (the request was stopped before that block went out), else -1.
  Sent SendRequestWith(const std::vector<RequestFile>& files, int firstIndex,
                       const std::string& boundary, std::string& errorText, int& errorCode,
                       long& delimiterFile);
  // A failure while a file was being sent: the server's view is asked for again when the
  // check is in use.
  void AfterFileFailure(std::string& errorText, int& errorCode);
  std::string ObjectUrl(const std::string& objectName) const;
  // After a check that answered false: whether the user cancelled it or the control went away
  // meanwhile (`alive` copied before the check; this object is not touched once it is gone).
  bool CheckCancelled(const std::shared_ptr<bool>& alive) const;
  bool Gone() const;

  // IUploadBodyHooks: the per-file and per-block steps of sending one file.
  void BeforeFile(size_t file) override;
  void FileOpenFailed(size_t file) override;
  void FileSizeChanged(size_t file, int64_t actualSize) override;
  void FileStarted(size_t file) override;
  BodyStop AfterBlock(size_t file, uint32_t bytesRead, uint32_t fileSent) override;
  BodyStop WhileSending(const BodyPosition& left) override;
  // Brings the panel up to what has left the machine: each file of the request is shown when
  // its data begins to leave and gets a last step at its full size when it has left entirely;
  // a step follows whenever the count moved or a second passed. Pumps after showing a file.
  BodyStop ShowSent(const BodyPosition& left);
  // Before a file's first progress step: the bars' ranges and the file's name.
  void ShowFile(size_t file);
  // Pumps the control's messages when the last pump is kPumpInterval ago (or a new file
  // began), then checks the cancellation entry and the cancel mark.
  BodyStop PumpWhenDue();

  ITransferOwner& owner_;
  // Shared with the stack of a running request, so the client handle outlives this object when
  // the object is destroyed from inside the request's pump.
  std::shared_ptr<HttpConnection> connection_;
  // Set to false by the destructor; a running request holds a copy to learn that it must not
  // touch this object any more.
  std::shared_ptr<bool> alive_;
  ConnectionOptions options_;
  ServerAddress address_;
  bool connected_ = false;
  // The kept client handle is carrying a request (further up the stack).
  bool connectionBusy_ = false;
  int abortRequested_ = 0;
  int16_t variant_ = 0;
  std::string cancelKey_;
  // The last answer of Gone and the registry's generation it was read at.
  mutable bool goneKnown_ = false;
  mutable bool gone_ = false;
  mutable uint64_t goneGeneration_ = 0;
  int runDepth_ = 0;

  uint32_t batchTotal_ = 0;
  uint32_t batchSent_ = 0;
  std::time_t batchStart_ = 0;
  std::time_t fileStart_ = 0;
  RunState run_;
};

// Message texts of a run that the string table does not hold.
std::string SizeChangedText(const std::string& path, uint32_t recorded, int64_t actual);
// The upload request was answered with an error status (4xx or 5xx).
std::string UploadStatusText(long status);
std::string DelimiterInFileText(const std::string& path);

}  // namespace transfer
