#pragma once

#include <QFont>
#include <QIcon>
#include <QString>

#include "platform/DialogService.h"

namespace platform {

// The product's dialog service: real Qt message boxes, the file dialog and the batch size dialog,
// each owned by the widget registered for the owner handle (WindowRegistry). UI thread only.
class QtDialogService : public IDialogService {
 public:
  int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                 unsigned style) override;
  bool FileDialog(const FileDialogRequest& request, std::vector<std::string>& paths) override;
  bool SizeDialog(WindowHandle owner, const std::string& caption, const std::string& message,
                  const std::vector<std::string>& refusedPaths, bool uploadEnabled) override;

  // The control's icon and its shared dialog font for the size dialog (set by the module at
  // start-up; without them the application's icon and "Verdana" 11 px are used).
  void SetDialogIcon(const QIcon& icon) { icon_ = icon; }
  void SetDialogFont(const QFont& font) { font_ = font; hasFont_ = true; }

  // "description|pattern;pattern|...||" as the system writes filters, in Qt's
  // "description (pattern pattern);;..." form. "*.*" becomes "*" so names without a dot show.
  static QString ConvertFilter(const std::string& filter);

 private:
  QIcon icon_;
  QFont font_;
  bool hasFont_ = false;
};

}  // namespace platform
