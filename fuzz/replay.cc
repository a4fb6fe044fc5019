/*
 * Gathers the inputs from the arguments, expanding each folder into its files, then feeds each
 * file's bytes to the target in turn. Each path is printed before its run, so an abort names the
 * input that caused it, and reaching the end means every input passed.
 */
#include "fuzz/replay.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"

namespace trevalo::fuzz {

int ReplayMain(int argc, char** argv, OneInput one) {
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    if (files::IsDirectory(argv[i])) {
      for (const std::string& f : files::ListFiles(argv[i])) inputs.push_back(f);
    } else {
      inputs.push_back(argv[i]);
    }
  }
  // A folder with no files as the only argument also ends up here and exits with 2.
  if (inputs.empty()) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR_OR_FILE...\n", argv[0]);
    return 2;
  }
  for (const std::string& f : inputs) {
    const std::string bytes = files::ReadBytes(f);
    std::fprintf(stderr, "%s\n", f.c_str());
    // A fault aborts the process, naming the input above it.
    one(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("%zu passed, 0 failed\n", inputs.size());
  return 0;
}

}  // namespace trevalo::fuzz
