/*
 * Stands in for real dialogs by answering each one from a queue of scripted answers. Each
 * MessageBox, FileDialog or SizeDialog call first records what it would have shown, then takes the
 * next queued answer even if it does not fit. Word answers and path answers share one queue, so a
 * mismatched answer is used up and the dialog falls back to its default. One mutex guards both the
 * record list and the queue.
 */
#include "platform/ScriptedDialogService.h"

namespace platform {

void ScriptedDialogService::QueueAnswer(const std::string& word) {
  std::lock_guard<std::mutex> guard(lock_);
  answers_.push_back(Answer{word, {}, false});
}

void ScriptedDialogService::QueuePaths(const std::vector<std::string>& paths) {
  std::lock_guard<std::mutex> guard(lock_);
  answers_.push_back(Answer{{}, paths, true});
}

std::vector<ScriptedDialogService::Shown> ScriptedDialogService::Boxes() const {
  std::lock_guard<std::mutex> guard(lock_);
  return shown_;
}

void ScriptedDialogService::ClearBoxes() {
  std::lock_guard<std::mutex> guard(lock_);
  shown_.clear();
}

size_t ScriptedDialogService::PendingAnswers() const {
  std::lock_guard<std::mutex> guard(lock_);
  return answers_.size();
}

bool ScriptedDialogService::NextAnswer(Answer& answer) {
  std::lock_guard<std::mutex> guard(lock_);
  if (answers_.empty()) return false;
  answer = answers_.front();
  answers_.pop_front();
  return true;
}

void ScriptedDialogService::Record(Shown shown) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    shown_.push_back(shown);
  }
  // OnShown runs after the lock is released, so it can call Boxes or QueueAnswer without
  // deadlocking on the same non-recursive mutex.
  OnShown(shown);
}

int ScriptedDialogService::MessageBox(WindowHandle owner, const std::string& text,
                                      const std::string& caption, unsigned style) {
  Record(Shown{"message", owner, text, caption, style, {}, false});
  // The low four bits of the style select the button set; an empty queue, a path answer or an
  // unknown word gives No for a yes/no box and OK for any other.
  const bool yesNo = (style & 0xF) == kMbYesNo;
  Answer answer;
  if (!NextAnswer(answer) || answer.isPaths) return yesNo ? kIdNo : kIdOk;
  if (answer.word == "yes") return kIdYes;
  if (answer.word == "no") return kIdNo;
  if (answer.word == "cancel" || answer.word == "Abbrechen") return kIdCancel;
  if (answer.word == "ok") return kIdOk;
  return yesNo ? kIdNo : kIdOk;
}

bool ScriptedDialogService::FileDialog(const FileDialogRequest& request,
                                       std::vector<std::string>& paths) {
  Record(Shown{"file", request.owner, request.filter, request.save ? "save" : "open", request.flags,
               {}, false});
  Answer answer;
  if (!NextAnswer(answer) || !answer.isPaths || answer.paths.empty()) return false;
  paths = answer.paths;
  return true;
}

bool ScriptedDialogService::SizeDialog(WindowHandle owner, const std::string& caption,
                                       const std::string& message,
                                       const std::vector<std::string>& refusedPaths,
                                       bool uploadEnabled) {
  Record(Shown{"size", owner, message, caption, 0, refusedPaths, uploadEnabled});
  Answer answer;
  if (!NextAnswer(answer) || answer.isPaths) return false;
  // Upload is chosen only when the dialog allows it and the word agrees.
  return uploadEnabled && (answer.word == "Hochladen" || answer.word == "ok" || answer.word == "yes");
}

}  // namespace platform
