// Runs the formatting passes over whole modules as `trevalo format` walks a
// file, checking after every pass that the code means the same and stays
// within the language's limits. Shared by the reliability tests and the fuzz
// target.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/vb_component.h"
#include "formatter/meaning_check.h"
#include "formatter/passes.h"

namespace trevalo::testing {

// A pass with its name, for messages.
struct NamedPass {
  const char* name;
  FormattingPass pass;
};

// The eleven single passes, the template comment included.
const std::vector<NamedPass>& SinglePasses();
// The ten passes of the run-all command, in its order.
const std::vector<NamedPass>& RunAllOrder();

// The UserSection of the shipped settings file (data/trevalo.ini).
std::vector<std::string> FactorySettings(const std::string& source_dir);
// The factory settings with every option switched on; the choices of the
// option groups are given (e.g. "optCMon_up", "optCMoff_down").
std::vector<std::string> AllOnSettings(const std::vector<std::string>& factory,
                                       const std::string& move_mode,
                                       const std::string& indent_mode, bool delete_comments,
                                       int columns);

std::vector<std::string> CodeLines(const CodeModule& module);

// The entries of the UserSection of the settings file in force.
std::vector<std::string> SettingsInForce();

// One click of `passes` on every procedure of the module, top to bottom, the
// cursor on each procedure's first line, as the command line formats a file.
// With `check`, every pass call is followed by the meaning and limit checks;
// the first fault is returned, described with the pass that made it.
std::optional<std::string> RunOnEveryProcedure(VBComponent& component,
                                               const std::vector<NamedPass>& passes,
                                               bool check = true);

// The run-all command (its real entry point) clicked on every procedure,
// checked once at the end of the walk.
std::optional<std::string> RunAllOnEveryProcedure(VBComponent& component);

// Formats until the module stops changing (the template comment only in the
// first round), as the command line does; a fault when it still changes after
// ten rounds or when a round breaks the meaning.
std::optional<std::string> FormatToFixedPoint(VBComponent& component,
                                              const std::vector<NamedPass>& passes);

}  // namespace trevalo::testing
