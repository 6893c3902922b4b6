#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/DialogService.h"

namespace platform {

// A dialog service that never blocks: each box takes the next queued answer or its default
// (OK, No, Abbrechen, cancel), and every box is recorded. Tests use it, and so does the host
// when a page script drives it.
class ScriptedDialogService : public IDialogService {
 public:
  struct Shown {
    std::string kind;  // "message", "file", "size"
    WindowHandle owner = 0;
    std::string text;
    std::string caption;
    unsigned style = 0;
    std::vector<std::string> paths;  // the refused paths of a size dialog
    bool uploadEnabled = false;      // size dialog only
  };
  // One answer: a word ("ok", "yes", "no", "cancel"), a button caption ("Hochladen",
  // "Abbrechen"), or a list of paths for the file dialog.
  struct Answer {
    std::string word;
    std::vector<std::string> paths;
    bool isPaths = false;
  };

  void QueueAnswer(const std::string& word);
  void QueuePaths(const std::vector<std::string>& paths);
  std::vector<Shown> Boxes() const;
  void ClearBoxes();
  size_t PendingAnswers() const;

  int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                 unsigned style) override;
  bool FileDialog(const FileDialogRequest& request, std::vector<std::string>& paths) override;
  bool SizeDialog(WindowHandle owner, const std::string& caption, const std::string& message,
                  const std::vector<std::string>& refusedPaths, bool uploadEnabled) override;

 protected:
  // Called after each box is recorded (the host writes it to standard error).
  virtual void OnShown(const Shown&) {}

 private:
  bool NextAnswer(Answer& answer);
  void Record(Shown shown);

  mutable std::mutex lock_;
  std::deque<Answer> answers_;
  std::vector<Shown> shown_;
};

}  // namespace platform
