// The replay driver shared by the fuzz targets: runs every file of the given
// folders (or the given files) through a target's function, as the fuzzer
// would, without fuzzing. CI replays the seed corpora and every finding kept
// there with the ordinary compiler.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trevalo::fuzz {

using OneInput = int (*)(const std::uint8_t* data, std::size_t size);

// The whole program: 0 when every input passed; a fault aborts the process,
// naming the input above it. 2 on a usage error.
int ReplayMain(int argc, char** argv, OneInput one);

}  // namespace trevalo::fuzz
