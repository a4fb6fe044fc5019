// `trevalo format`: formats exported module files with the formatting
// commands' own code.
#pragma once

#include <string>
#include <vector>

namespace trevalo {
class VBE;
}  // namespace trevalo

namespace trevalo::cli {

struct FormatOptions {
  std::string settings;             // "" = the installed settings file
  bool line_given = false;          // --line was given
  long line = 0;                    // its file line (counted from 1, header included)
  std::vector<std::string> passes;  // empty = run-all
  bool once = false;
  bool in_place = false;
  bool check = false;
  bool diff = false;
  std::vector<std::string> files;  // empty or "-" = stdin
};

// A pass the command line can run: its option name and the menu item that
// runs it in the editor ("" for the keyword indentation, which has none).
struct PassName {
  const char* name;
  const char* menu_item;
};

// The pass names the command accepts, in the order the help lists them.
const std::vector<PassName>& PassNames();

// Formats as the options say; returns the exit status (0 done, 1 --check
// found changes). Throws UsageError for bad usage or input, before any file
// is changed.
int RunFormat(const FormatOptions& options);

// Formats one module file's bytes as `format` does for a FILE argument, in
// `vbe` with the settings and Ui the caller has set up (a Session does);
// `path` names the file in messages, and a form's companion file is looked
// for beside it. Returns the formatted file. The benchmarks call it too.
std::string FormatFileBytes(VBE& vbe, const std::string& path, const std::string& bytes,
                            const FormatOptions& options);

}  // namespace trevalo::cli
