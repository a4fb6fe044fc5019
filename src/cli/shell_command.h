// `trevalo shell`: a scripted editor session read from standard input.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace trevalo::cli {

// Splits a script line into arguments: blanks separate them, an argument in
// double quotes may hold blanks, and "" inside quotes stands for one quote.
// Throws UsageError for an unterminated quote.
std::vector<std::string> SplitArguments(const std::string& line);

int RunShell(const std::string& settings, const std::vector<std::string>& projects,
             std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace trevalo::cli
