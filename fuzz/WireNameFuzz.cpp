// The file-name encoding between the control and the service: every local name comes back
// exactly, two different names never share a wire name, and whatever a client sends, the
// service's decoding only ever yields storable folder levels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "service/UploadStore.h"
#include "transfer/WireName.h"

namespace {

std::string Joined(const std::vector<std::string>& levels) {
  std::string name;
  for (std::size_t i = 0; i < levels.size(); ++i) name += (i ? "/" : "") + levels[i];
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  // Round trip: the levels of the local name are what the service decodes.
  const std::string wire = transfer::EncodeWireName(input);
  if (Joined(transfer::DecodeWireName(wire)) != input) std::abort();
  // The wire name cannot end the attribute, start a line, or end a check line's name field.
  if (wire.find_first_of("\"\r\n;") != std::string::npos) std::abort();
  if (!wire.empty() && (wire.front() == ' ' || wire.back() == ' ')) std::abort();

  // One-to-one: the input's two halves, when they differ, get different wire names.
  const std::string first = input.substr(0, size / 2);
  const std::string second = input.substr(size / 2);
  if (first != second && transfer::EncodeWireName(first) == transfer::EncodeWireName(second)) {
    std::abort();
  }

  // The service's side on any bytes at all.
  std::vector<std::string> levels;
  if (service::SplitRelativeName(input, levels)) {
    if (levels.empty()) std::abort();
    for (const std::string& level : levels) {
      if (level.empty() || level == "." || level == ".." ||
          level.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        std::abort();
      }
    }
  }
  return 0;
}
