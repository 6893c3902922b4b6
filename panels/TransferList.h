#pragma once

#include <QPointer>
#include <QString>
#include <QTreeView>
#include <string>
#include <vector>

#include "panels/InertDropTarget.h"
#include "panels/TransferListModel.h"

namespace panels {

class CFileCollectorBox;

// The child id of every transfer list.
inline constexpr int kTransferListId = 1027;

// What a drop on the list does after its files were added: the standard panel's list only adds
// them, the single-image and drop-zone lists start the upload as well.
enum class TransferListBehaviour { AddOnly, AddThenUpload };

// The list of files chosen for upload, in report view over a CTransferListModel. It accepts
// lists of local files dropped from any file manager and hands them to its collector box in
// drop order, once the drop itself has been released; its drop guard refuses every other drag.
// On every size change it keeps columns 0 and 1 filling the client width (column 1 takes the
// difference). UI thread only.
class CTransferList : public QTreeView {
  Q_OBJECT

 public:
  CTransferList(CFileCollectorBox* box, TransferListBehaviour behaviour, int columns, bool sorted,
                QWidget* parent);

  CTransferListModel& Model() { return model_; }
  const CTransferListModel& Model() const { return model_; }
  TransferListBehaviour Behaviour() const { return behaviour_; }
  // The upload-list keys of the selected rows, from the top.
  std::vector<std::string> SelectedKeys() const;
  // Column 1 takes the client width that column 0 leaves, when the two no longer fill it.
  void ApplyColumnRule();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QPointer<CFileCollectorBox> box_;
  TransferListBehaviour behaviour_;
  CTransferListModel model_;
  CInertDropTarget dropGuard_;
};

}  // namespace panels
