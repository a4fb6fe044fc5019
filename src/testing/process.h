// Runs a program as a user runs it, for the end-to-end tests: arguments as
// given (no shell), a working folder, standard input from a string, standard
// output and error caught whole, environment variables set or removed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace trevalo::testing {

struct ProcessResult {
  bool started = false;
  int status = -1;  // the exit status; 128 + signal when a signal ended it
  std::string out, err;
};

struct ProcessOptions {
  std::string program;            // a path, or a name looked up on the PATH
  std::vector<std::string> args;  // without the program
  std::string work_dir;
  // Folder for the files that hold standard input, output and error.
  std::string scratch_dir;
  // Standard input; nullopt reads from the null device.
  std::optional<std::string> input;
  // Variables set (or, with nullopt, removed) on top of this process's own.
  std::map<std::string, std::optional<std::string>> env;
  // Linux only: the largest file the program may write (RLIMIT_FSIZE), -1 none.
  long long file_size_limit = -1;
};

ProcessResult RunProcess(const ProcessOptions& options);

// True when the tests run under Wine rather than on Windows itself.
bool RunningUnderWine();

}  // namespace trevalo::testing
