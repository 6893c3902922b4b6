/*
 * Hosts an upload control's file collection: it owns the upload list, builds one of three transfer
 * panels by control type in CreateWindow, and copies the list into the panel's view in
 * RefreshView. Adding files, drops and uploads can show notices or pump messages while the page
 * destroys the control, so those paths copy the cancel key and take a QPointer first, then recheck
 * both with IsGone after each step. Most other methods forward to the current panel and do nothing
 * without one. DestroyWindow clears the handle and queues the panel for deletion.
 */
#include "panels/FileCollectorBox.h"

#include <QApplication>
#include <QResizeEvent>
#include <filesystem>

#include "panels/BoxOwner.h"
#include "panels/CollectorPanel.h"
#include "panels/DropZonePanel.h"
#include "panels/SingleImagePanel.h"
#include "panels/StatusBox.h"
#include "panels/TransferList.h"
#include "panels/TransferPanel.h"
#include "platform/CancelRegistry.h"
#include "platform/ControlValues.h"
#include "platform/ProcessValues.h"
#include "transfer/RateEstimate.h"
#include "uploadlist/FormatSize.h"
#include "widgets/OwnerDrawButton.h"

namespace panels {
namespace {

// Shows the wait cursor for the life of the object.
class WaitCursor {
 public:
  WaitCursor() {
    // The override cursor is only set under a QApplication, and active_ makes Hide and the
    // destructor restore it at most once.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      active_ = true;
    }
  }
  ~WaitCursor() { Hide(); }
  void Hide() {
    if (active_) QApplication::restoreOverrideCursor();
    active_ = false;
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool active_ = false;
};

bool IsFolder(const std::string& path) {
  std::error_code error;
  // The error_code overload turns a missing or unreadable path into false instead of an exception.
  return std::filesystem::is_directory(path, error);
}

}  // namespace

CFileCollectorBox::CFileCollectorBox(IBoxOwner& owner, QWidget* parent)
    : QWidget(parent), owner_(owner) {
  setObjectName("CFileCollectorBox");
  setProperty(widgets::kChildIdProperty, kTransferPanelId);
  setFocusPolicy(Qt::TabFocus);
  hide();
  // The list is set up from the control at construction, before any window exists; CreateWindow
  // reads the same values again.
  controlType_ = owner_.Control().ControlType();
  list_.SetControlType(controlType_);
  list_.SetMaxImageSize(owner_.Control().MaxImageSize());
}

CFileCollectorBox::~CFileCollectorBox() = default;

void CFileCollectorBox::CreateWindow() {
  // A second call hides the old panel and queues it for deletion before the new one is built.
  if (HasWindow()) DestroyWindow();
  platform::IUploadControl& control = owner_.Control();
  handle_ = platform::NewWindowHandle();
  // Later steps compare against this key to learn whether the control was closed while they
  // waited.
  cancelKey_ = platform::FormatCancelKey(control.Window());
  dropGuard_.Register(this);
  controlType_ = control.ControlType();
  list_.SetControlType(controlType_);
  list_.SetMaxImageSize(control.MaxImageSize());

  CTransferPanel* panel = nullptr;
  switch (platform::ControlTypeOf(controlType_)) {
    case platform::ControlType::SingleImage:
      panel = new CSingleImagePanel(*this, owner_, this);
      break;
    case platform::ControlType::DropZone:
      panel = new CDropZonePanel(*this, owner_, this);
      break;
    case platform::ControlType::Standard:
      panel = new CCollectorPanel(*this, owner_, this);
      break;
  }
  // The panel fills the box, and resizeEvent keeps it that way.
  panel->setGeometry(0, 0, width(), height());
  panel->show();
  panel_ = panel;

  // ControlType and MaxImageSize again, with the three extension lists.
  list_.ApplyControlProperties(control);
  SyncStatusRows();
  show();
}

void CFileCollectorBox::DestroyWindow() {
  if (!HasWindow()) return;
  handle_ = 0;
  hide();
  if (panel_) {
    panel_->hide();
    panel_->deleteLater();
  }
  panel_ = nullptr;
}

CTransferList* CFileCollectorBox::ListView() const { return panel_ ? panel_->List() : nullptr; }

void CFileCollectorBox::ChooseDirectoryMode(uploadlist::UploadList& list,
                                            const std::string& path) const {
  // Only standard and drop-zone controls change the mode: a folder with recursive upload on gets
  // relative names, anything else plain file names; single-image controls keep the list's mode.
  if (platform::HoldsControlType(controlType_, platform::ControlType::Standard) ||
      platform::HoldsControlType(controlType_, platform::ControlType::DropZone)) {
    const bool folderTree = owner_.Control().RecursiveUpload() != 0 && IsFolder(path);
    list.SetDirectoryMode(folderTree ? platform::DirectoryMode::kRelativeName
                                     : platform::DirectoryMode::kFileName);
  }
}

void CFileCollectorBox::AddPath(const std::string& path) {
  WaitCursor wait;
  // Copied because cancelKey_ belongs to the box, which may be deleted before the check after Add.
  const std::string key = cancelKey_;
  QPointer<CFileCollectorBox> self(this);
  ChooseDirectoryMode(list_, path);
  list_.Add(owner_.Control().Window(), path, true);
  // Adding may show a notice at once (a file of 4 GB, a folder in the single-image picker),
  // during which the page may close the control.
  if (IsGone(self, key)) return;
  RefreshView();
}

void CFileCollectorBox::RefreshView() {
  CTransferList* view = ListView();
  if (!view) return;
  const uploadlist::UploadList::Entries& entries = list_.GetEntries();
  std::vector<CTransferListModel::Row> rows;
  rows.reserve(entries.size());
  // Each entry becomes a row of its name, its size as kilobyte text and the name again as the key
  // that RemoveSelected reads back.
  for (const auto& [name, entry] : entries) {
    rows.push_back({QString::fromStdString(name),
                    QString::fromStdString(
                        uploadlist::FormatSize(entry.GetSize(), uploadlist::kSizeKilobytes)),
                    name});
  }
  view->Model().SetRows(std::move(rows));
  const uint32_t total = list_.GetTotalSize();
  // The expected time comes from the total bytes at the platform's rate.
  panel_->Refreshed(list_.GetCount(), total, transfer::ExpectedSeconds(total, platform::Bps()));
}

void CFileCollectorBox::StartUpload() {
  // Copied before the run, since after it only the copy can be read if the box is gone; then
  // SetRunInProgress(false) is skipped and only the registry entry is removed.
  const std::string key = cancelKey_;
  owner_.SetRunInProgress(true);
  owner_.Upload();
  // The page may have destroyed the control while the run pumped messages; then this box is
  // gone with it and only the registry entry is left to clean up.
  if (platform::IsCancelled(key) != 0) {
    platform::RemoveCancelKey(key);
    return;
  }
  owner_.SetRunInProgress(false);
}

void CFileCollectorBox::ClearTransferList() {
  if (CTransferList* view = ListView()) view->Model().Clear();
  list_.RemoveAll();
  // With both emptied, RefreshView hands the panel zero files and zero bytes.
  RefreshView();
}

void CFileCollectorBox::RemoveSelected() {
  CTransferList* view = ListView();
  if (!view) return;
  const std::vector<std::string> keys = view->SelectedKeys();
  // With nothing selected, the list and the view stay as they are.
  if (keys.empty()) return;
  for (const std::string& key : keys) list_.Remove(key);
  RefreshView();
}

void CFileCollectorBox::RemoveAll() { ClearTransferList(); }

void CFileCollectorBox::RefreshPreview() {
  if (panel_) panel_->RefreshPreview();
}

void CFileCollectorBox::TogglePreview() {
  if (panel_) panel_->TogglePreview();
}

void CFileCollectorBox::FocusTransferList() {
  if (CTransferList* view = ListView()) view->setFocus(Qt::OtherFocusReason);
}

void CFileCollectorBox::ShowConversionFailure(int kind, const std::string& fileName) {
  if (panel_) panel_->ShowConversionFailure(kind, fileName);
}

std::string CFileCollectorBox::CurrentConversionSize() const {
  if (panel_) return panel_->CurrentConversionSize();
  // Without a window the status box's choice is the saved one.
  if (platform::ControlTypeOf(controlType_) == platform::ControlType::SingleImage) return {};
  return CStatusBox::SizeTextOfChoice(platform::SizeType());
}

void CFileCollectorBox::ApplyContentSettings() {
  // Only the single-image picker follows the content properties; the drop zone keeps its lines.
  if (platform::ControlTypeOf(controlType_) != platform::ControlType::SingleImage) return;
  if (panel_) panel_->ApplyContentSettings();
}

void CFileCollectorBox::SyncStatusRows() {
  if (panel_) panel_->SyncStatusRows();
}

void CFileCollectorBox::SetPanelBitmap(int slot, const std::string& fileName) {
  if (panel_) panel_->SetPanelBitmap(slot, fileName);
}

bool CFileCollectorBox::IsGone(const QPointer<CFileCollectorBox>& self, const std::string& key) {
  // !self is tested first, so HasWindow is only called on a box that still exists.
  return !self || platform::IsCancelled(key) != 0 || !self->HasWindow();
}

void CFileCollectorBox::FilesDroppedOnList(const std::vector<std::string>& paths,
                                           bool addThenUpload) {
  const std::string key = cancelKey_;
  QPointer<CFileCollectorBox> self(this);
  if (IsGone(self, key)) return;
  platform::IUploadControl& control = owner_.Control();
  if (owner_.Control().DropDirectUpload() != 0) {
    // The dropped files go straight to an upload of their own and never enter the list. The
    // temporary list admits files by the same rules and names them as the box's list would.
    uploadlist::UploadList direct;
    direct.ApplyControlProperties(control);
    direct.SetDirectoryMode(list_.GetDirectoryMode());
    WaitCursor wait;
    for (const std::string& path : paths) {
      ChooseDirectoryMode(direct, path);
      direct.Add(control.Window(), path, true);
      if (IsGone(self, key)) return;
    }
    direct.ShowRefusedNotice(control.Window());
    if (IsGone(self, key)) return;
    // The wait cursor is restored before the upload starts rather than at the end of the branch.
    wait.Hide();
    owner_.RunUpload(direct);
    if (IsGone(self, key)) return;
  } else {
    for (const std::string& path : paths) {
      AddPath(path);
      if (IsGone(self, key)) return;
    }
    list_.ShowRefusedNotice(control.Window());
    if (IsGone(self, key)) return;
  }
  // Reached only when every step above found the control still there.
  if (addThenUpload) StartUpload();
}

void CFileCollectorBox::FilesDroppedOnDropZone(const std::vector<std::string>& paths) {
  const std::string key = cancelKey_;
  QPointer<CFileCollectorBox> self(this);
  if (IsGone(self, key)) return;
  platform::IUploadControl& control = owner_.Control();
  {
    WaitCursor wait;
    for (const std::string& path : paths) {
      if (IsGone(self, key)) return;
      AddPath(path);
    }
    if (IsGone(self, key)) return;
    list_.ShowTooLargeNotice(control.Window());
    if (IsGone(self, key)) return;
    list_.ShowRefusedNotice(control.Window());
    if (IsGone(self, key)) return;
  }
  StartUpload();
}

void CFileCollectorBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Without a panel, a resize only changes the box itself.
  if (panel_) panel_->setGeometry(0, 0, width(), height());
}

}  // namespace panels
