// `trevalo format`: formats exported module files with the formatting
// commands' own code.
#pragma once

#include <string>
#include <vector>

#include "formatter/passes.h"

namespace trevalo {
class VBE;
}  // namespace trevalo

namespace trevalo::cli {

struct FormatOptions {
  std::string settings;             // "" = per file: the nearest trevalo.ini, else the installed one
  bool line_given = false;          // --line was given
  long line = 0;                    // its file line (counted from 1, header included)
  std::vector<std::string> passes;  // empty = run-all
  bool once = false;
  bool in_place = false;
  bool check = false;
  bool diff = false;
  std::vector<std::string> files;     // files and folders; empty or "-" = stdin
  std::vector<std::string> excludes;  // --exclude globs
  int jobs = 0;                       // files worked on at once; 0 = one per processor
  bool quiet = false;                 // no summary line
  std::string stdin_filename;         // names stdin for the settings search and messages
  std::string show_settings;          // --show-settings FILE: print its settings file, do nothing else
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

// For tests of the meaning guard only: a pass run after the command's own
// passes on every click, so that a test program can damage a module on
// purpose. The trevalo program never sets it. Set it before RunFormat.
void SetPassAfterEachClickForTesting(FormattingPass pass);

// Formats one module file's bytes as `format` does for a FILE argument, in
// `vbe` with the settings and Ui the caller has set up (a Session does);
// `path` names the file in messages, and a form's companion file is looked
// for beside it. Returns the formatted file; throws UsageError when the
// meaning guard finds the result differs in meaning. The benchmarks call it.
std::string FormatFileBytes(VBE& vbe, const std::string& path, const std::string& bytes,
                            const FormatOptions& options);

}  // namespace trevalo::cli
