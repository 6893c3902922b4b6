#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace transfer {

// How one line of the server's check reply is understood.
enum class CheckLineKind {
  kUnrecognised,
  kSession,      // "SID=..." ("SI=..." in control type 1)
  kVersion,      // "VERSION=..."
  kBatchResult,  // "CHECK_RESULT code;text"
  kFileResult,   // "CHECK_FILE_RESULT name;code;text"
};

// One reply line as understood, with the fields its form carries.
struct CheckLine {
  CheckLineKind kind = CheckLineKind::kUnrecognised;
  std::string name;  // file results only, trimmed
  int32_t code = 0;  // 0 when the line carries no code field
  std::string text;  // trimmed
};

// The reply's lines as they are judged: leading white space and the line end removed, empty
// lines left out.
std::vector<std::string> SplitReplyLines(const std::string& reply);

// "CHECK_RESULT code;text". Without ";" the code stays 0 and the whole rest is the text. A code
// field that does not start with a number makes the line unrecognised.
bool ParseCheckResult(const std::string& line, int32_t& code, std::string& text);
// "CHECK_FILE_RESULT name;code;text". Without a second ";" the code stays 0 and the whole rest
// after the keyword is the text. A code field that does not start with a number makes the line
// unrecognised.
bool ParseCheckFileResult(const std::string& line, std::string& name, int32_t& code,
                          std::string& text);

CheckLine ClassifyCheckLine(const std::string& line, int16_t controlType);

}  // namespace transfer
