// The trevalo program: hosts the add-in on an in-memory editor.
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  trevalo::console::Prepare();
  std::vector<std::string> args = trevalo::console::Arguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  return trevalo::cli::Main(static_cast<int>(args.size()), pointers.data());
}
