#pragma once

#include <string>

namespace bench {

// Times the preview worker and the conversion pass on `photo` (a 6000x4000 JPEG), working in
// `folder`. Prints "preview_ms: <value> ms" (StartPreview to the preview-ready message, median
// of 5) and "convertall_seconds: <value> s" (a standard pass over 20 photos of 3000x2000 into
// "800x600"). Answers 0 on success, 1 when a step failed.
int RunConversionBench(const std::string& photo, const std::string& folder);

}  // namespace bench
