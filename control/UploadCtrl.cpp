/*
 * The upload control widget. It keeps three boxes (file collector, converter, progressor) that are
 * shown one at a time by view mode, and it runs uploads through a RunHost that hands the upload
 * sequence adapters over those boxes. Create registers a window handle and cancel key, builds the
 * boxes' windows, fires StartInit and starts a one-shot timer; DestroyWindow undoes these steps,
 * but the cancel key stays while a run is still on the stack. A skin bitmap is taken from the
 * cache when its file and settings record agree. Otherwise it is queued in the shared SkinQueues
 * for a worker, whose finished download comes back as a private message that ApplyFinishedBitmap
 * applies.
 */
#include "control/UploadCtrl.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

#include "control/DownloadThread.h"
#include "control/SkinCache.h"
#include "panels/ConverterBox.h"
#include "panels/FileCollectorBox.h"
#include "panels/ProgressorBox.h"
#include "platform/CancelRegistry.h"
#include "platform/ControlValues.h"
#include "platform/DialogService.h"
#include "platform/ProcessValues.h"
#include "platform/WindowMessages.h"
#include "platform/qt/MessagePump.h"
#include "platform/qt/PrivateMessageEvent.h"
#include "platform/qt/WindowRegistry.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "uploadlist/AdmissionRules.h"
#include "uploadlist/UploadList.h"

namespace control {
namespace {

// Delay of the one-shot timer that Create starts for the old-toolbar check.
constexpr int kTimerDelayMs = 500;
using resources::kStringOldToolbar;
constexpr int kStringHint = resources::kStringHintCaption;

// Function-local static, so one hook is shared by every control in the process and is set through
// SetAboutBoxHook.
CUploadCtrl::AboutBoxHook& AboutHook() {
  static CUploadCtrl::AboutBoxHook hook;
  return hook;
}

CUploadCtrl::OldToolbarCheck& ToolbarCheck() {
  static CUploadCtrl::OldToolbarCheck check;
  return check;
}

// Gives 0 to 15 for a hexadecimal digit in either case, and -1 for anything else.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the colour pair at `pos`; -1 when either character is not a hexadecimal digit.
int HexPair(const std::string& text, size_t pos) {
  // Reads text[pos] and text[pos + 1] unchecked, so the caller makes sure both exist. For
  // "#FF8000" at position 3 this gives 8 * 16 + 0 = 128.
  const int high = HexDigit(text[pos]);
  const int low = HexDigit(text[pos + 1]);
  return (high < 0 || low < 0) ? -1 : high * 16 + low;
}

// The three boxes as the upload sequence sees them.
class CollectorAdapter : public IFileCollectorBox {
 public:
  explicit CollectorAdapter(panels::CFileCollectorBox& box) : box_(box) {}
  void ClearTransferList() override { box_.ClearTransferList(); }
  void ShowConversionFailure(int kind, const std::string& fileName) override {
    box_.ShowConversionFailure(kind, fileName);
  }

 private:
  panels::CFileCollectorBox& box_;
};

class ConverterAdapter : public IConverterBox {
 public:
  explicit ConverterAdapter(panels::CConverterBox& box) : box_(box) {}
  void Reset() override { box_.Reset(); }
  bool Convert(uploadlist::UploadList& list, int& kind, std::string& text) override {
    return box_.Convert(list, kind, text);
  }

 private:
  panels::CConverterBox& box_;
};

class ProgressorAdapter : public IProgressorBox {
 public:
  explicit ProgressorAdapter(panels::CProgressorBox& box) : box_(box) {}
  // The sequence's Reset maps to the progressor's ResetProgress.
  void Reset() override { box_.ResetProgress(); }
  void SetExpectedBytes(uint32_t bytes) override { box_.SetExpectedBytes(bytes); }
  bool RunTransfer(uploadlist::UploadList& list, int& code, std::string& text) override {
    return box_.RunTransfer(list, code, text);
  }

 private:
  panels::CProgressorBox& box_;
};

}  // namespace

// The control as the upload sequence's host. The boxes are long-lived objects, so the adapters
// stay valid across rebuilds.
class CUploadCtrl::RunHost : public IUploadRunHost {
 public:
  // Binds to the boxes when it is built, so the boxes must exist first, as the constructor
  // ensures.
  explicit RunHost(CUploadCtrl& control)
      : control_(control),
        collector_(*control.collector_),
        converter_(*control.converter_),
        progressor_(*control.progressor_) {}

  platform::IUploadControl& Control() override { return control_; }
  std::string SizeLimitMessage() const override { return control_.SizeLimitMessage(); }
  void SetViewMode(int mode) override { control_.SetViewMode(mode); }
  IFileCollectorBox& FileCollector() override { return collector_; }
  IConverterBox& Converter() override { return converter_; }
  IProgressorBox& Progressor() override { return progressor_; }

 private:
  CUploadCtrl& control_;
  CollectorAdapter collector_;
  ConverterAdapter converter_;
  ProgressorAdapter progressor_;
};

void CUploadCtrl::SetAboutBoxHook(AboutBoxHook hook) { AboutHook() = std::move(hook); }

void CUploadCtrl::SetOldToolbarCheck(OldToolbarCheck check) { ToolbarCheck() = std::move(check); }

CUploadCtrl::CUploadCtrl(QWidget* parent) : QWidget(parent) {
  setObjectName("CUploadCtrl");
  sizeLimitMessage_ = uploadlist::kDefaultSizeLimitMessage;
  const UserSettings settings = LoadUserSettings();
  platform::SetBps(static_cast<float>(settings.pbs));
  platform::SetSizeType(settings.sizeType);
  // The boxes are created next, and each is constructed with this control.
  properties_.SetNumber(P::ShowPreview, settings.showPreview);
  // The boxes exist from construction on; only their windows come and go.
  collector_ = new panels::CFileCollectorBox(*this, this);
  converter_ = new panels::CConverterBox(*this, this);
  progressor_ = new panels::CProgressorBox(*this, this);
  // Made last, after the boxes it binds to.
  runHost_ = std::make_unique<RunHost>(*this);
}

CUploadCtrl::~CUploadCtrl() {
  // The window goes first: this stops the skin workers and cancels any pumping run before settings
  // are saved.
  DestroyWindow();
  UserSettings settings;
  settings.pbs = TruncateRate(platform::Bps());
  settings.sizeType = platform::SizeType();
  settings.showPreview = ShowPreview();
  SaveUserSettings(settings);
  // Also stops workers when there was no window to destroy; the call waits for them.
  StopSkinWorkers(true);
  // The host goes before the boxes its adapters refer to.
  runHost_.reset();
  // The boxes go before the members they read while they are torn down.
  delete progressor_;
  delete converter_;
  delete collector_;
  progressor_ = nullptr;
  converter_ = nullptr;
  collector_ = nullptr;
}

bool CUploadCtrl::Create(QWidget* parent) {
  // A second Create while a window exists does nothing and answers false.
  if (HasWindow()) return false;
  if (parent) setParent(parent);
  window_ = platform::NewWindowHandle();
  platform::WindowRegistry::Register(window_, this);
  // From here on, finished skin downloads are posted to this window.
  skinQueues_->SetWindow(window_);
  cancelKey_ = platform::FormatCancelKey(window_);
  // A fresh key starts at 0 (not cancelled), so runs under this window can tell a later destroy by
  // reading it.
  platform::SetCancelFlag(cancelKey_, 0);
  Rebuild();
  emit WindowCreated();
  FireEvent(kEventStartInit, "StartInit", {});
  // StartInit's handler may already have destroyed the window.
  if (!HasWindow()) return true;
  // Started only when the window survived StartInit; timerEvent kills it after it fires once.
  timerId_ = startTimer(kTimerDelayMs);
  return true;
}

void CUploadCtrl::DestroyWindow() {
  if (!HasWindow()) return;
  // Set first, so a run that is pumping messages sees the cancel before the boxes go away.
  platform::SetCancelFlag(cancelKey_, 1);
  StopSkinWorkers(true);
  // Cleared after the workers are stopped, so a download finished afterwards is not posted to a
  // gone window.
  skinQueues_->SetWindow(0);
  // A run still on the stack removes the entry when it unwinds; until then it must read 1.
  if (!runInProgress_ && runDepth_ == 0) platform::RemoveCancelKey(cancelKey_);
  if (timerId_ != 0) {
    killTimer(timerId_);
    timerId_ = 0;
  }
  collector_->DestroyWindow();
  converter_->DestroyWindow();
  progressor_->DestroyWindow();
  platform::WindowRegistry::Unregister(window_);
  window_ = 0;
  emit WindowDestroyed();
}

void CUploadCtrl::Rebuild() {
  if (!HasWindow()) return;
  // Each box window is destroyed and made again at the control's full size.
  collector_->DestroyWindow();
  converter_->DestroyWindow();
  progressor_->DestroyWindow();
  for (QWidget* box : {static_cast<QWidget*>(collector_), static_cast<QWidget*>(converter_),
                       static_cast<QWidget*>(progressor_)}) {
    box->setGeometry(rect());
  }
  collector_->CreateWindow();
  converter_->CreateWindow();
  progressor_->CreateWindow();
  ++rebuildCount_;
  SetViewMode(kViewFiles);
  // The pump in SetViewMode may have run script that destroyed the window.
  if (!HasWindow()) return;
  // StartSkinWorker stops any earlier worker first, so a rebuild leaves one registered worker.
  StartSkinWorker();
  // Requested once per control; later BitmapPath writes go through WriteBitmapPath.
  if (!BitmapPath().empty() && !bitmapsRequested_) {
    RequestSkinBitmaps(BitmapPath());
    bitmapsRequested_ = true;
  }
}

void CUploadCtrl::SetViewMode(int mode) {
  viewMode_ = mode;
  const bool files = mode == kViewFiles;
  const bool converter = mode == kViewConverter;
  const bool progress = mode == kViewProgress;
  if (progress && platform::ControlTypeOf(ControlType()) == platform::ControlType::DropZone) {
    // A drop zone expects 25% more than the list's total. For example, 800000 bytes in the list
    // give 1000000 expected bytes.
    const double expected = 1.25 * collector_->List().GetTotalUploadSize();
    progressor_->SetExpectedBytes(static_cast<uint32_t>(expected));
  }
  // Hide first, so two boxes are never shown at once.
  if (!files) collector_->hide();
  if (!converter) converter_->hide();
  if (!progress) progressor_->hide();
  // A box whose window does not exist stays hidden.
  if (files && collector_->HasWindow()) collector_->show();
  if (converter && converter_->HasWindow()) converter_->show();
  if (progress && progressor_->HasWindow()) progressor_->show();
  PumpPendingMessages();
}

void CUploadCtrl::PumpPendingMessages() { platform::PumpPendingMessages(cancelKey_); }

void CUploadCtrl::Add(const std::string& name) {
  collector_->AddPath(name);
  // A path the list refused is reported against this window.
  collector_->List().ShowRefusedNotice(window_);
}

void CUploadCtrl::Upload() {
  uploadlist::UploadList& list = collector_->List();
  // An empty list starts no run, and the list is cleared only when the run answers 1.
  if (list.GetCount() == 0) return;
  if (RunUpload(list) == 1) collector_->ClearTransferList();
}

int CUploadCtrl::RunUpload(uploadlist::UploadList& list) {
  // Without a window there are no boxes to show and no registry entry to guard the run.
  if (!HasWindow()) return 0;
  // Copied because a nested destroy and re-create replaces cancelKey_, and this run must keep
  // checking its own entry.
  const std::string key = cancelKey_;
  const int outerViewMode = viewMode_;
  // The depth counts runs on the stack, and DestroyWindow leaves the cancel key in place while it
  // is above 0.
  ++runDepth_;
  const int result = control::RunUpload(*runHost_, list);
  --runDepth_;
  // A run nested in another (started by page script while that one pumped) leaves the outer
  // run's box shown again, since the outer run goes on where it stood.
  if (runDepth_ > 0 && HasWindow() && platform::IsCancelled(key) == 0 &&
      viewMode_ != outerViewMode) {
    SetViewMode(outerViewMode);
  }
  // The window went away while this run was the last one on the stack: the entry was left for
  // it. A run started from the user interface leaves it to its starter, which checks it next.
  if (runDepth_ == 0 && !HasWindow() && !runInProgress_ && platform::IsCancelled(key) != 0) {
    platform::RemoveCancelKey(key);
  }
  return result;
}

bool CUploadCtrl::BrowseForFiles() {
  // Copied like in RunUpload: the dialog and the run pump messages, and the window may be
  // destroyed meanwhile.
  const std::string key = cancelKey_;
  platform::FileDialogRequest request;
  request.filter = "alle Dateien (*.*)|*.*||";
  request.flags =
      platform::kOfnAllowMultiSelect | platform::kOfnPathMustExist | platform::kOfnFileMustExist;
  std::vector<std::string> paths;
  if (platform::DialogService().FileDialog(request, paths) && platform::IsCancelled(key) == 0) {
    for (const std::string& path : paths) collector_->AddPath(path);
    uploadlist::UploadList& list = collector_->List();
    // Only a drop zone reports files that are too large; every type reports refused files.
    const bool dropZone = platform::ControlTypeOf(ControlType()) == platform::ControlType::DropZone;
    if (dropZone) list.ShowTooLargeNotice(window_);
    list.ShowRefusedNotice(window_);
    if (platform::ControlTypeOf(ControlType()) != platform::ControlType::Standard &&
        platform::IsCancelled(key) == 0) {
      // Marks the run as started here, so RunUpload leaves removing the cancel key to the check
      // below.
      runInProgress_ = true;
      RunUpload(list);
    }
  }
  // After a cancel the entry is removed here and the call answers false; otherwise the mark is
  // cleared.
  if (platform::IsCancelled(key) != 0) {
    platform::RemoveCancelKey(key);
    return false;
  }
  runInProgress_ = false;
  return true;
}

void CUploadCtrl::AboutBox() {
  // Copied: the about box is modal and the page may replace the hook meanwhile.
  const AboutBoxHook hook = AboutHook();
  if (hook) hook(*this);
}

void CUploadCtrl::FireRefresh(int16_t error, const std::string& errorMsg) {
  // Fired with the error as a 16-bit integer and the message as text.
  FireEvent(kEventRefresh, "Refresh", {Variant::I2(error), Variant::Text(errorMsg)});
}

void CUploadCtrl::FireEvent(int32_t dispId, const char* name, const std::vector<Variant>& args) {
  // Without a sink the event is dropped.
  if (sink_) sink_->OnEvent(dispId, name, args);
}

bool CUploadCtrl::event(QEvent* event) {
  if (event->type() == platform::PrivateMessageEvent::Type()) {
    const auto* message = static_cast<platform::PrivateMessageEvent*>(event);
    // A known private message is consumed even when its wParam does not match; any other private
    // message goes to the base class.
    if (message->Message() == platform::kMsgPreviewReady) {
      if (message->WParam() == platform::kPreviewReadyParam) OnPreviewReady();
      return true;
    }
    if (message->Message() == platform::kMsgSkinDownload) {
      if (message->WParam() == platform::kSkinDownloadParam) ApplyFinishedBitmap();
      return true;
    }
    return QWidget::event(event);
  }
  return QWidget::event(event);
}

void CUploadCtrl::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Only the damaged part of the control is filled white; the boxes paint over it.
  painter.fillRect(event->rect(), Qt::white);
}

void CUploadCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (QWidget* box : {static_cast<QWidget*>(collector_), static_cast<QWidget*>(converter_),
                       static_cast<QWidget*>(progressor_)}) {
    // Each box always covers the whole control, shown or not.
    box->setGeometry(0, 0, width(), height());
    box->update();
  }
}

void CUploadCtrl::timerEvent(QTimerEvent* event) {
  // Any timer fires once: it is killed before the check, so a message box left open cannot
  // let it fire again.
  killTimer(event->timerId());
  // Only the Create timer clears timerId_, so DestroyWindow does not kill a timer that has already
  // gone.
  if (event->timerId() == timerId_) timerId_ = 0;
  OnTimer();
}

void CUploadCtrl::OnTimer() {
  // Copied for the same reason as the about-box hook, because the message box below is modal.
  const OldToolbarCheck check = ToolbarCheck();
  if (check && check()) {
    platform::ShowMessage(window_, kStringOldToolbar, kStringHint, platform::kMbInfoForeground);
  }
}

void CUploadCtrl::OnPreviewReady() {
  if (collector_->HasWindow()) collector_->RefreshPreview();
}

// --- Skin bitmaps ------------------------------------------------------------------------------

void CUploadCtrl::StartSkinWorker() {
  // Earlier workers are stopped without waiting. If Start fails, no worker is registered and
  // requests stay queued until one is started.
  StopSkinWorkers(false);
  auto worker = std::make_shared<CDownloadThread>(skinQueues_);
  if (!worker->Start()) return;
  std::lock_guard<std::mutex> guard(skinLock_);
  skinWorkers_.push_back(std::move(worker));
}

void CUploadCtrl::StopSkinWorkers(bool wait) {
  std::vector<std::shared_ptr<CDownloadThread>> workers;
  {
    std::lock_guard<std::mutex> guard(skinLock_);
    // Swapped out under the lock, so later calls see an empty list.
    workers.swap(skinWorkers_);
  }
  // Waited for outside the lock, so a thread that needs the lock to finish can finish.
  for (const auto& worker : workers) worker->Stop(wait);
}

void CUploadCtrl::WakeSkinWorkers() {
  std::lock_guard<std::mutex> guard(skinLock_);
  for (const auto& worker : skinWorkers_) {
    // One wake-up per registered worker. The request itself is already in the shared queue.
    worker->Post(platform::kMsgSkinDownload, platform::kSkinDownloadParam);
  }
}

size_t CUploadCtrl::SkinWorkerCount() const {
  std::lock_guard<std::mutex> guard(skinLock_);
  return skinWorkers_.size();
}

void CUploadCtrl::RequestSkinBitmaps(const std::string& basePath) {
  const std::string url = SkinFolderUrl(basePath);
  // A new skin folder may be asked again for files that the panels could not load.
  std::fill(std::begin(refetches_), std::end(refetches_), 0);
  // A drop zone asks only for slot 3. A control holding the Standard type asks for slots 0 to 2,
  // and any other type asks for none.
  if (platform::ControlTypeOf(ControlType()) == platform::ControlType::DropZone) {
    RequestSkinBitmap(3, url + "/arrow.bmp");
  } else if (platform::HoldsControlType(ControlType(), platform::ControlType::Standard)) {
    RequestSkinBitmap(0, url + "/1.bmp");
    RequestSkinBitmap(1, url + "/2.bmp");
    RequestSkinBitmap(2, url + "/pfeil.bmp");
  }
}

void CUploadCtrl::RequestSkinBitmap(int slot, const std::string& url) {
  const std::string path = SkinCachePath(url, false);
  std::error_code error;
  const bool exists = !path.empty() && std::filesystem::is_regular_file(path, error);
  const uintmax_t size = exists ? std::filesystem::file_size(path, error) : 0;
  // An empty cache path, a missing file or a failed size read all go to the queue. A URL without a
  // cache path then fails in the download.
  if (!exists || error) {
    QueueBitmapRequest(slot, url);
    return;
  }
  const SkinRecord record = ReadSkinRecord(slot, path);
  // A cache hit needs a nonzero file whose size and path both match the settings record. A
  // 1024-byte file recorded as 1000 bytes is fetched again.
  if (record.fileName == path && record.fileSize == size && size != 0 && slot >= 0 &&
      slot < SkinBitmapCount()) {
    skinPaths_[static_cast<size_t>(slot)] = path;
    if (collector_->HasWindow()) collector_->SetPanelBitmap(slot, path);
    return;
  }
  QueueBitmapRequest(slot, url);
}

void CUploadCtrl::QueueBitmapRequest(int slot, const std::string& url) {
  // Queue refuses a request already queued or in flight, and the workers are woken only when it
  // takes a new one.
  if (skinQueues_->Queue(SkinRequest{slot, url})) WakeSkinWorkers();
}

std::string CUploadCtrl::SkinBitmapPath(int slot) const {
  // Out-of-range slots give an empty path.
  if (slot < 0 || slot >= SkinBitmapCount()) return {};
  return skinPaths_[static_cast<size_t>(slot)];
}

void CUploadCtrl::RefetchSkinBitmap(int slot, const std::string& fileName) {
  if (slot < 0 || slot >= SkinBitmapCount() || BitmapPath().empty()) return;
  // Each slot may be fetched again at most kMaxRefetches times until RequestSkinBitmaps resets the
  // counts.
  if (refetches_[slot] >= kMaxRefetches) return;
  ++refetches_[slot];
  QueueBitmapRequest(slot, SkinFolderUrl(BitmapPath()) + "/" + fileName);
}

void CUploadCtrl::ApplyFinishedBitmap() {
  // Counted for every message, even when no result is waiting. Each message takes at most one
  // result.
  ++skinMessagesHandled_;
  const std::optional<SkinResult> result = skinQueues_->TakeResult();
  // Incomplete downloads leave no record and no panel bitmap.
  if (!result || result->slot < 0 || !result->complete) return;
  // Written before the range check, so a slot past SkinBitmapCount still gets its record but no
  // panel.
  WriteSkinRecord(result->slot, result->path, result->size);
  if (result->slot >= SkinBitmapCount()) return;
  skinPaths_[static_cast<size_t>(result->slot)] = result->path;
  if (collector_->HasWindow()) collector_->SetPanelBitmap(result->slot, result->path);
}

// --- Property writes with side effects --------------------------------------------------------

int32_t CUploadCtrl::BPS() const {
  // Truncated toward zero and clamped. 1234.7 gives 1234, 3.9e9 gives INT32_MAX, and NaN gives 0,
  // because the negated comparison also catches NaN.
  const double rate = std::trunc(static_cast<double>(platform::Bps()));
  if (!(rate < static_cast<double>(std::numeric_limits<int32_t>::max()))) {
    return std::isnan(rate) ? 0 : std::numeric_limits<int32_t>::max();
  }
  if (rate < static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(rate);
}

void CUploadCtrl::ApplyRuleList(int selector, const std::string& text) {
  // Without a collector window nothing changes. Otherwise the old list for the selector is cleared
  // before the new text is applied.
  if (!collector_->HasWindow()) return;
  collector_->List().ClearExtensionList(selector);
  collector_->List().SetExtensionList(text, selector);
}

void CUploadCtrl::ApplyContentSettings() {
  if (collector_->HasWindow()) collector_->ApplyContentSettings();
}

int16_t CUploadCtrl::IsKorvoUser() const { return platform::IsKorvoUser(); }

void CUploadCtrl::WriteIsKorvoUser(int16_t value) {
  platform::SetIsKorvoUser(value);
  // The background follows the Korvo setting only while no BkColor has been set.
  if (BkColor().empty()) {
    platform::SetBackgroundColor(value != 0 ? platform::kKorvoBackground
                                            : platform::kDefaultBackground);
  }
  Rebuild();
}

void CUploadCtrl::WriteBkColor(const std::string& value) {
  // Needs a "#" and at least six more characters, and anything after the seventh character is
  // ignored. "#1A2B3C" gives red 26, green 43 and blue 60, while a bad value leaves the property
  // and colour unchanged.
  if (value.size() <= 6 || value[0] != '#') return;
  const int red = HexPair(value, 1);
  const int green = HexPair(value, 3);
  const int blue = HexPair(value, 5);
  if (red < 0 || green < 0 || blue < 0) return;
  properties_.SetText(P::BkColor, value);
  platform::SetBackgroundColor(platform::Rgb(red, green, blue));
  Rebuild();
}

void CUploadCtrl::WriteBitmapPath(const std::string& value) {
  // Ignored unless the control type holds Standard or DropZone.
  if (!platform::HoldsControlType(ControlType(), platform::ControlType::Standard) &&
      !platform::HoldsControlType(ControlType(), platform::ControlType::DropZone)) {
    return;
  }
  // Fetched at once only when a window and a worker exist; otherwise Rebuild requests the stored
  // path.
  if (HasWindow() && SkinWorkerCount() > 0) RequestSkinBitmaps(value);
  properties_.SetText(P::BitmapPath, value);
}

std::string CUploadCtrl::ConversionSize() const {
  if (platform::ControlTypeOf(ControlType()) == platform::ControlType::DropZone) {
    // A drop zone answers the stored property; other types ask the collector.
    return Text(P::ConversionSize);
  }
  return collector_->CurrentConversionSize();
}

// --- Persistence -------------------------------------------------------------------------------

PersistedProperties CUploadCtrl::SavePersisted() const {
  PersistedProperties values;
  // Only the properties in kPersistedOrder are copied.
  for (const P property : platform::kPersistedOrder) values.CopyFrom(properties_, property);
  return values;
}

void CUploadCtrl::LoadPersisted(const PersistedProperties& values) {
  for (const P property : platform::kPersistedOrder) properties_.CopyFrom(values, property);
}

void CUploadCtrl::LoadFromBag(const PropertyBag& bag) {
  // Starts from the current values, so the loader starts from the current values for every
  // persisted property.
  PersistedProperties values = SavePersisted();
  control::LoadFromBag(bag, values);
  LoadPersisted(values);
}

PropertyBag CUploadCtrl::SaveToBag() const {
  PropertyBag bag;
  control::SaveToBag(SavePersisted(), bag);
  return bag;
}

bool CUploadCtrl::LoadFromStream(const std::string& bytes) {
  PersistedProperties values = SavePersisted();
  // When the stream cannot be read, no property changes.
  if (!control::LoadFromStream(bytes, values)) return false;
  LoadPersisted(values);
  return true;
}

std::string CUploadCtrl::SaveToStream() const { return control::SaveToStream(SavePersisted()); }

void CUploadCtrl::ResetPersisted() { LoadPersisted(SavePersisted()); }

}  // namespace control
