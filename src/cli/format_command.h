// `trevalo format`: formats exported module files with the formatting
// commands' own code.
#pragma once

#include <string>
#include <vector>

namespace trevalo {
class VBE;
}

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

// Formats one module file's bytes as `format` does for a FILE argument, in
// `vbe` with the settings and Ui the caller set up (a Session does); `path`
// names the file in messages and its folder is where a form's companion file
// is found. Returns the formatted file's bytes. The benchmarks call it too.
std::string FormatFileBytes(VBE& vbe, const std::string& path, const std::string& bytes,
                            const FormatOptions& options);

}  // namespace trevalo::cli
