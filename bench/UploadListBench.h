#pragma once

namespace bench {

// Adds a folder of 100000 empty files to an upload list and prints
// "folder_add_seconds: <value> s", "folder_add_cpu_seconds: <value> s" and
// "folder_add_bytes_per_entry: <value> bytes", then the same folder added through upload-host
// (RunHostFolderBench).
// Answers 0 on success, 1 when the folder could not be made.
int RunUploadListBench();

}  // namespace bench
