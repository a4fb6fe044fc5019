// Makes realistic, messy VBA modules for the reliability tests: nested
// blocks, long statements, Dim lists, comments and literals holding quotes,
// apostrophes and colons, continued statements and comments, single-line Ifs,
// labels, named arguments, date literals and Japanese names, indented at
// random. The same seed always gives the same module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trevalo::testing {

// The code lines of a module named `name` (without the Attribute header).
std::vector<std::string> GenerateModuleCode(std::uint64_t seed);

// A whole module file: "Attribute VB_Name" header and the code, lines ended
// by CR LF, as UTF-8 text.
std::string GenerateModuleFile(std::uint64_t seed, const std::string& name);

}  // namespace trevalo::testing
