// The trevalo program: hosts the add-in on an in-memory editor.
#include "cli/cli.h"

int main(int argc, char** argv) { return trevalo::cli::ProgramMain(argc, argv); }
