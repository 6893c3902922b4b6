/*
 * Parses a check request's text into file lines and builds the reply that judges each file.
 * ParseCheckLines splits the text into lines, matches one of two keyword prefixes and hands the
 * rest to ParseCheckFields, which reads the fields from the right. Reply judges the parsed files
 * in order through the store, passing the same running `pending` value to every Judge call. It
 * writes one result line per file and then a batch line: malformed input outranks any refusal.
 */
#include "service/CheckResponder.h"

#include <charconv>

namespace service {

namespace {

// Each prefix includes its trailing space and is compared case-sensitively at the very start of
// the line. A line with leading whitespace or with no space after the keyword therefore matches
// neither prefix.
constexpr const char* kKeywords[] = {"CHECK_FILE ", "checkFile "};

// The whole text must be one base-10 integer. from_chars accepts a leading '-' but not '+' or
// spaces, and it fails on values outside the int64 range. For "12a" the parse stops at 'a', so ptr
// != end and the answer is false.
bool ParseSigned(const std::string& text, std::int64_t& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

// "name;size;kind" read from the right, so a name may itself hold ";".
bool ParseCheckFields(const std::string& rest, CheckLine& line) {
  // Requiring kindSep > 0 keeps kindSep - 1 from wrapping below zero. Example: "a;b;10;1" gives
  // kindSep 6 and sizeSep 3, so the name is "a;b", the size is "10" and the kind is "1". The kind
  // must be a number but is not stored in the line.
  const auto kindSep = rest.rfind(';');
  if (kindSep == std::string::npos || kindSep == 0) return false;
  const auto sizeSep = rest.rfind(';', kindSep - 1);
  if (sizeSep == std::string::npos) return false;
  std::int64_t size = 0;
  std::int64_t kind = 0;
  if (!ParseSigned(rest.substr(sizeSep + 1, kindSep - sizeSep - 1), size) ||
      !ParseSigned(rest.substr(kindSep + 1), kind)) {
    return false;
  }
  // A negative size is the unsigned 32-bit value the control meant: -1 becomes -1 + 2^32 =
  // 4294967295. Values below INT32_MIN are refused, while positive values above INT32_MAX are kept
  // as they are.
  if (size < 0) {
    if (size < INT32_MIN) return false;
    size += std::int64_t{1} << 32;
  }
  line.name = rest.substr(0, sizeSep);
  line.size = static_cast<std::uint64_t>(size);
  // An empty name, as in ";10;1", answers false. The caller then drops the partly filled line.
  return !line.name.empty();
}

}  // namespace

bool ParseCheckLines(const std::string& text, std::vector<CheckLine>& lines) {
  // Earlier contents of `lines` are always discarded. A text that ends in "\n" adds no empty last
  // line, because the loop stops once start reaches the text's size.
  lines.clear();
  bool wellFormed = true;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(start, end - start);
    start = end + 1;
    // Only one trailing '\r' is removed, so both "\n" and "\r\n" line ends are accepted.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (raw.find_first_not_of(" \t") == std::string::npos) continue;
    bool parsed = false;
    // The loop stops at the first prefix that matches. A line whose prefix matches but whose
    // fields fail still counts as malformed.
    for (const char* keyword : kKeywords) {
      const std::string key(keyword);
      if (raw.compare(0, key.size(), key) == 0) {
        CheckLine line;
        if (ParseCheckFields(raw.substr(key.size()), line)) {
          lines.push_back(std::move(line));
          parsed = true;
        }
        break;
      }
    }
    if (!parsed) wellFormed = false;
  }
  return wellFormed;
}

std::string CheckResponder::SessionOf(const CheckForm& form) {
  // When the form has both fields, sid wins over si.
  if (form.hasSid) return form.sid;
  if (form.hasSi) return form.si;
  return {};
}

std::string CheckResponder::Reply(const CheckForm& form) {
  const std::string session = SessionOf(form);
  std::string reply;
  // The single-image control only recognises "SI="; the others "SID=". The folder name is
  // echoed because it is never blank and never holds a line break.
  reply += (form.hasSi && !form.hasSid) ? "SI=" : "SID=";
  reply += SessionFolderName(session);
  reply += "\r\nVERSION=1.0\r\n";

  std::vector<CheckLine> lines;
  // Without a check text, ParseCheckLines is never called. No file is judged and the batch code is
  // 2.
  const bool wellFormed = form.hasCheckText && ParseCheckLines(form.checkText, lines);
  std::uint64_t pending = 0;
  bool anyRefused = false;
  for (const auto& line : lines) {
    const Verdict verdict = store_.Judge(session, line.name, line.size, pending);
    anyRefused = anyRefused || verdict.code != kVerdictOk;
    // Each name is echoed exactly as received, and it may itself hold ';'. The code and the text
    // are the store's verdict for that file.
    reply += "CHECK_FILE_RESULT " + line.name + ";" + std::to_string(verdict.code) + ";" +
             verdict.text + "\r\n";
  }
  // A malformed request answers code 2 even when some of its files were judged and refused.
  if (!wellFormed) {
    reply += "CHECK_RESULT 2;Die Prüfanfrage ist fehlerhaft.\r\n";
  } else if (anyRefused) {
    reply += "CHECK_RESULT 1;Nicht alle Dateien können hochgeladen werden.\r\n";
  } else {
    reply += "CHECK_RESULT 0;OK\r\n";
  }
  return reply;
}

}  // namespace service
