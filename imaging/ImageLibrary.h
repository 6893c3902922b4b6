#pragma once

#include <cstdint>
#include <string>

namespace imaging {

// Resource limits that keep a hostile file (a few bytes declaring an enormous picture) from
// exhausting memory or disk: such a file fails to read instead.
struct ImageLibraryLimits {
  std::int64_t memoryBytes = 512ll << 20;  // pixel cache in heap memory
  std::int64_t mapBytes = 1024ll << 20;    // pixel cache in memory-mapped files
  std::int64_t diskBytes = 2048ll << 20;   // pixel cache on disk
  std::int64_t pixels = 150'000'000;       // pixels of one image
  std::int64_t width = 50'000;             // columns of one image
  std::int64_t height = 50'000;            // rows of one image
};

// Initialises GraphicsMagick once for the process, with `configFolder` (the folder that holds
// the library's configuration files; may be empty) as its client path, and sets the resource
// limits. Safe to call more than once: later calls only set the limits again. Answers false when
// the library could not be initialised.
bool InitializeImageLibrary(const std::string& configFolder,
                            const ImageLibraryLimits& limits = ImageLibraryLimits());

// Releases the library's process-wide resources. Call once, after every adapter is gone.
void ShutdownImageLibrary();

}  // namespace imaging
