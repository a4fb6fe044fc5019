// The trevalo program with one more pass after every click of the formatting
// command, which harms the code on purpose, so that the tests can see the
// meaning guard stop it. Built for the tests only, never installed.
//
// On every line of the clicked module: "Damage = 1" becomes "Damage = 2",
// the comment "' lost" is cut from its line, and a line "' grow" gets one
// more blank line after it each time, so that the module never stops changing.
#include <string>

#include "cli/cli.h"
#include "cli/format_command.h"
#include "editor/code_module.h"
#include "formatter/locator.h"

namespace {

void Damage(const std::string& name, long /*line*/) {
  trevalo::CodeModule& m = trevalo::ModuleInActiveProject(name);
  for (long l = 1; l <= m.CountOfLines(); ++l) {
    std::string text = m.Line(l);
    if (const auto at = text.find("Damage = 1"); at != std::string::npos) {
      text.replace(at, 10, "Damage = 2");
      m.ReplaceLine(l, text);
    } else if (const auto cut = text.find("' lost"); cut != std::string::npos) {
      m.ReplaceLine(l, text.substr(0, cut));
    } else if (const auto grow = text.find("' grow");
               grow != std::string::npos && text.find_first_not_of(' ') == grow) {
      m.InsertLines(l + 1, "");
      ++l;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  trevalo::cli::SetPassAfterEachClickForTesting(Damage);
  return trevalo::cli::ProgramMain(argc, argv);
}
