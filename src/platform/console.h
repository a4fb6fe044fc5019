// The program's standard streams and arguments as the rest of the program
// expects them: bytes in and out unchanged, text and arguments in UTF-8.
#pragma once

#include <string>
#include <vector>

namespace trevalo::console {

// On Windows: standard input, output and error pass bytes unchanged (no CR
// put before LF, no end at a Ctrl-Z), and a console shows UTF-8 output
// (Japanese messages included) until the program ends. Nothing on Linux.
void Prepare();

// The program's arguments as UTF-8. On Windows they are taken from the wide
// command line, so that any file name comes through whatever the code page.
std::vector<std::string> Arguments(int argc, char** argv);

}  // namespace trevalo::console
