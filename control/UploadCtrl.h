#pragma once

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "control/Dispatch.h"
#include "control/Persistence.h"
#include "control/SkinQueues.h"
#include "control/UploadRun.h"
#include "panels/BoxOwner.h"
#include "platform/PropertyValues.h"
#include "platform/UploadControl.h"
#include "platform/WindowHandle.h"
#include "widgets/SkinBitmapOwner.h"

class QTimerEvent;

namespace panels {
class CFileCollectorBox;
class CConverterBox;
class CProgressorBox;
}  // namespace panels

namespace control {

class CDownloadThread;

// Dispatch identifiers of the control's methods and events.
constexpr int32_t kDispIdAdd = 43;
constexpr int32_t kDispIdUpload = 44;
constexpr int32_t kDispIdAboutBox = -552;
constexpr int32_t kEventStartInit = 1;
constexpr int32_t kEventRefresh = 2;

// The embeddable upload control: the one object a page sees. It holds the 42 properties, shows
// one of its three full-size boxes (files, conversion, progress) and runs the upload sequence.
//
// Life cycle, as a host drives it (UI thread only):
//   1. construct: initial property values, user settings loaded; no window yet.
//   2. optionally load persisted properties (LoadFromBag / LoadFromStream) and write properties.
//   3. Create(parent): the window exists (handle, cancellation entry 0), the boxes are built,
//      StartInit fires, timer 1 is armed. Creation is explicit; showing the widget does not
//      create it.
//   4. DestroyWindow(): the cancellation entry reads 1, skin workers stop; calls that are still
//      on the stack (a run pumping messages) unwind without touching the boxes.
//   5. delete (or deleteLater) once no call into the control is on the stack: the user settings
//      are written back. The destructor destroys the window first if the host did not.
class CUploadCtrl : public QWidget,
                    public platform::IUploadControl,
                    public IDispatchObject,
                    public panels::IBoxOwner,
                    public widgets::ISkinBitmapOwner {
  Q_OBJECT

 public:
  explicit CUploadCtrl(QWidget* parent = nullptr);
  ~CUploadCtrl() override;

  // --- Hooks the module fills in (process-wide; empty by default) -------------------------
  // Shows the about box modally; AboutBox() does nothing without it.
  using AboutBoxHook = std::function<void(CUploadCtrl& control)>;
  static void SetAboutBoxHook(AboutBoxHook hook);
  // The old-toolbar check run by timer 1: answers true when an outdated toolbar is installed,
  // and the control then shows string 210 with caption 227, style 0x10040, owned by itself.
  using OldToolbarCheck = std::function<bool()>;
  static void SetOldToolbarCheck(OldToolbarCheck check);

  // --- Window ---------------------------------------------------------------------------
  // Creates the control's window inside `parent` (nullptr: keep the current parent). Answers
  // false when the window already exists.
  bool Create(QWidget* parent = nullptr);
  // Window destruction; safe to call twice. The widget stays as an object until deleted.
  void DestroyWindow();
  bool HasWindow() const { return window_ != 0; }

  // --- Dispatch (IDispatchObject) ----------------------------------------------------------
  HResult GetIdOfName(std::string_view name, int32_t& dispId) const override;
  std::vector<MemberInfo> Members() const override;
  HResult GetProperty(int32_t dispId, Variant& value) override;
  HResult PutProperty(int32_t dispId, const Variant& value) override;
  HResult Invoke(int32_t dispId, const std::vector<Variant>& args, Variant& result) override;
  void SetEventSink(IEventSink* sink) override { sink_ = sink; }

  // Set by every property write (also refused and ignored ones); the host's persistence reads
  // and clears it.
  bool IsModified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

  // --- Properties -----------------------------------------------------------------------
  // Every property is read and written through the dispatch interface, as the property table
  // describes it. The typed reads below serve the core and the boxes.
  std::string UploadSectionTitle() const override { return Text(P::UploadSectionTitle); }
  std::string WorkspaceSectionTitle() const override { return Text(P::WorkspaceSectionTitle); }
  std::string Server() const override { return Text(P::Server); }
  int16_t Port() const { return Short(P::Port); }
  std::string User() const { return Text(P::User); }
  std::string Password() const { return Text(P::Password); }
  int32_t DropDirectUpload() const override { return Number(P::DropDirectUpload); }
  // Process-wide, truncated toward zero.
  int32_t BPS() const;
  std::string SID() const override { return Text(P::SID); }
  int32_t DisplayImageAtUpload() const override { return Number(P::DisplayImageAtUpload); }
  std::string URICheck() const override { return Text(P::URICheck); }
  std::string URIUpload() const override { return Text(P::URIUpload); }
  int16_t Timeout() const { return Short(P::Timeout); }
  int16_t DirectoryMode() const override { return Short(P::DirectoryMode); }
  int32_t ConversionQualityActive() const override { return Number(P::ConversionQualityActive); }
  int16_t ConversionSizeType() const override { return Short(P::ConversionSizeType); }
  std::string Version() const { return Text(P::Version); }
  std::string ProtocolVersion() const { return Text(P::ProtocolVersion); }
  int32_t UseCheck() const override { return Number(P::UseCheck); }
  std::string ExtAllow() const override { return Text(P::ExtAllow); }
  std::string ExtDeny() const override { return Text(P::ExtDeny); }
  int16_t RecursiveUpload() const override { return Short(P::RecursiveUpload); }
  int16_t ControlType() const override { return Short(P::ControlType); }
  std::string ContentLine1() const override { return Text(P::ContentLine1); }
  std::string ContentLine2() const override { return Text(P::ContentLine2); }
  std::string DisplayFont() const override { return Text(P::DisplayFont); }
  int16_t DisplayFontSize() const override { return Short(P::DisplayFontSize); }
  std::string ConvertExtAllow() const override { return Text(P::ConvertExtAllow); }
  int32_t ConvertSize() const override { return Number(P::ConvertSize); }
  int16_t ScaleDynamic() const override { return Short(P::ScaleDynamic); }
  std::string msgid() const override { return Text(P::msgid); }
  std::string SI() const override { return Text(P::SI); }
  int16_t ShowPreview() const override { return Short(P::ShowPreview); }
  // Process-wide.
  int16_t IsKorvoUser() const;
  std::string BkColor() const { return Text(P::BkColor); }
  std::string BitmapPath() const { return Text(P::BitmapPath); }
  // Reading through dispatch hands out the text and empties it (read-once); Peek leaves it.
  std::string PeekPropRefresh() const { return Text(P::PropRefresh); }
  void SetPropRefresh(const std::string& text) override;
  int16_t IsLoad() const { return Short(P::IsLoad); }
  int32_t MaxFileSize() const override { return Number(P::MaxFileSize); }
  int32_t MaxImageSize() const override { return Number(P::MaxImageSize); }
  // ControlType 2: the stored text; otherwise the transfer area's current choice.
  std::string ConversionSize() const override;
  std::string PeekPropRefreshErrorMsg() const { return Text(P::PropRefreshErrorMsg); }
  void SetPropRefreshErrorMsg(const std::string& text) override;

  // The batch size-limit message (a format with one "%d").
  std::string SizeLimitMessage() const { return sizeLimitMessage_; }

  // --- Persistence ---------------------------------------------------------------------------
  PersistedProperties SavePersisted() const;
  // Stores the values without side effects (no rebuild, no modified mark).
  void LoadPersisted(const PersistedProperties& values);
  // Page parameters: values that are missing or of the wrong kind keep the current value.
  void LoadFromBag(const PropertyBag& bag);
  PropertyBag SaveToBag() const;
  // The binary stream; a stream that is not whole or of another version changes nothing and
  // answers false.
  bool LoadFromStream(const std::string& bytes);
  std::string SaveToStream() const;
  // The host's reset of the persisted state (a new page without saved values): each default is
  // the current value, so nothing that construction or script has set changes.
  void ResetPersisted();

  // --- Methods and events -----------------------------------------------------------------
  void Add(const std::string& name);
  void Upload() override;
  void AboutBox();
  void FireRefresh(int16_t error, const std::string& errorMsg) override;

  // --- Operations the boxes and the core call -----------------------------------------
  platform::IUploadControl& Control() override { return *this; }
  platform::WindowHandle Window() const override { return window_; }
  std::string CancelKey() const override { return cancelKey_; }
  void PumpPendingMessages() override;
  bool BrowseForFiles() override;
  void ShowFileView() override { SetViewMode(kViewFiles); }
  int RunUpload(uploadlist::UploadList& list) override;
  void SetRunInProgress(bool running) override { runInProgress_ = running; }
  void SetShowPreview(int16_t show) override { properties_.SetNumber(P::ShowPreview, show); }
  bool RunInProgress() const { return runInProgress_; }
  void SetViewMode(int mode);
  int GetViewMode() const { return viewMode_; }

  // The boxes (persistent child widgets; their windows are rebuilt).
  panels::CFileCollectorBox* FileCollectorBox() const { return collector_; }
  panels::CConverterBox* ConverterBox() const { return converter_; }
  panels::CProgressorBox* ProgressorBox() const { return progressor_; }
  // Counts the rebuilds of the boxes since construction (tests and diagnostics).
  int RebuildCount() const { return rebuildCount_; }

  // --- Skin bitmaps --------------------------------------------------------------------------
  // Stops all running download threads without waiting and starts a new one.
  void StartSkinWorker();
  // Stops every download thread; with `wait`, waits up to 1000 ms for each and abandons one
  // that hangs.
  void StopSkinWorkers(bool wait);
  // Wakes every running download thread (a request was queued).
  void WakeSkinWorkers();
  size_t SkinWorkerCount() const;
  // The number of wake-ups the download threads have taken (tests).
  int SkinWakeUps() const { return skinQueues_->wakeUps.load(); }
  // The number of finished-download messages (1128 with 1129) the control has handled (tests).
  int SkinMessagesHandled() const { return skinMessagesHandled_; }
  // Builds the skin folder URL from `basePath` and asks for the bitmaps of the current
  // ControlType (slots 0-2 for 0, slot 3 for 2).
  void RequestSkinBitmaps(const std::string& basePath);
  // Uses the cached file of the URL when its record still matches it (name and a size that is
  // not 0), else queues the download.
  void RequestSkinBitmap(int slot, const std::string& url);
  // Queues one download unless the same (slot, URL) is queued or in flight; wakes the threads.
  void QueueBitmapRequest(int slot, const std::string& url);
  // Message 1128 with 1129: takes one finished download; a whole one gets its record, goes into
  // the slot and, while the transfer area has a window, into its panel.
  void ApplyFinishedBitmap();
  using SkinRequest = control::SkinRequest;
  std::vector<SkinRequest> PendingSkinRequests() const { return skinQueues_->Queued(); }
  // Nothing queued, in flight or waiting to be applied (tests).
  bool SkinDownloadsIdle() const { return skinQueues_->Idle(); }
  // While held, the download threads take no request (tests look at the queue as it was filled).
  void HoldSkinDownloads(bool held) { skinQueues_->SetHeld(held); }

  // ISkinBitmapOwner: the local files applied so far, by slot, and a new fetch of a file that a
  // panel could not load (a few times per slot and BitmapPath, so a skin file that is no bitmap
  // is not fetched for ever).
  int SkinBitmapCount() const override { return static_cast<int>(skinPaths_.size()); }
  std::string SkinBitmapPath(int slot) const override;
  void RefetchSkinBitmap(int slot, const std::string& fileName) override;
  static constexpr int kMaxRefetches = 3;

 signals:
  // Emitted when the control's window is created and when it is destroyed (hosts, tests).
  void WindowCreated();
  void WindowDestroyed();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  class RunHost;

  void MarkModified() { modified_ = true; }
  void Rebuild();
  void FireEvent(int32_t dispId, const char* name, const std::vector<Variant>& args);
  void OnTimer();
  void OnPreviewReady();
  void ApplyRuleList(int selector, const std::string& text);
  void ApplyContentSettings();

  using P = platform::Property;
  std::string Text(P property) const { return properties_.Text(property); }
  int32_t Number(P property) const { return properties_.Number(property); }
  int16_t Short(P property) const { return properties_.Short(property); }
  Variant ReadProperty(const platform::PropertyInfo& info);
  void WriteProperty(const platform::PropertyInfo& info, const Variant& value);
  void StoreProperty(platform::Property property, const Variant& value);
  // Accepted only as "#rrggbb..." with three valid hexadecimal pairs; otherwise ignored.
  void WriteBkColor(const std::string& value);
  // Ignored unless ControlType is 0 or 2.
  void WriteBitmapPath(const std::string& value);
  void WriteIsKorvoUser(int16_t value);

  // The property values, initially those of the property table.
  platform::PropertyValues properties_;
  std::string sizeLimitMessage_;

  // Window and run state.
  panels::CFileCollectorBox* collector_ = nullptr;
  panels::CConverterBox* converter_ = nullptr;
  panels::CProgressorBox* progressor_ = nullptr;
  std::unique_ptr<RunHost> runHost_;
  platform::WindowHandle window_ = 0;
  std::string cancelKey_;
  int viewMode_ = 0;
  bool runInProgress_ = false;
  int runDepth_ = 0;
  bool bitmapsRequested_ = false;
  bool modified_ = false;
  int timerId_ = 0;
  int rebuildCount_ = 0;
  IEventSink* sink_ = nullptr;

  // The download threads, guarded by skinLock_; the skin lists they share with the control.
  mutable std::mutex skinLock_;
  std::vector<std::shared_ptr<CDownloadThread>> skinWorkers_;
  std::shared_ptr<SkinQueues> skinQueues_ = std::make_shared<SkinQueues>();
  // The local file applied to each slot (UI thread), and the fetches the panels asked for.
  std::vector<std::string> skinPaths_ = std::vector<std::string>(4);
  int refetches_[4] = {0, 0, 0, 0};
  int skinMessagesHandled_ = 0;
};

}  // namespace control
