// The check reply reader: any bytes a server may answer are split into lines and classified
// without a crash, and what it reads back keeps its promises (trimmed names and texts, lines
// without line ends or leading blanks).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "transfer/CheckReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : transfer::SplitReplyLines(reply)) {
    if (line.empty() || line.find('\n') != std::string::npos || line[0] == ' ' || line[0] == '\t') {
      std::abort();
    }
    for (const int16_t controlType : {int16_t{0}, int16_t{1}, int16_t{2}}) {
      const transfer::CheckLine verdict = transfer::ClassifyCheckLine(line, controlType);
      for (const std::string* field : {&verdict.name, &verdict.text}) {
        if (!field->empty() && (field->front() == ' ' || field->back() == ' ')) std::abort();
      }
    }
    int32_t code = 0;
    std::string name;
    std::string text;
    transfer::ParseCheckResult(line, code, text);
    transfer::ParseCheckFileResult(line, name, code, text);
  }
  return 0;
}
