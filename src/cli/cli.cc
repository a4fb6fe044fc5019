// Argument handling of the trevalo program.
#include "cli/cli.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "addin/registration.h"
#include "addin/version.h"
#include "cli/format_command.h"
#include "cli/project_commands.h"
#include "cli/session.h"
#include "cli/shell_command.h"
#include "editor/editor_error.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace trevalo::cli {

namespace {

std::string PassList() {
  std::string s;
  for (const auto& n : PassNames()) s += "  " + n + "\n";
  return s;
}

void AddSettings(CLI::App* app, std::string& settings) {
  app->add_option("--settings", settings,
                  "use FILE as the settings file instead of the installed trevalo.ini")
      ->option_text("FILE");
}

}  // namespace

int Main(int argc, char** argv) {
  CLI::App app{"Trevalo: formats VBA module files and manages VBA projects.", "trevalo"};
  app.set_version_flag("--version", kVersion, "print the version and exit");
  app.require_subcommand(1);
  app.footer(
      "Run 'trevalo COMMAND --help' for the options of a command.\n"
      "Environment: SOURCE_DATE_EPOCH pins the clock, TMPDIR moves the temporary folder,\n"
      "TREVALO_CODEPAGE names the legacy code page (default 932), TREVALO_HOME the install folder.\n"
      "Exit status: 0 done, 1 --check found changes, 2 bad usage or input.");

  FormatOptions fo;
  CLI::App* format = app.add_subcommand(
      "format", "format exported module files (stdin to stdout without FILE)");
  AddSettings(format, fo.settings);
  format->add_option("--line", fo.line,
                     "format only the procedure holding line N (file lines, header included)")
      ->option_text("N");
  format->add_option("--pass", fo.passes, "run this pass (repeatable, in the order given)")
      ->option_text("NAME")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  format->add_flag("--once", fo.once, "click the command once instead of until nothing changes");
  format->add_flag("-i,--in-place", fo.in_place, "rewrite the files in place");
  format->add_flag("--check", fo.check, "print the files that would change; exit 1 if any");
  format->add_flag("--diff", fo.diff, "print a unified diff of the changes");
  format->add_option("FILE", fo.files, "module files (.bas, .cls, .frm); - for stdin");
  format->footer("Passes (without --pass: all of them in the run-all order):\n" + PassList());

  ProjectOptions lo;
  CLI::App* list = app.add_subcommand("list", "print a list of the list window (tab-separated)");
  list->add_option("KIND", lo.kind, "components, properties, procedures or variables")->required();
  list->add_option("--scope", lo.scope, "procedure (default), module or project");
  list->add_option("--at", lo.at, "the active pane: component and code line (default: first, 1)")
      ->option_text("COMPONENT:LINE");
  AddSettings(list, lo.settings);
  list->add_option("PROJECT_DIR", lo.project, "folder of module files")->required();

  ProjectOptions eo;
  CLI::App* exp = app.add_subcommand(
      "export", "export every component to a dated folder beside PROJECT_DIR (TmpYYYYMMDD)");
  exp->add_option("PROJECT_DIR", eo.project, "folder of module files")->required();
  exp->add_option("--at", eo.at, "the component of the active pane")->option_text("COMPONENT");
  AddSettings(exp, eo.settings);

  ProjectOptions co;
  CLI::App* compact = app.add_subcommand(
      "compact", "rebuild the standard modules and forms by export and import");
  compact->add_option("PROJECT_DIR", co.project, "folder of module files")->required();
  compact->add_option("--at", co.at, "the component of the active pane")->option_text("COMPONENT");
  AddSettings(compact, co.settings);

  ProjectOptions io;
  CLI::App* imp = app.add_subcommand("import", "import module and form files into PROJECT_DIR");
  imp->add_option("PROJECT_DIR", io.project, "folder of module files")->required();
  imp->add_option("FILE", io.files, "the files chosen (.bas and .frm are imported)")->required();
  AddSettings(imp, io.settings);

  std::string shell_settings;
  std::vector<std::string> shell_projects;
  CLI::App* shell = app.add_subcommand("shell", "a scripted editor session read from stdin");
  AddSettings(shell, shell_settings);
  shell->add_option("PROJECT_DIR", shell_projects, "project folders")->required();
  shell->footer(
      "Commands: pane COMPONENT [LINE [COLUMN]], select L1 C1 L2 C2, click ITEM,\n"
      "lines COMPONENT [FROM [TO]], replace|insert COMPONENT LINE TEXT,\n"
      "delete COMPONENT LINE [COUNT], components, windows, menu, disconnect, connect,\n"
      "lock PROJECT, unlock PROJECT, clipboard, save, quit.\n"
      "While a form is shown: set, check, choose, press, pick, show, rows, close.\n"
      "While the open-file dialog is shown: files PATH... or cancel.");

  CLI::App* reg = app.add_subcommand("register", "record the add-in's registration values");
  CLI::App* unreg = app.add_subcommand("unregister", "remove the add-in's registration values");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }

  try {
    if (*format) return RunFormat(fo);
    if (*list) return RunList(lo);
    if (*exp) return RunExport(eo);
    if (*compact) return RunCompact(co);
    if (*imp) return RunImport(io);
    if (*shell) return RunShell(shell_settings, shell_projects, std::cin, std::cout, std::cerr);
    if (*reg) {
      if (!RegisterAddIn()) throw UsageError("the registration values could not be written");
      std::cout << "registered " << kProgId << "\n";
      return 0;
    }
    if (*unreg) {
      if (!UnregisterAddIn()) throw UsageError("the registration values could not be removed");
      std::cout << "unregistered " << kProgId << "\n";
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "trevalo: " << e.what() << "\n";
    return 2;
  }
  return 2;
}

}  // namespace trevalo::cli
