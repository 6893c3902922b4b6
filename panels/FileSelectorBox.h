#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "imaging/PreviewState.h"

class QLabel;

namespace platform {
class IUploadControl;
}
namespace widgets {
class CSplitBar;
}

namespace panels {

class CFileCollectorBox;
class CPreviewStrip;
class CShellFileList;
class CShellFolderTree;

// The child id of the file selector inside the standard transfer-area panel.
inline constexpr int kFileSelectorBoxId = 1053;
// The tree's share of the box width at creation, in percent.
inline constexpr int32_t kInitialSplitPercentage = 40;

// The upper pane of the standard transfer area: the title "Ordner" over the folder tree on the
// left, the split bar, the preview strip while ShowPreview is on, and the file list of the
// selected folder on the right. The tree and the list follow each other; a double-clicked file
// goes to the collector box's AddPath, a single-clicked one to the preview strip.
// UI thread only.
class CFileSelectorBox : public QWidget {
  Q_OBJECT

 public:
  // The preview strip hands its requests to `previewState` (the module's by default).
  CFileSelectorBox(CFileCollectorBox& collector, platform::IUploadControl& control, QWidget* parent,
                   imaging::PreviewState& previewState = imaging::PreviewState::Module());

  CShellFolderTree* Tree() const { return tree_; }
  CShellFileList* List() const { return list_; }
  widgets::CSplitBar* SplitBar() const { return splitBar_; }
  QLabel* Title() const { return title_; }
  CPreviewStrip* PreviewStrip() const { return strip_; }
  int32_t SplitPercentage() const { return splitPercentage_; }
  // The file-system path of the folder the tree last showed in the list.
  const std::string& CurrentTreePath() const { return currentTreePath_; }

  // ShowPreview changed: the list makes or gives back room for the preview strip.
  void ShowPreviewChanged();
  // The split bar reported a new share.
  void SplitMoved(int percentage);
  // The preview strip's operations (see CPreviewStrip); the transfer area calls
  // RefreshPreview(5, 0, 1) when the control got the preview-ready message.
  void ShowFilePreview(const std::string& path);
  void RefreshPreview(int inset, int fromTop, int reload);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Layout();
  void ShowTreeSelectionInList();
  void FollowList();
  void OnRowDoubleClicked();
  void OnRowClicked();

  CFileCollectorBox& collector_;
  platform::IUploadControl& control_;
  int32_t splitPercentage_ = kInitialSplitPercentage;
  QLabel* title_ = nullptr;
  CShellFolderTree* tree_ = nullptr;
  widgets::CSplitBar* splitBar_ = nullptr;
  CPreviewStrip* strip_ = nullptr;
  CShellFileList* list_ = nullptr;
  std::string currentTreePath_;
  // Set while the box itself refills the list or moves the tree, so the two rules that make
  // tree and list follow each other do not chase each other.
  bool following_ = false;
};

}  // namespace panels
