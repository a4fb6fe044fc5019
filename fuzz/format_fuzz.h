// The fuzz target's one function, shared by the libFuzzer entry point and
// the replay driver that runs the seed corpus in CI.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trevalo::fuzz {

// Runs one input, with the editor's rendering off and then on: its first
// four bytes choose the settings, the rest is read as a module file. Imports
// it (rendered, it must mean the same and render to itself), runs every pass and the run-all command over
// every procedure with the meaning and limit checks, clicks one command with
// an undo snapshot and undoes it, and exports. Any fault is printed and the
// process aborts, which is what the fuzzer and the replay test look for.
int FormatOneInput(const std::uint8_t* data, std::size_t size);

}  // namespace trevalo::fuzz
