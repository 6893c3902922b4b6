#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace platform {

// The modal dialog shown when photos exceed the batch size: the message, the refused paths one
// per line, and "Hochladen" (enabled only when something would remain) and "Abbrechen".
// Accepted means "Hochladen"; rejected (the button, Escape or closing) means "Abbrechen".
class BatchSizeDialog : public QDialog {
  Q_OBJECT

 public:
  BatchSizeDialog(QWidget* owner, const QString& caption, const QString& message,
                  const std::vector<std::string>& refusedPaths, bool uploadEnabled,
                  const QIcon& icon, const QFont& messageFont);

  QPushButton* UploadButton() const { return upload_; }
  QPushButton* CancelButton() const { return cancel_; }
  QLabel* MessageLabel() const { return message_; }
  QListWidget* PathList() const { return paths_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* message_ = nullptr;
  QListWidget* paths_ = nullptr;
  QPushButton* upload_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace platform
