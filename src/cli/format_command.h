// `trevalo format`: formats exported module files with the formatting
// commands' own code.
#pragma once

#include <string>
#include <vector>

namespace trevalo::cli {

struct FormatOptions {
  std::string settings;
  long line = 0;                    // file line; 0 = every procedure
  std::vector<std::string> passes;  // empty = run-all
  bool once = false;
  bool in_place = false;
  bool check = false;
  bool diff = false;
  std::vector<std::string> files;   // empty or "-" = stdin
};

// The pass names the command accepts, in the order the help lists them.
const std::vector<std::string>& PassNames();

int RunFormat(const FormatOptions& options);

}  // namespace trevalo::cli
