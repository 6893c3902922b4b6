#pragma once

#include <string>

namespace platform {

// Dispatches the UI thread's pending events until none is left or the cancellation registry
// reads non-zero for `cancelKey` (checked before each round). The page may destroy the control
// while this runs: callers read the registry again before touching any panel. UI thread only.
void PumpPendingMessages(const std::string& cancelKey);

}  // namespace platform
