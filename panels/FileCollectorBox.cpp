#include "panels/FileCollectorBox.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QListWidget>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <filesystem>

#include "panels/BoxOwner.h"
#include "panels/FileSelectorBox.h"
#include "panels/SkinPictures.h"
#include "platform/CancelRegistry.h"
#include "platform/ControlValues.h"
#include "platform/ProcessValues.h"
#include "transfer/TransferCodes.h"
#include "uploadlist/FormatSize.h"
#include "widgets/DesignFont.h"
#include "widgets/SkinBitmapOwner.h"
#include "widgets/TipButton.h"

namespace panels {
namespace {

// The variants without the file selector.
constexpr int16_t kSingleImageType = 1;
constexpr int16_t kDropZoneType = 2;

// The picture-size choices of the status box, by index; index 0 is "[nicht anpassen]".
constexpr const char* kPictureSizes[] = {"", "100x100", "640x480", "800x600", "1024x768"};

// The display font of the single-image list is always of normal weight.
constexpr int kDisplayFontWeight = 400;

// Shows the wait cursor for the life of the object.
class WaitCursor {
 public:
  WaitCursor() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      active_ = true;
    }
  }
  ~WaitCursor() {
    if (active_) QApplication::restoreOverrideCursor();
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool active_ = false;
};

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

CFileCollectorBox::CFileCollectorBox(IBoxOwner& owner, QWidget* parent)
    : QWidget(parent), owner_(owner) {
  setObjectName("CFileCollectorBox");
  setProperty("childId", 1);
  setFocusPolicy(Qt::TabFocus);
  hide();
  controlType_ = owner_.Control().ControlType();
  list_.SetControlType(controlType_);
  list_.SetMaxImageSize(owner_.Control().MaxImageSize());
}

CFileCollectorBox::~CFileCollectorBox() = default;

void CFileCollectorBox::CreateWindow() {
  if (HasWindow()) DestroyWindow();
  platform::IUploadControl& control = owner_.Control();
  handle_ = platform::NewWindowHandle();
  cancelKey_ = platform::FormatCancelKey(control.Window());
  controlType_ = control.ControlType();
  list_.SetControlType(controlType_);
  list_.SetMaxImageSize(control.MaxImageSize());
  list_.SetDirectoryMode(control.DirectoryMode());

  // The panel's visual contents come with the panels themselves; for now a plain list shows the
  // rows so that adding, clearing and the failure rows are visible.
  auto* panel = new QWidget(this);
  panel->setObjectName("CFileCollectorBox");
  panel->setProperty("childId", 1);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  // The standard variant browses the local folders in the upper pane, the list below; the
  // skin pictures frame the upper pane, and the drop zone's strip carries the skin's arrow.
  auto* skinOwner = dynamic_cast<widgets::ISkinBitmapOwner*>(&owner_);
  if (controlType_ != kSingleImageType && controlType_ != kDropZoneType) {
    skinPictures_ = std::make_unique<CSkinPictures>(
        skinOwner, QString::fromStdString(owner_.WorkspaceSectionTitle()),
        QString::fromStdString(owner_.UploadSectionTitle()), panel);
    layout->addWidget(skinPictures_->BannerRow());
    layout->addWidget(new CFileSelectorBox(*this, control, panel), 1);
    layout->addWidget(skinPictures_->Band());
  } else if (controlType_ == kDropZoneType) {
    dropStrip_ =
        MakeDropZoneStrip(skinOwner, QString::fromStdString(owner_.ContentLine1()), panel);
    dropStrip_->setFixedHeight(24);
    layout->addWidget(dropStrip_);
  }
  auto* view = new QListWidget(panel);
  view->setObjectName("CTransferList");
  view->setProperty("childId", 1027);
  layout->addWidget(view, 1);
  panel->setGeometry(0, 0, width(), height());
  panel->show();
  panel_ = panel;
  view_ = view;

  using uploadlist::ExtensionLists;
  list_.ClearExtensionList(ExtensionLists::kAllow);
  list_.SetExtensionList(control.ExtAllow(), ExtensionLists::kAllow);
  list_.ClearExtensionList(ExtensionLists::kDeny);
  list_.SetExtensionList(control.ExtDeny(), ExtensionLists::kDeny);
  list_.ClearExtensionList(ExtensionLists::kConvert);
  list_.SetExtensionList(control.ConvertExtAllow(), ExtensionLists::kConvert);
  SyncStatusRows();

  if (platform::ControlTypeOf(controlType_) == platform::ControlType::SingleImage) {
    // The single-image panel greets with the two content lines until the first refresh.
    view->addItem(QString::fromStdString(owner_.ContentLine1()));
    view->addItem(QString::fromStdString(owner_.ContentLine2()));
  }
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
  view_ = nullptr;
  skinPictures_.reset();
  dropStrip_ = nullptr;
}

void CFileCollectorBox::SetPanelBitmap(int slot, const std::string& fileName) {
  if (slot == widgets::kArrowSlot) {
    if (dropStrip_) dropStrip_->SetSkinBitmap(slot, fileName);
  } else if (skinPictures_) {
    skinPictures_->SetPanelBitmap(slot, fileName);
  }
}

void CFileCollectorBox::AddPath(const std::string& path) {
  WaitCursor wait;
  platform::IUploadControl& control = owner_.Control();
  if (platform::HoldsControlType(controlType_, platform::ControlType::Standard) ||
      platform::HoldsControlType(controlType_, platform::ControlType::DropZone)) {
    const bool folderTree = control.RecursiveUpload() != 0 && IsFolder(path);
    list_.SetDirectoryMode(folderTree ? platform::DirectoryMode::kRelativeName
                                      : platform::DirectoryMode::kFileName);
  }
  list_.Add(control.Window(), path, true);
  RefreshView();
}

void CFileCollectorBox::RefreshView() {
  if (!view_) return;
  view_->clear();
  for (const auto& [name, entry] : list_.GetEntries()) {
    const std::string size = uploadlist::FormatSize(entry.GetSize(), uploadlist::kSizeKilobytes);
    view_->addItem(QString::fromStdString(name + "\t" + size));
  }
}

void CFileCollectorBox::StartUpload() {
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
  if (view_) view_->clear();
  list_.RemoveAll();
  RefreshView();
}

void CFileCollectorBox::ShowConversionFailure(int kind, const std::string& fileName) {
  if (platform::ControlTypeOf(controlType_) != platform::ControlType::SingleImage || !view_) return;
  // The file's transfer was cancelled; any other kind: it could not be converted.
  const bool cancelled = kind == transfer::kErrorFile;
  const std::string lines[4] = {
      cancelled ? "Die Übertragung der Datei" : "Die Datei " + fileName,
      cancelled ? fileName : "konnte nicht konvertiert werden.",
      cancelled ? "wurde abgebrochen." : "Eine Übertragung der Datei",
      cancelled ? "" : "ist nicht möglich!",
  };
  for (int row = 0; row < 4; ++row) {
    auto* item = new QListWidgetItem(QString::fromStdString(lines[row]));
    item->setForeground(QBrush(QColor(255, 0, 0)));
    view_->insertItem(row, item);
  }
}

std::string CFileCollectorBox::CurrentConversionSize() const {
  if (platform::ControlTypeOf(controlType_) == platform::ControlType::SingleImage) return {};
  // Until the status box exists, its choice is the saved one.
  const int choice = platform::SizeType();
  if (choice < 0 || choice >= static_cast<int>(std::size(kPictureSizes))) return {};
  return kPictureSizes[choice];
}

void CFileCollectorBox::ApplyContentSettings() {
  if (platform::ControlTypeOf(controlType_) != platform::ControlType::SingleImage || !view_) return;
  view_->setFont(widgets::MakeDesignFont(QString::fromStdString(owner_.DisplayFont()),
                                         owner_.DisplayFontSize(), kDisplayFontWeight));
  if (view_->count() > 1) {
    view_->item(0)->setText(QString::fromStdString(owner_.ContentLine1()));
    view_->item(1)->setText(QString::fromStdString(owner_.ContentLine2()));
  }
}

void CFileCollectorBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (panel_) panel_->setGeometry(0, 0, width(), height());
}

}  // namespace panels
