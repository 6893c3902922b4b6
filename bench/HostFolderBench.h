#pragma once

#include <string>

namespace bench {

// The product path of a folder add: upload-host (beside this program) runs a page script that
// sets RecursiveUpload and adds `folder` (holding `entries` files) to the standard control, with
// the transfer list on screen. Prints the time from the Add call to the list's first paint and
// the host's peak resident size. Answers non-zero when the host could not be run.
int RunHostFolderBench(const std::string& folder, int entries);

}  // namespace bench
