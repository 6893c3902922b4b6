#pragma once

#include <QDialog>
#include <QIcon>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace control {

// The about box of the control: icon, "Upload Control, Version 1.0.28.0", the maker's notice,
// "OK" and an empty drop-down list, laid out from the dialog's own dialog-unit sizes.
class CAboutDlg : public QDialog {
 public:
  explicit CAboutDlg(QWidget* owner = nullptr);

  QLabel* VersionLabel() const { return version_; }
  QLabel* NoticeLabel() const { return notice_; }
  QPushButton* OkButton() const { return ok_; }
  QComboBox* ComboBox() const { return combo_; }

  // Dialog units of the dialog font ("MS Sans Serif" 8) in pixels.
  static int DluX(int units) { return units * 3 / 2; }
  static int DluY(int units) { return units * 13 / 8; }

 private:
  QLabel* version_ = nullptr;
  QLabel* notice_ = nullptr;
  QPushButton* ok_ = nullptr;
  QComboBox* combo_ = nullptr;
};

// The control's icon (a blue tile with a white upward arrow), drawn at `size` pixels.
QIcon ControlIcon(int size = 32);

// Shows the about box modally (owner nullptr: the application's active window is the owner)
// and returns when it is closed. UI thread.
void ShowAboutBox(QWidget* owner = nullptr);

// How the about box is shown: by default modally with exec(). A host that must never block (a
// page script run) installs its own presenter; nullptr restores the default.
using AboutBoxPresenter = std::function<void(CAboutDlg& dialog)>;
void SetAboutBoxPresenter(AboutBoxPresenter presenter);

}  // namespace control
