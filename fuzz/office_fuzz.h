// The Office readers' fuzz target, shared by the libFuzzer entry point and
// the replay driver that runs its seed corpus in CI.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trevalo::fuzz {

// Runs one input through the readers and writers of Office files: the bytes
// as a compound file (every stream read, each also decompressed, the file
// written again, read back and compared, then changed and written once
// more), the bytes as compressed VBA data, the bytes compressed and
// decompressed, the bytes (and their decompression) as a dir stream, as a zip
// package, and as a document whose VBA project is read, changed, written and
// read back. Damage may only ever give an OfficeError; any other fault is
// printed and the process aborts, which is what the fuzzer and the replay
// test look for.
int OfficeOneInput(const std::uint8_t* data, std::size_t size);

}  // namespace trevalo::fuzz
