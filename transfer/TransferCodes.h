#pragma once

namespace transfer {

// The error codes a run hands back to the control with its error text.
constexpr int kErrorGeneral = 0;  // a general failure; the error text, when there is one, says it
constexpr int kErrorFile = 1;     // cancelled, or the file whose path is the error text not sent
constexpr int kErrorCheck = 3;    // the check failed, a request could not be opened (drop zone) or
                                  // a file could not be opened

// The check codes of the server's batch verdict, which the page receives as the error of its
// Refresh event and in PropRefresh ("error=%d").
constexpr int kCheckAccepted = 0;     // every file accepted; also the error of a plain delivery
constexpr int kCheckSomeRefused = 1;  // the refused files are left out, the others are sent
// A code above kCheckSomeRefused refuses the whole batch.

}  // namespace transfer
