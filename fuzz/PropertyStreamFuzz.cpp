// The control's property stream reader: any bytes either leave the values alone or give values
// that write back to a stream which reads to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "control/Persistence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  control::PersistedProperties values;
  values.server = "unverändert";
  const control::PersistedProperties before = values;
  if (!control::LoadFromStream(bytes, values)) {
    if (!(values == before)) std::abort();
    return 0;
  }
  control::PersistedProperties again;
  if (!control::LoadFromStream(control::SaveToStream(values), again) || !(again == values)) {
    std::abort();
  }
  return 0;
}
