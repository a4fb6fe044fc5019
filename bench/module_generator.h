// Module text for the benchmarks: exported module files that look like code
// people write (declarations, Dim lists, nested blocks, long statements,
// comments in English and Japanese, blank lines), made the same way every run.
#pragma once

#include <string>
#include <vector>

namespace trevalo::bench {

struct GeneratedModule {
  std::string name;   // the component name (Attribute VB_Name)
  std::string utf8;   // the whole file as UTF-8 text, CR LF line endings
  long code_lines;    // lines of the code module (header not counted)
};

// A standard module of about `lines` code lines (it ends with a whole
// procedure, so it may run a few lines past). `seed` varies the text.
GeneratedModule GenerateModule(const std::string& name, long lines, unsigned seed);

// A standard module of `lines` code lines or more whose procedure `big` has at
// least `proc_lines` lines; the module's other procedures are as above.
GeneratedModule GenerateModuleWithBigProcedure(const std::string& name, long lines,
                                               long proc_lines, const std::string& big,
                                               unsigned seed);

// The file bytes as the editor writes them: CP932.
std::string FileBytes(const GeneratedModule& module);

// The settings file as installed (data/trevalo.ini, read from the source
// tree) and the same with every formatting option switched on.
std::string FactorySettings(const std::string& source_dir);
std::string AllOptionsSettings(const std::string& source_dir);

}  // namespace trevalo::bench
