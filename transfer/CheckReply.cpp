/*
 * Parses the server's check reply line by line. SplitReplyLines turns the reply into non-empty
 * lines, with leading white space and one trailing carriage return removed. ClassifyCheckLine then
 * tests each line in a fixed order (session id, version, batch result, file result) and takes the
 * first form that matches. Both result parsers use AfterKeyword to match the exact keyword up to
 * the first blank, and ReadNumber to read the code that comes before a semicolon.
 */
#include "transfer/CheckReply.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/ControlValues.h"

namespace transfer {
namespace {

constexpr const char* kWhiteSpace = " \t\r\n\v\f";

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(kWhiteSpace);
  return text.substr(first, last - first + 1);
}

// Reads a number the way "%d" does: white space skipped, an optional sign, at least one digit,
// anything after the digits ignored. Out-of-range values saturate.
bool ReadNumber(const std::string& field, int32_t& value) {
  const char* begin = field.c_str();
  char* end = nullptr;
  errno = 0;
  // strtol skips leading white space and stops at the first non-digit, so " -7 items" gives -7,
  // while "x7" leaves end at begin and the read fails.
  const long number = std::strtol(begin, &end, 10);
  if (end == begin) return false;
  if (number > INT32_MAX) {
    value = INT32_MAX;
  } else if (number < INT32_MIN) {
    value = INT32_MIN;
  } else {
    value = static_cast<int32_t>(number);
  }
  return true;
}

// The text after the keyword's blank, when the line starts with exactly that keyword.
bool AfterKeyword(const std::string& line, const std::string& keyword, std::string& rest) {
  // Only the text before the first blank is compared, and it must equal the whole keyword, so
  // "CHECK_RESULTS 1" is rejected, and so is a line with no blank at all.
  const auto blank = line.find(' ');
  if (blank == std::string::npos || line.compare(0, blank, keyword) != 0) return false;
  rest = line.substr(blank + 1);
  return true;
}

// "PREFIX=" followed by at least one character that is not white space.
bool HasValue(const std::string& line, const std::string& prefix) {
  // "SID=   " fails because only white space follows the prefix.
  return line.compare(0, prefix.size(), prefix) == 0 &&
         line.find_first_not_of(kWhiteSpace, prefix.size()) != std::string::npos;
}

}  // namespace

std::vector<std::string> SplitReplyLines(const std::string& reply) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The <= lets the text after the last newline be read. "a\r\n  b\n\n" yields "a" and "b", and
  // trailing spaces are kept.
  while (start <= reply.size()) {
    auto end = reply.find('\n', start);
    if (end == std::string::npos) end = reply.size();
    std::string line = reply.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(kWhiteSpace);
    if (first != std::string::npos) lines.push_back(line.substr(first));
    start = end + 1;
  }
  return lines;
}

bool ParseCheckResult(const std::string& line, int32_t& code, std::string& text) {
  std::string rest;
  if (!AfterKeyword(line, "CHECK_RESULT", rest)) return false;
  // Reset first so that the form without a semicolon reports code 0; "CHECK_RESULT 3; done" gives
  // code 3 and text "done".
  code = 0;
  const auto semicolon = rest.find(';');
  if (semicolon == std::string::npos) {
    text = Trim(rest);
    return true;
  }
  if (!ReadNumber(rest.substr(0, semicolon), code)) return false;
  text = Trim(rest.substr(semicolon + 1));
  return true;
}

bool ParseCheckFileResult(const std::string& line, std::string& name, int32_t& code,
                          std::string& text) {
  std::string rest;
  if (!AfterKeyword(line, "CHECK_FILE_RESULT", rest)) return false;
  code = 0;
  const auto first = rest.find(';');
  // The name is taken whenever there is one semicolon, even when the line then falls back to the
  // whole-rest text form.
  name = first == std::string::npos ? std::string() : Trim(rest.substr(0, first));
  const auto second = first == std::string::npos ? std::string::npos : rest.find(';', first + 1);
  if (second == std::string::npos) {
    text = Trim(rest);
    return true;
  }
  if (!ReadNumber(rest.substr(first + 1, second - first - 1), code)) return false;
  text = Trim(rest.substr(second + 1));
  return true;
}

CheckLine ClassifyCheckLine(const std::string& line, int16_t controlType) {
  CheckLine result;
  const bool singleImage =
      platform::ControlTypeOf(controlType) == platform::ControlType::SingleImage;
  if (HasValue(line, singleImage ? "SI=" : "SID=")) {
    result.kind = CheckLineKind::kSession;
  } else if (HasValue(line, "VERSION=")) {
    result.kind = CheckLineKind::kVersion;
  } else if (ParseCheckResult(line, result.code, result.text)) {
    result.kind = CheckLineKind::kBatchResult;
  } else if (ParseCheckFileResult(line, result.name, result.code, result.text)) {
    result.kind = CheckLineKind::kFileResult;
  } else {
    // A failed parse may already have written the code or the name, so the result is reset to a
    // clean unrecognised line.
    result = CheckLine{};
  }
  return result;
}

}  // namespace transfer
