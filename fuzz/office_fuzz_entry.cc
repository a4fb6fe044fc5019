// The libFuzzer entry point of the Office readers' target.
#include <cstddef>
#include <cstdint>

#include "fuzz/office_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return trevalo::fuzz::OfficeOneInput(data, size);
}
