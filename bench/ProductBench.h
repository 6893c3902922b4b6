#pragma once

#include <cstdint>
#include <string>

namespace bench {

// The upload as the user runs it: the control inside upload-host (offscreen, its progress box on
// screen) sends `file` (`size` bytes) by a page script to a loopback sink of the bench's own that
// reads and discards every request, so no service's disk is the ceiling; the headless transfer
// and `curl -F` send the same file to the same sink, taking turns, `runs` times each. Prints the
// medians and the ratios to curl. `hostProgram` is upload-host; `folder` a scratch folder (the
// host's settings and work folder go below it). Answers false when a run failed.
bool ProductPathUpload(const std::string& hostProgram, const std::string& folder,
                       const std::string& file, uint64_t size, int runs, bool verbose);

}  // namespace bench
