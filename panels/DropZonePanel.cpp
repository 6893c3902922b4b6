/*
 * Builds the one-line drop zone: a hidden transfer list under a drop-zone strip button of the same
 * rectangle, with the browse button to its right, all placed from the panel's width by Layout. The
 * constructor fills the hidden list with the owner's two content lines and shows the first on the
 * strip; ApplyContentSettings later refreshes both from the owner. Commands go to the owner's file
 * browser or to the box's removal of selected rows. A drop of local files is checked at once, then
 * handed to the box on a zero-delay timer, and the box adds the files and starts the upload.
 */
#include "panels/DropZonePanel.h"

#include <QDropEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QTimer>
#include <string>
#include <vector>

#include "panels/BoxOwner.h"
#include "panels/DroppedFiles.h"
#include "panels/FileCollectorBox.h"
#include "panels/TransferList.h"
#include "platform/CancelRegistry.h"
#include "platform/ProcessValues.h"
#include "platform/UploadControl.h"
#include "platform/WindowMessages.h"
#include "widgets/DesignFont.h"
#include "widgets/DragTipButton.h"
#include "widgets/Drawing.h"

namespace panels {
namespace {

constexpr PanelButtonSpec kDropZoneButton{4, "Drop Zone", "Bitte legen Sie hier Ihre Fotos ab",
                                          platform::kCmdDropZone, false};
constexpr PanelButtonSpec kBrowseButton{2, "Durchsuchen...", "Ordner durchsuchen",
                                        platform::kCmdAddFiles, true};
constexpr char kDropZoneText[] = "Bitte legen Sie hier Ihre Datei(en) ab";

// Strip and list share one rectangle at x 5, y 7, 24 high and the panel's width less 115 wide; a
// 500-wide panel gives a 385-wide strip ending at x 390, the 100 by 20 browse button at x 395 and
// a list column of 365.
constexpr int kStripX = 5;
constexpr int kStripY = 7;
constexpr int kStripHeight = 24;
constexpr int kStripRightReserve = 115;
constexpr int kBrowseFromRight = 105;
constexpr int kBrowseY = 6;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 20;
constexpr int kColumnRightReserve = 135;
constexpr int kInitialColumnWidth = 400;

}  // namespace

CDropZonePanel::CDropZonePanel(CFileCollectorBox& box, IBoxOwner& owner, QWidget* parent)
    : CTransferPanel(box, owner, parent) {
  const QColor background = widgets::FromColorRef(platform::BackgroundColor());
  QPalette colours = palette();
  colours.setColor(QPalette::Window, background);
  setPalette(colours);
  setAutoFillBackground(true);
  setAcceptDrops(true);

  // Until the box refreshes its view, the rows here are the two content lines; the box's
  // RefreshView later replaces every row with the upload list's entries.
  list_ = new CTransferList(&box, TransferListBehaviour::AddThenUpload, 1, false, this);
  list_->setHeaderHidden(true);
  dropZone_ = MakeButton(kDropZoneButton, QBrush(background));
  list_->Model().SetHeader(0, QStringLiteral("Name"), Qt::AlignLeft);
  list_->setColumnWidth(0, kInitialColumnWidth);
  // The list stays behind the strip; the strip shows the first content line.
  list_->hide();
  dropZone_->show();
  dropZone_->SetText(QString::fromUtf8(kDropZoneText));
  const QFont font = DisplayFont(owner.DisplayFont(), owner.DisplayFontSize());
  dropZone_->SetStripText(font, QString::fromStdString(owner.ContentLine1()));
  list_->setFont(font);
  // Each content line is appended as a row whose key is the line itself, so the first line is row
  // 0 and the second row 1.
  for (const std::string& line : {owner.ContentLine1(), owner.ContentLine2()}) {
    list_->Model().InsertRow(list_->Model().RowCountOf(),
                             {QString::fromStdString(line), QString(), line});
  }
  MakeButton(kBrowseButton, QBrush(background));
  // This is only the starting mode: for standard and drop-zone controls the box picks a mode again
  // for each added path.
  box.List().SetDirectoryMode(owner.Control().DirectoryMode());
  // Set before the first Layout because Layout does nothing until the children exist, and resize
  // events can arrive while they are still being built.
  built_ = true;
  Layout();
}

void CDropZonePanel::OnCommand(int id) {
  switch (id) {
    case platform::kCmdAddFiles: {
      // The dialog is modal: when it did not end normally, the panel may be gone.
      QPointer<CDropZonePanel> self(this);
      if (owner_.BrowseForFiles() && self) {
        // The hover is cancelled only when the browse reported true and the panel still exists
        // afterwards.
        if (auto* browse = Button(platform::kCmdAddFiles)) browse->CancelHover();
      }
      break;
    }
    case platform::kCmdRemoveSelected:
      box_.RemoveSelected();
      break;
    case platform::kCmdDropZone:
      // A click on the strip opens the same browser, with no hover reset and no check that the
      // panel survived.
      owner_.BrowseForFiles();
      break;
    default:
      break;
  }
}

void CDropZonePanel::SetPanelBitmap(int slot, const std::string& fileName) {
  if (slot == widgets::kArrowSlot) dropZone_->SetSkinBitmap(slot, fileName);
}

void CDropZonePanel::ApplyContentSettings() {
  const QFont font = DisplayFont(owner_.DisplayFont(), owner_.DisplayFontSize());
  list_->setFont(font);
  CTransferListModel& model = list_->Model();
  // The two rows are renamed only while at least two rows exist; with fewer, only the strip text
  // and the font change.
  if (model.RowCountOf() > 1) {
    model.SetName(0, QString::fromStdString(owner_.ContentLine1()));
    model.SetName(1, QString::fromStdString(owner_.ContentLine2()));
  }
  dropZone_->SetStripText(font, QString::fromStdString(owner_.ContentLine1()));
  dropZone_->update();
}

void CDropZonePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void CDropZonePanel::Layout() {
  if (!built_) return;
  const int width = this->width();
  list_->setGeometry(kStripX, kStripY, width - kStripRightReserve, kStripHeight);
  dropZone_->setGeometry(kStripX, kStripY, width - kStripRightReserve, kStripHeight);
  list_->setColumnWidth(0, width - kColumnRightReserve);
  if (auto* browse = Button(platform::kCmdAddFiles)) {
    browse->setGeometry(width - kBrowseFromRight, kBrowseY, kButtonWidth, kButtonHeight);
  }
}

void CDropZonePanel::dragEnterEvent(QDragEnterEvent* event) { AcceptLocalFiles(event); }

void CDropZonePanel::dragMoveEvent(QDragMoveEvent* event) { AcceptLocalFiles(event); }

void CDropZonePanel::dropEvent(QDropEvent* event) {
  // A drop on a control that is already closed is left alone.
  if (platform::IsCancelled(cancelKey_) != 0) {
    event->ignore();
    return;
  }
  std::vector<std::string> paths;
  // A drag with any non-local URL is ignored here, and then nothing is added.
  if (!AcceptLocalFiles(event, paths)) return;
  // Taken once the drag has ended, as the transfer lists do.
  QPointer<CFileCollectorBox> box(&box_);
  QTimer::singleShot(0, &box_, [box, paths = std::move(paths)]() {
    if (box) box->FilesDroppedOnDropZone(paths);
  });
}

}  // namespace panels
