// The command line front end: parses arguments and runs one command.
#pragma once

namespace trevalo::cli {

// Runs the program; returns the exit status (0 done, 1 --check found
// changes, 2 bad usage or input).
int Main(int argc, char** argv);

// The program's own main: makes the standard streams binary, reads the
// arguments as UTF-8 (from the system's wide ones on Windows), then Main.
int ProgramMain(int argc, char** argv);

}  // namespace trevalo::cli
