// The project commands of the command line, each one click of the add-in's
// menu on a project loaded from a folder.
#include "cli/project_commands.h"

#include <iostream>

#include "cli/office_project.h"
#include "cli/session.h"
#include "fileops/common.h"
#include "forms/driver.h"
#include "forms/form.h"
#include "platform/files.h"

namespace trevalo::cli {

namespace {

// Loads the project, connects the add-in and activates the pane of --at.
VBProject& Open(Session& s, const ProjectOptions& o) {
  // Loading comes before connecting the add-in. A project without components is refused before
  // --at is read, so Item(1) below always finds a component.
  VBProject& project = s.LoadProject(o.project);
  s.Connect();
  if (project.VBComponents().Count() == 0) throw UsageError(o.project + ": holds no module files");
  std::string name = o.at;
  long line = 1;
  if (std::size_t colon = o.at.rfind(':'); colon != std::string::npos) {
    name = o.at.substr(0, colon);
    std::string number = o.at.substr(colon + 1);
    std::size_t used = 0;
    try {
      // The whole remainder must be a number of at least 1. "12x" stops with used 2 of 3 and is
      // refused, "" and "abc" throw and reset used to 0, and "0" fails the line < 1 test.
      line = std::stol(number, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used == 0 || used != number.size() || line < 1) {
      throw UsageError("--at " + o.at + ": LINE must be a line number");
    }
  }
  VBComponent* c =
      name.empty() ? &project.VBComponents().Item(1) : project.VBComponents().Find(name);
  if (!c) throw UsageError("--at " + o.at + ": no component \"" + name + "\" in " + o.project);
  if (line > std::max(1L, c->CodeModule().CountOfLines())) {
    throw UsageError("--at " + o.at + ": " + c->Name() + " has " +
                     std::to_string(c->CodeModule().CountOfLines()) + " lines");
  }
  // The menu commands act on the active pane, so the cursor is placed at column 1 of the chosen
  // line before any click.
  s.Activate(*c, line);
  return project;
}

}  // namespace

int RunList(const ProjectOptions& o) {
  // Each pair maps a command-line word to the name of the control that the form driver chooses on
  // the form the menu item shows.
  static const std::pair<const char*, const char*> kKinds[] = {
      {"components", "optModuleNameList"},
      {"properties", "optModulePropertyList"},
      {"procedures", "optModuleProcNameList"},
      {"variables", "optModuleVarInfo"}};
  static const std::pair<const char*, const char*> kScopes[] = {
      {"procedure", "optproc"}, {"module", "optmdl"}, {"project", "optproj"}};
  std::string kind_button, scope_button;
  // A word that matches no entry leaves its button name empty, which is how the checks below spot
  // an unknown kind or scope.
  for (const auto& [k, b] : kKinds) {
    if (o.kind == k) kind_button = b;
  }
  for (const auto& [k, b] : kScopes) {
    if (o.scope == k) scope_button = b;
  }
  if (kind_button.empty()) {
    throw UsageError("unknown list \"" + o.kind +
                     "\" (components, properties, procedures, variables)");
  }
  if (scope_button.empty()) {
    throw UsageError("unknown scope \"" + o.scope + "\" (procedure, module, project)");
  }
  Session s(std::cerr, o.settings);
  Open(s, o);
  // The click shows the form modally, and CliUi::RunModal hands it to this driver. It chooses the
  // scope and kind, then presses the three buttons in this order.
  s.ui().drive_form = [&](forms::Form& form) {
    forms::Drive(form, {"choose", scope_button});
    forms::Drive(form, {"choose", kind_button});
    forms::Drive(form, {"press", "CommandButton1"});
    forms::Drive(form, {"press", "CommandButton4"});
    forms::Drive(form, {"press", "CommandButton2"});
  };
  s.Click("CntM05");
  // The clipboard lives in CliUi's memory, so whatever the form's buttons placed there is read
  // back after the click returns.
  std::cout << s.ui().Clipboard() << std::flush;
  return 0;
}

int RunExport(const ProjectOptions& o) {
  Session s(std::cerr, o.settings);
  VBProject& project = Open(s, o);
  // With --to, the components are written straight into that folder and the add-in's export item
  // is never clicked.
  if (!o.to.empty()) {
    ExportTo(project, o.to);
    return 0;
  }
  s.Click("CntM06");
  return 0;
}

int RunCompact(const ProjectOptions& o) {
  // A document is refused before any session is set up, so nothing is loaded or connected.
  if (IsDocumentPath(o.project)) {
    throw UsageError(o.project +
                     ": compact rebuilds a project folder; export the document's modules "
                     "with 'trevalo export' and compact that folder");
  }
  Session s(std::cerr, o.settings);
  VBProject& project = Open(s, o);
  s.Click("CntM04");
  // Saving after the click writes every component back and deletes the files of components that no
  // longer exist.
  s.SaveProject(project);
  return 0;
}

int RunImport(const ProjectOptions& o) {
  Session s(std::cerr, o.settings);
  VBProject& project = Open(s, o);
  std::vector<std::string> chosen;
  for (const std::string& f : o.files) {
    // Paths are made absolute before the dialog's answer is built. A file that is warned about
    // still stays in the answer.
    chosen.push_back(files::AbsolutePath(f));
    // The add-in takes only the files its dialog offers and says nothing of
    // the others; the user should hear which of the named files stay out.
    if (!fileops::IsModuleOrFormFile(chosen.back())) {
      std::cerr << "trevalo: " << f
                << ": passed over (import takes files whose names end in bas or frm)\n";
    }
  }
  s.ui().answer_open_dialog = [&] { return std::optional<std::vector<std::string>>(chosen); };
  s.Click("CntM07");
  s.SaveProject(project);
  return 0;
}

int RunCloseAll(const ProjectOptions& o) {
  Session s(std::cerr, o.settings);
  Open(s, o);
  // Nothing is saved after this click, so the command leaves the folder's files as they were.
  s.Click("CntM08");
  return 0;
}

}  // namespace trevalo::cli
