#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Process-wide map from a control's cancellation key to "0" or "1". Only the control writes its
// entry; long loops on the user-interface thread and the preview workers read it. Thread-safe.
void SetCancelFlag(const std::string& key, int value);
// An absent key reads as "0"; answers the decimal value stored (non-zero means the window is gone).
int IsCancelled(const std::string& key);
void RemoveCancelKey(const std::string& key);
// Removes every entry; the module does this when it shuts down.
void ClearCancelRegistry();
// A number that grows with every change of any entry: a reader that saw the same number when it
// last read an entry knows that entry still holds what it read, without taking the lock.
uint64_t CancelRegistryGeneration();

}  // namespace platform
