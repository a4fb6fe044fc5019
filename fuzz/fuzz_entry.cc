// The libFuzzer entry point.
#include <cstddef>
#include <cstdint>

#include "fuzz/format_fuzz.h"

// libFuzzer calls this once per input; FormatOneInput always returns zero, since faults abort.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return trevalo::fuzz::FormatOneInput(data, size);
}
