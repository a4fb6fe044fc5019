// Argument handling of the trevalo program.
#include "cli/cli.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "addin/registration.h"
#include "addin/version.h"
#include "cli/format_command.h"
#include "cli/office_project.h"
#include "cli/project_commands.h"
#include "cli/session.h"
#include "cli/shell_command.h"
#include "platform/console.h"

namespace trevalo::cli {

namespace {

// The exit status for any usage or input error. It is also returned when no command branch ran.
constexpr int kBadUsage = 2;
// The footer for commands that have no --check, so status 1 never occurs for them.
constexpr const char* kShortStatus = "Exit status: 0 done, 2 bad usage or input.";

// Makes one help line per pass: two blanks, the name padded with blanks to 20 columns, then its
// menu caption. For example, "abc" gets 17 blanks. A name of 20 or more characters is not padded.
// An empty caption, whose first character is NUL, shows the placeholder instead.
std::string PassList() {
  std::string s;
  for (const PassName& p : PassNames()) {
    std::string name = p.name;
    name.resize(std::max<std::size_t>(name.size(), 20), ' ');
    s += "  " + name + (*p.menu_item ? p.menu_item : "(no menu item of its own)") + "\n";
  }
  return s;
}

// Shared by list, export, compact, import, close-all and shell. format adds its own --settings,
// whose help describes the search for the nearest trevalo.ini.
void AddSettings(CLI::App* app, std::string& settings) {
  app->add_option("--settings", settings,
                  "use FILE as the settings file instead of the installed trevalo.ini")
      ->option_text("FILE");
}

// --render on every command that loads code; TREVALO_RENDER is its default.
CLI::Option* AddRender(CLI::App* app, std::string& render) {
  // Every code-loading command binds the same `render` string, so the one command parsed writes
  // it. The returned option lets Main tell whether --render was actually given.
  return app
      ->add_option("--render", render,
                   "vbe: store lines as the VBA editor renders them (default); none: exactly "
                   "as written (default from TREVALO_RENDER)")
      ->option_text("vbe|none")
      ->check(CLI::IsMember({"vbe", "none"}));
}

// Used by export and compact. list declares its own --at, because it also takes a line.
void AddAt(CLI::App* app, std::string& at, const char* what) {
  app->add_option("--at", at, what)->option_text("COMPONENT");
}

// What CLI11 reports, as the rest of the program reports: one line naming
// the program and the problem, then where to look.
std::string FailureMessage(const CLI::App* app, const CLI::Error& e) {
  // get_subcommands() lists the parsed subcommands, and the loop keeps the last name. A failure in
  // `format` then reads "trevalo format: ..." and points to "trevalo format --help". With no
  // command parsed, `command` stays empty and the message starts "trevalo: ".
  std::string command;
  for (const CLI::App* sub : app->get_subcommands()) command = " " + sub->get_name();
  return "trevalo" + command + ": " + e.what() + "\nRun 'trevalo" + command +
         " --help' for usage.\n";
}

}  // namespace

int Main(int argc, char** argv) {
  CLI::App app{"Trevalo: formats VBA module files and manages VBA projects.", "trevalo"};
  // --version makes parse throw a CLI11 ParseError whose exit code is 0. The catch below then
  // prints kVersion and returns 0.
  app.set_version_flag("--version", kVersion, "print the version and exit");
  // "/x" is a path, never an option, on Windows too.
  app.allow_windows_style_options(false);
  // Exactly one command must be given. A second command word is a usage error.
  app.require_subcommand(1);
  app.failure_message(FailureMessage);
  app.footer(
      "Run 'trevalo COMMAND --help' for the options of a command.\n"
      "Environment: SOURCE_DATE_EPOCH pins the clock, TMPDIR moves the temporary folder,\n"
      "TREVALO_CODEPAGE names the legacy code page (default 932), TREVALO_HOME the install "
      "folder,\n"
      "TREVALO_RENDER the default of --render (vbe: lines stored as the VBA editor renders\n"
      "them; none: exactly as written).\n"
      "Exit status: 0 done, 1 --check found changes, 2 bad usage or input.");

  // Lets a signed VBA project in an Office document be written.
  bool remove_signature = false;
  // format, import and shell declare this same flag and help text, and all bind
  // `remove_signature`.
  const char* kRemoveSignature = "--remove-signature";
  const char* kRemoveSignatureHelp =
      "write a digitally signed VBA project of an Office document, removing its signature";

  // The default rendering comes from TREVALO_RENDER; a value that names no
  // mode is reported when a command that loads code runs without --render.
  std::string render = "vbe";
  // Holds a TREVALO_RENDER value that names no mode. It is reported only after parsing, so
  // register, unregister and commands given --render still run.
  std::string bad_render_env;
  // An empty TREVALO_RENDER counts as unset and leaves the default "vbe".
  if (const char* env = std::getenv("TREVALO_RENDER"); env && *env) {
    RenderMode m;
    // Only validates the value here. `m` is discarded, and the mode is parsed again from `render`
    // after argument parsing.
    if (ParseRenderMode(env, m)) {
      render = env;
    } else {
      bad_render_env = env;
    }
  }
  // Pairs each code-loading command with its --render option. register and unregister are absent
  // because they load no code.
  std::vector<std::pair<CLI::App*, CLI::Option*>> render_options;
  FormatOptions fo;
  CLI::App* format =
      app.add_subcommand("format", "format module files (stdin to stdout without FILE)");
  format->add_option("--settings", fo.settings,
                     "use FILE as the settings file for every file, instead of the nearest "
                     "trevalo.ini or the installed one")
      ->option_text("FILE");
  render_options.emplace_back(format, AddRender(format, render));
  // The option is kept so that line_given can be set after parsing. The value of fo.line alone
  // cannot show whether --line was given.
  CLI::Option* line = format->add_option(
      "--line", fo.line, "format only the procedure holding line N (file lines, header included)");
  line->option_text("N");
  // allow_extra_args(false) makes each --pass take one word, so the words after it are FILE
  // arguments. TakeAll keeps every repeat in the order given.
  format->add_option("--pass", fo.passes, "run this pass (repeatable, run in the order given)")
      ->option_text("NAME")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  format->add_flag("--once", fo.once, "click the command once, not until nothing changes");
  format->add_flag("-i,--in-place", fo.in_place, "rewrite the files in place");
  format->add_flag("--check", fo.check, "print the files that would change; exit 1 if any");
  format->add_flag("--diff", fo.diff, "print a unified diff of the changes");
  format->add_option("--exclude", fo.excludes,
                     "leave out paths this glob matches (as a path below a folder given, or "
                     "any one of its folder or file names; repeatable)")
      ->option_text("GLOB")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // PositiveNumber rejects 0 and negative counts as a usage error.
  format->add_option("-j,--jobs", fo.jobs, "format N files at once (default: one per processor)")
      ->option_text("N")
      ->check(CLI::PositiveNumber);
  format->add_flag("-q,--quiet", fo.quiet, "no summary line after -i or --check");
  format->add_option("--stdin-filename", fo.stdin_filename,
                     "the path standard input stands for, in the settings search and messages")
      ->option_text("PATH");
  format->add_option("--show-settings", fo.show_settings,
                     "print the settings file that applies to FILE and exit")
      ->option_text("FILE");
  format->add_flag(kRemoveSignature, remove_signature, kRemoveSignatureHelp);
  // An empty type name keeps CLI11 from printing a type beside FILE in the help.
  format->add_option("FILE", fo.files,
                     "module files (.bas, .cls, .frm) and folders of them, or Office documents "
                     "(.xlsm, .docm, .xls, ...); - for stdin")
      ->type_name("");
  format->footer(
      "Passes (without --pass: the run-all command, 全て実行):\n" + PassList() +
      "  none                only load and write back: the module as the editor stores it\n"
      "A folder stands for every .bas, .cls and .frm below it, sorted; hidden folders are\n"
      "skipped. Without --settings, each file uses the nearest trevalo.ini or .trevalo.ini\n"
      "in its folder or a folder above it, else the installed one. A file whose meaning\n"
      "would change is left as it was (exit 2); the other files are still formatted.\n"
      "Exit status: 0 done, 1 --check found files to change, 2 bad usage or input, or a\n"
      "file left as it was.");

  ProjectOptions lo;
  CLI::App* list = app.add_subcommand(
      "list", "print a table of the list window (cells end in TAB, rows in CR LF)");
  // KIND is positional and required. Its value is checked by the command, not by CLI11.
  list->add_option("KIND", lo.kind, "components, properties, procedures or variables")->required();
  list->add_option("--scope", lo.scope, "procedure (default), module or project")
      ->option_text("SCOPE");
  list->add_option("--at", lo.at,
                   "the active pane: component and code line (default: the first, line 1)")
      ->option_text("COMPONENT:LINE");
  AddSettings(list, lo.settings);
  render_options.emplace_back(list, AddRender(list, render));
  list->add_option("PROJECT_DIR", lo.project, "folder of module files, or an Office document")
      ->required();
  list->footer(
      "Opens the list window at --at, chooses the scope and KIND, presses 表示 and\n"
      "全てコピー and prints the clipboard exactly.\n" +
      std::string(kShortStatus));

  ProjectOptions eo;
  CLI::App* exp =
      app.add_subcommand("export", "export every component to TmpYYYYMMDD beside PROJECT_DIR");
  exp->add_option("PROJECT_DIR", eo.project, "folder of module files, or an Office document")
      ->required();
  exp->add_option("--to", eo.to,
                  "write the module files into DIR (created when missing; files of the same "
                  "names overwritten, nothing deleted)")
      ->option_text("DIR");
  AddAt(exp, eo.at, "the component of the active pane (default: the first)");
  AddSettings(exp, eo.settings);
  render_options.emplace_back(exp, AddRender(exp, render));
  exp->footer(kShortStatus);

  ProjectOptions co;
  CLI::App* compact =
      app.add_subcommand("compact", "rebuild the standard modules and forms by export and import");
  compact->add_option("PROJECT_DIR", co.project, "folder of module files")->required();
  AddAt(compact, co.at, "the component of the active pane (default: the first)");
  AddSettings(compact, co.settings);
  render_options.emplace_back(compact, AddRender(compact, render));
  compact->footer("The rebuilt components are written back into PROJECT_DIR.\n" +
                  std::string(kShortStatus));

  ProjectOptions io;
  CLI::App* imp = app.add_subcommand("import", "import module and form files into PROJECT_DIR");
  imp->add_option("PROJECT_DIR", io.project, "folder of module files, or an Office document")
      ->required();
  imp->add_flag(kRemoveSignature, remove_signature, kRemoveSignatureHelp);
  imp->add_option("FILE", io.files,
                  "the files chosen (those ending in bas or frm are imported, the others named "
                  "on stderr)")
      ->required();
  AddSettings(imp, io.settings);
  render_options.emplace_back(imp, AddRender(imp, render));
  imp->footer("The new components are written into PROJECT_DIR as NAME.bas / NAME.frm.\n" +
              std::string(kShortStatus));

  ProjectOptions wo;
  CLI::App* close_all =
      app.add_subcommand("close-all", "run the close-all command on PROJECT_DIR (changes no file)");
  close_all->add_option("PROJECT_DIR", wo.project, "folder of module files")->required();
  AddSettings(close_all, wo.settings);
  render_options.emplace_back(close_all, AddRender(close_all, render));
  close_all->footer(kShortStatus);

  std::string shell_settings;
  std::vector<std::string> shell_projects;
  CLI::App* shell = app.add_subcommand("shell", "a scripted editor session read from stdin");
  AddSettings(shell, shell_settings);
  render_options.emplace_back(shell, AddRender(shell, render));
  shell->add_option("PROJECT_DIR", shell_projects, "project folders or Office documents")
      ->required();
  shell->add_flag(kRemoveSignature, remove_signature, kRemoveSignatureHelp);
  shell->footer(
      "Commands, one per line (# starts a comment line; \"...\" holds blanks, \"\" a quote):\n"
      "  pane COMPONENT [LINE [COLUMN]]   select L1 C1 L2 C2   click ITEM\n"
      "  lines COMPONENT [FROM [TO]]   replace|insert COMPONENT LINE TEXT\n"
      "  delete COMPONENT LINE [COUNT]   components   windows   menu   clipboard\n"
      "  disconnect   connect   lock PROJECT   unlock PROJECT   save   quit\n"
      "While a form is shown: set CONTROL TEXT, check CONTROL on|off, choose CONTROL,\n"
      "  press CONTROL, pick LISTBOX ROW..., show, rows LISTBOX, close.\n"
      "While the open-file dialog is shown: files PATH... or cancel.\n"
      "Output: [MsgBox] TEXT for message boxes, [Help] FILE TOPIC for help,\n"
      "  [Error] MESSAGE for a command that failed.\n" +
      std::string(kShortStatus));

  CLI::App* reg = app.add_subcommand("register", "record the add-in's registration values");
  reg->footer(kShortStatus);
  CLI::App* unreg = app.add_subcommand("unregister", "remove the add-in's registration values");
  unreg->footer(kShortStatus);

  // A missing command, or a first word that names none, is reported with
  // the list of commands.
  if (argc < 2 || argv[1][0] != '-') {
    bool known = false;
    std::string names;
    // An empty filter returns every registered command in the order added, so the list begins
    // "format, list, export".
    for (const CLI::App* sub : app.get_subcommands({})) {
      known = known || (argc > 1 && sub->get_name() == argv[1]);
      names += (names.empty() ? "" : ", ") + sub->get_name();
    }
    if (!known) {
      std::cerr << "trevalo: "
                << (argc < 2 ? std::string("a command is required")
                             : "unknown command \"" + std::string(argv[1]) + "\"")
                << " (commands: " << names << ")\nRun 'trevalo --help' for usage.\n";
      return kBadUsage;
    }
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints help or the version and returns 0 for those requests. For other errors it
    // prints FailureMessage and returns non-zero, which is mapped to kBadUsage.
    const int code = app.exit(e);
    return code == 0 ? 0 : kBadUsage;
  }
  fo.line_given = line->count() > 0;
  // Global settings are applied after a successful parse and before any command runs.
  SetRemoveSignature(remove_signature);
  RenderMode mode = RenderMode::kVbe;
  // `render` is "vbe", a value IsMember allowed, or a TREVALO_RENDER value already accepted, so
  // the result needs no check.
  ParseRenderMode(render, mode);
  UseRendering(mode);
  bool render_given = false;
  bool loads_code = false;
  // Only one command is parsed, and options of unparsed commands have count 0. So the two flags
  // describe that one command: whether it loads code and whether its --render was given.
  for (const auto& [command, option] : render_options) {
    render_given = render_given || option->count() > 0;
    loads_code = loads_code || command->parsed();
  }
  // For example, TREVALO_RENDER=fast with "trevalo format x.bas" exits 2. With "--render none"
  // added, or with "register", the command runs.
  if (loads_code && !render_given && !bad_render_env.empty()) {
    std::cerr << "trevalo: TREVALO_RENDER=" << bad_render_env
              << ": not a rendering mode (vbe or none)\n";
    return kBadUsage;
  }

  try {
    // Runs the command that was parsed. Any std::exception from a runner, UsageError included,
    // prints "trevalo: " and its message and exits 2.
    if (*format) return RunFormat(fo);
    if (*list) return RunList(lo);
    if (*exp) return RunExport(eo);
    if (*compact) return RunCompact(co);
    if (*imp) return RunImport(io);
    if (*close_all) return RunCloseAll(wo);
    if (*shell) return RunShell(shell_settings, shell_projects, std::cin, std::cout, std::cerr);
    if (*reg) {
      // A failed registration is turned into a UsageError, so it is reported through the same
      // catch as other input errors.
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
    return kBadUsage;
  }
  // Fallback status when no command branch returned.
  return kBadUsage;
}

int ProgramMain(int argc, char** argv) {
  console::Prepare();
  // Main and CLI11 see the arguments as UTF-8 strings. The char pointers point into `args`, which
  // lives until Main returns.
  std::vector<std::string> args = console::Arguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  // Ends the pointer array with a null, as a C argv is ended.
  pointers.push_back(nullptr);
  return Main(static_cast<int>(args.size()), pointers.data());
}

}  // namespace trevalo::cli
