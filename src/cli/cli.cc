// Argument handling of the trevalo program.
#include "cli/cli.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "addin/version.h"

namespace trevalo::cli {

namespace {
constexpr const char* kUsage =
    "usage: trevalo [--version] [--help] COMMAND [ARGS]\n"
    "\n"
    "Formats VBA module files and manages VBA projects.\n";
}

int Main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", kVersion);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace trevalo::cli
