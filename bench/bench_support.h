// What the benchmark programs share: a private folder of generated projects
// and settings files, made once per process, and the sizes measured.
#pragma once

#include <string>
#include <vector>

#include "module_generator.h"

namespace trevalo::bench {

// Module sizes in code lines; every scenario runs at each of them.
inline const std::vector<long> kModuleSizes = {1000, 10000, 60000};
// Projects of many small modules: the size of each module, and the module
// counts measured (3 modules make about 1k lines, 200 about 68k). A benchmark
// argument of -N stands for the project of N modules.
inline constexpr long kProjectModuleLines = 300;
inline const std::vector<int> kProjectModuleCounts = {3, 200};
// The procedure that the undo benchmark snapshots and restores.
inline constexpr long kUndoProcedureLines = 5000;
inline constexpr const char* kBigProcedure = "BigProc";

enum class Settings { kFactory, kAllOptions };

class Workspace {
 public:
  // The one workspace of the process, made on first use (a folder under
  // $TMPDIR or /tmp, removed at exit). It also points TMPDIR at a folder of
  // its own, so the undo store stays inside it.
  static Workspace& Get();

  // A project folder holding one generated module of about `lines` lines.
  std::string SingleModuleProject(long lines);
  // The module file in it and the module's code lines.
  std::string ModuleFile(long lines);
  long ModuleLines(long lines);
  // A project folder of `modules` modules of kProjectModuleLines lines.
  std::string ManyModulesProject(int modules);
  // The project for a benchmark argument: one module of that many lines, or
  // (negative) that many modules.
  std::string ProjectFor(long arg);
  // A project folder of one module of about `lines` lines (at least the
  // procedure) whose procedure kBigProcedure has `proc_lines` lines or more;
  // `first_line` receives that procedure's declaration line.
  std::string BigProcedureProject(long lines, long proc_lines, long* first_line);
  std::string SettingsFile(Settings which);
  const std::string& root() const { return root_; }

 private:
  Workspace();
  std::string root_;
};

}  // namespace trevalo::bench
