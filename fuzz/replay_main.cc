// Runs every file of the given folders (or the given files) through the fuzz
// target's function, as the fuzzer would, without fuzzing: CI replays the
// seed corpus and every finding kept there with the ordinary compiler.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/format_fuzz.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    if (trevalo::files::IsDirectory(argv[i])) {
      for (const std::string& f : trevalo::files::ListFiles(argv[i])) inputs.push_back(f);
    } else {
      inputs.push_back(argv[i]);
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR_OR_FILE...\n", argv[0]);
    return 2;
  }
  for (const std::string& f : inputs) {
    const std::string bytes = trevalo::files::ReadBytes(f);
    std::fprintf(stderr, "%s\n", f.c_str());
    // A fault aborts the process, naming the input above it.
    trevalo::fuzz::FormatOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                  bytes.size());
  }
  std::printf("%zu passed, 0 failed\n", inputs.size());
  return 0;
}
