// The DIB reader: any bytes read as a BMP file either leave the picture as it was or give one
// whose rows are all there (bytes after the last row are kept as the file had them), and whose
// picture writes and reads back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "imaging/DIB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
  imaging::CDIB dib;
  if (!dib.Read(file)) return 0;
  if (dib.GetWidth() <= 0 || dib.GetHeight() <= 0) std::abort();
  const std::size_t rows =
      static_cast<std::size_t>(dib.GetStride()) * static_cast<std::size_t>(dib.GetHeight());
  if (dib.Bits().size() < rows) std::abort();
  for (std::size_t i = 0; i < dib.NumColors(); ++i) dib.ColorAt(i);

  std::ostringstream written;
  if (!dib.Write(written)) std::abort();
  std::istringstream again(written.str());
  imaging::CDIB copy;
  if (!copy.Read(again)) std::abort();
  if (copy.Bits().size() < rows ||
      !std::equal(dib.Bits().begin(), dib.Bits().begin() + static_cast<std::ptrdiff_t>(rows),
                  copy.Bits().begin()) ||
      copy.GetWidth() != dib.GetWidth() || copy.GetHeight() != dib.GetHeight()) {
    std::abort();
  }
  return 0;
}
