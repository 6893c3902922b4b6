/*
 * Builds a temporary folder of 100000 empty .jpg files, times one UploadList::Add of that folder
 * by wall clock and process CPU time, and estimates heap growth per added entry. It then runs the
 * host bench on the same folder and deletes the folder tree. It returns 1 when the folder or its
 * files cannot be created, when the list count differs from the file count, or when the host bench
 * fails; otherwise it returns 0.
 */
#include "bench/UploadListBench.h"

#include <fcntl.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/HostFolderBench.h"
#include "platform/Paths.h"
#include "uploadlist/UploadList.h"

namespace bench {
namespace {

constexpr int kFolderEntries = 100000;

// Bytes malloc currently has handed out and not freed (glibc mallinfo2), so the difference across
// Add approximates the list's allocations.
size_t HeapInUse() { return mallinfo2().uordblks; }

double CpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  // Whole seconds plus the nanosecond part as a fraction, e.g. 2 s and 500000000 ns give 2.5.
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int RunUploadListBench() {
  std::string pattern = platform::TempFolder() + "uploadlist-bench-XXXXXX";
  // mkdtemp rewrites the trailing XXXXXX in place, so afterwards pattern holds the real folder
  // name.
  if (!::mkdtemp(pattern.data())) {
    std::fprintf(stderr, "uploadlist bench: cannot make a folder in %s\n",
                 platform::TempFolder().c_str());
    return 1;
  }
  const std::string root = pattern;
  const std::string folder = root + "/Fotos";
  std::filesystem::create_directory(folder);
  char name[64];
  for (int i = 0; i < kFolderEntries; ++i) {
    // Zero-padded numbers give names such as /IMG_000042.jpg, all the same length.
    std::snprintf(name, sizeof name, "/IMG_%06d.jpg", i);
    const int fd = ::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
      std::fprintf(stderr, "uploadlist bench: cannot create files in %s\n", folder.c_str());
      // The partly filled folder is removed before giving up.
      std::filesystem::remove_all(root);
      return 1;
    }
    ::close(fd);
  }

  int status = 0;
  {
    // The list lives in this block so it is destroyed before the host bench runs.
    uploadlist::UploadList list;
    // The transfer area adds folders with relative names as keys when RecursiveUpload is set.
    list.SetDirectoryMode(2);
    list.SetExtensionList("jpg, gif, png", 0);
    list.SetExtensionList("bmp", 2);
    const size_t heapBefore = HeapInUse();
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    list.Add(0, folder, true);
    const auto stop = std::chrono::steady_clock::now();
    const double cpuSeconds = CpuSeconds() - cpuStart;
    const size_t heapAfter = HeapInUse();
    const double seconds = std::chrono::duration<double>(stop - start).count();
    const uint32_t count = list.GetCount();
    // A short count means the timings and per-entry bytes do not describe a full add, so the run
    // is marked failed.
    if (count != static_cast<uint32_t>(kFolderEntries)) {
      std::fprintf(stderr, "uploadlist bench: %u entries instead of %d\n", count, kFolderEntries);
      status = 1;
    }
    std::printf("folder_add_seconds: %.3f s\n", seconds);
    // CPU time beside the wall time: on a busy machine the wall time mostly measures the others.
    std::printf("folder_add_cpu_seconds: %.3f s\n", cpuSeconds);
    // A count of 0 prints 0 instead of dividing by zero.
    std::printf("folder_add_bytes_per_entry: %.0f bytes\n",
                count ? static_cast<double>(heapAfter - heapBefore) / count : 0.0);
  }
  // The same folder through the host, the standard control's transfer list on screen.
  if (RunHostFolderBench(folder, kFolderEntries) != 0) status = 1;
  // Cleanup runs after both benches, whatever status they produced.
  std::filesystem::remove_all(root);
  return status;
}

}  // namespace bench
