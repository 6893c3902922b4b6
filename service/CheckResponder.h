#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "service/UploadStore.h"

namespace service {

// One file the control asks about: "CHECK_FILE name;size;kind" (or "checkFile ..." from the
// drop-zone control).
struct CheckLine {
  std::string name;
  std::uint64_t size = 0;
};

// Splits the check text part into its lines. Answers false when a non-empty line is not a check
// line; the well-formed lines are still returned. The size is written by the control as a signed
// 32-bit number, so a negative one is read back as the unsigned size it stands for.
bool ParseCheckLines(const std::string& text, std::vector<CheckLine>& lines);

// The form fields of a check request that the reply depends on.
struct CheckForm {
  bool hasSid = false;
  std::string sid;
  bool hasSi = false;  // the single-image control sends "si" (and "msgid") instead of "sid"
  std::string si;
  std::string checkText;  // the "CHECK" or "checkReply" part
  bool hasCheckText = false;
};

// Answers check requests. The reply is well-formed for the control: a session line ("SID=" or,
// for the single-image control, "SI=") with a non-blank value, "VERSION=1.0", one
// "CHECK_FILE_RESULT name;code;text" per asked file and, last, "CHECK_RESULT code;text";
// lines end in "\r\n". The batch code is 0 when every file may come, 1 when some are refused and
// 2 when the request itself is malformed (the control then stops the run).
class CheckResponder {
 public:
  explicit CheckResponder(UploadStore& store) : store_(store) {}

  std::string Reply(const CheckForm& form);

  // The session id the form names (sid, else si, else empty).
  static std::string SessionOf(const CheckForm& form);

 private:
  UploadStore& store_;
};

}  // namespace service
