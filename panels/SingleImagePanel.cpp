/*
 * Builds the single-image picker on top of CTransferPanel. The constructor sets the background and
 * creates a one-column, unsorted list that uploads on drop. It seeds that list with the owner's
 * two content lines, adds the add button and then lays out. ApplyContentSettings and
 * ShowConversionFailure later rewrite rows of that same list. Layout runs on every resize and
 * keeps the list above a strip at the bottom that holds the button; it does nothing until the
 * constructor has set built_.
 */
#include "panels/SingleImagePanel.h"

#include <QHeaderView>
#include <QPalette>
#include <QResizeEvent>

#include "panels/BoxOwner.h"
#include "panels/FileCollectorBox.h"
#include "panels/TransferList.h"
#include "platform/ProcessValues.h"
#include "platform/UploadControl.h"
#include "platform/WindowMessages.h"
#include "transfer/TransferCodes.h"
#include "widgets/DragTipButton.h"
#include "widgets/Drawing.h"

namespace panels {
namespace {

constexpr PanelButtonSpec kAddButton{1, "Hinzufügen...", "Ordner durchsuchen",
                                     platform::kCmdAddFiles, true};
// The list stops this many pixels above the panel's bottom; the button sits in that strip, 25
// pixels up and 20 high, so it ends 5 pixels above the bottom.
constexpr int kListBottomReserve = 30;
constexpr int kButtonFromBottom = 25;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 20;
constexpr int kInitialColumnWidth = 400;
const QColor kFailureColor(255, 0, 0);

}  // namespace

CSingleImagePanel::CSingleImagePanel(CFileCollectorBox& box, IBoxOwner& owner, QWidget* parent)
    : CTransferPanel(box, owner, parent) {
  QPalette colours = palette();
  colours.setColor(QPalette::Window, widgets::FromColorRef(platform::BackgroundColor()));
  setPalette(colours);
  setAutoFillBackground(true);
  dropGuard_.Register(this);

  // One unsorted column, so rows keep the order they are inserted in; AddThenUpload makes a drop
  // upload the files right after adding them.
  list_ = new CTransferList(&box, TransferListBehaviour::AddThenUpload, 1, false, this);
  list_->setHeaderHidden(true);
  list_->Model().SetHeader(0, QStringLiteral("Name"), Qt::AlignLeft);
  list_->setColumnWidth(0, kInitialColumnWidth);
  // The control's content lines and font replace the built-in greeting.
  list_->setFont(DisplayFont(owner.DisplayFont(), owner.DisplayFontSize()));
  // Rows are appended in order, so the first content line becomes row 0 and the second row 1,
  // which ApplyContentSettings relies on.
  for (const std::string& line : {owner.ContentLine1(), owner.ContentLine2()}) {
    list_->Model().InsertRow(list_->Model().RowCountOf(),
                             {QString::fromStdString(line), QString(), line});
  }
  MakeButton(kAddButton, QBrush(widgets::FromColorRef(platform::BackgroundColor())));
  box.List().SetDirectoryMode(owner.Control().DirectoryMode());
  // Set only after the list and the button exist, because Layout returns early while it is false.
  built_ = true;
  Layout();
}

void CSingleImagePanel::ApplyContentSettings() {
  list_->setFont(DisplayFont(owner_.DisplayFont(), owner_.DisplayFontSize()));
  CTransferListModel& model = list_->Model();
  // Row 1 only exists with at least two rows, so the two lines are replaced together or not at
  // all.
  if (model.RowCountOf() > 1) {
    model.SetName(0, QString::fromStdString(owner_.ContentLine1()));
    model.SetName(1, QString::fromStdString(owner_.ContentLine2()));
  }
}

void CSingleImagePanel::ShowConversionFailure(int kind, const std::string& fileName) {
  // Kind 1: the file's transfer was cancelled; any other kind: it could not be converted.
  const bool cancelled = kind == transfer::kErrorFile;
  // For a cancelled transfer the rows are the opening words, the bare file name, "wurde
  // abgebrochen." and an empty row; otherwise the name joins the first row and the last row says
  // no transfer is possible.
  const std::string lines[4] = {
      cancelled ? "Die Übertragung der Datei" : "Die Datei " + fileName,
      cancelled ? fileName : "konnte nicht konvertiert werden.",
      cancelled ? "wurde abgebrochen." : "Eine Übertragung der Datei",
      cancelled ? "" : "ist nicht möglich!",
  };
  CTransferListModel& model = list_->Model();
  // The colour is one setting for the whole model, so the greeting rows already in the list turn
  // red as well as the four new ones.
  model.SetTextColor(kFailureColor);
  // Each line goes in at its own index from 0, so the four rows land on top in order and push the
  // earlier rows down.
  for (int row = 0; row < 4; ++row) {
    const std::string& line = lines[row];
    model.InsertRow(row, {QString::fromStdString(line), QString(), line});
  }
}

void CSingleImagePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void CSingleImagePanel::Layout() {
  if (!built_) return;
  const int width = this->width();
  const int height = this->height();
  list_->setGeometry(0, 0, width, height - kListBottomReserve);
  // Column 0 takes the full panel width; CTransferList's column rule leaves one-column lists
  // alone.
  list_->setColumnWidth(0, width);
  if (auto* add = Button(platform::kCmdAddFiles)) {
    add->setGeometry(0, height - kButtonFromBottom, kButtonWidth, kButtonHeight);
  }
}

}  // namespace panels
