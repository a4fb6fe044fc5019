// Runs a program as a user would, in a given folder, with a clean set of
// environment variables, and gives back its exit status and output.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace trevalo::testing {

struct ProgramResult {
  int status = -1;  // the exit status; 128 + signal when killed
  std::string out, err;
};

// Runs `argv[0]` (looked up on the PATH) with `argv` in folder `cwd`, `input`
// on stdin; `env` sets (or, with nullopt, removes) variables of the test's own
// environment. Output goes through files in `scratch`.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd,
                         const std::string& scratch, const std::string& input = "",
                         const std::map<std::string, std::optional<std::string>>& env = {});

}  // namespace trevalo::testing
