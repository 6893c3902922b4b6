/*
 * Starts and stops GraphicsMagick for the whole process, guarded by one mutex and a flag that
 * records whether the library is up. InitializeImageLibrary runs the library's start-up only while
 * the flag is clear, but applies the resource limits on every call. ShutdownImageLibrary destroys
 * the library and clears the flag, so a later initialise starts it again.
 */
#include "imaging/ImageLibrary.h"

#include <Magick++.h>

#include <mutex>

namespace imaging {

namespace {

std::mutex& LibraryMutex() {
  static std::mutex mutex;
  return mutex;
}

bool& Initialized() {
  static bool initialized = false;
  return initialized;
}

void ApplyLimits(const ImageLibraryLimits& limits) {
  using MagickLib::SetMagickResourceLimit;
  SetMagickResourceLimit(MagickLib::MemoryResource, limits.memoryBytes);
  SetMagickResourceLimit(MagickLib::MapResource, limits.mapBytes);
  SetMagickResourceLimit(MagickLib::DiskResource, limits.diskBytes);
  SetMagickResourceLimit(MagickLib::PixelsResource, limits.pixels);
  SetMagickResourceLimit(MagickLib::WidthResource, limits.width);
  SetMagickResourceLimit(MagickLib::HeightResource, limits.height);
}

}  // namespace

bool InitializeImageLibrary(const std::string& configFolder, const ImageLibraryLimits& limits) {
  std::lock_guard<std::mutex> lock(LibraryMutex());
  if (!Initialized()) {
    try {
      // The library takes the folder part of its client path as the place of its
      // configuration files, so the folder is handed over with a trailing "/".
      std::string clientPath = configFolder;
      if (!clientPath.empty() && clientPath.back() != '/') clientPath += '/';
      Magick::InitializeMagick(clientPath.empty() ? nullptr : clientPath.c_str());
    } catch (...) {
      // A throw leaves the flag clear and the limits unset, so the next call tries start-up again.
      return false;
    }
    Initialized() = true;
  }
  ApplyLimits(limits);
  return true;
}

void ShutdownImageLibrary() {
  std::lock_guard<std::mutex> lock(LibraryMutex());
  if (!Initialized()) return;
  MagickLib::DestroyMagick();
  Initialized() = false;
}

}  // namespace imaging
